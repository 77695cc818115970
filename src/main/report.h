// The report of a processing run: the status or the errors, the flag table, the verbose
// flag list and the warnings, each switched by its display flag. Records are printed in
// the list's (identifier) order.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "execute/processed_file.h"
#include "text/error.h"

namespace zavrin::cli {

struct DisplaySwitches {
  bool table = true;
  bool verbose = false;
  bool warnings = true;
};

// `runWarnings` are the run's own warnings (execute::DriverResult::warnings), printed
// after the languages' ones, a line each.
void outputDirData(std::ostream& out, const execute::ProcessedFileList& list,
                   const text::Error& error, const std::vector<std::string>& runWarnings,
                   const DisplaySwitches& display);

// The warnings part of the report alone: the rule and "Warnings:" before the first, then
// each language's warnings and the run's own; nothing when there are none.
void outputWarnings(std::ostream& out, const execute::ProcessedFileList& list,
                    const std::vector<std::string>& runWarnings);

}  // namespace zavrin::cli
