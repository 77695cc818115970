// The report of a processing run: the status or the errors, the flag table, the verbose
// flag list and the warnings, each switched by its display flag. Records are printed in
// the list's (identifier) order.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "execute/processed_file.h"
#include "text/error.h"

namespace zavrin::cli {

// Separates the errors, the warnings and the statistics from what comes before them.
inline const std::string kRule(80, '-');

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

// The first line of the report: "Success", or "Errors: " and the run's error.
void outputStatus(std::ostream& out, const text::Error& error);

// The names of the flags set in `flags`, in ascending order.
std::vector<std::string_view> flagNamesOf(execute::ProcessedFileFlag flags);

// The warnings part of the report alone: the rule and "Warnings:" before the first, then
// each language's warnings and the run's own; nothing when there are none.
void outputWarnings(std::ostream& out, const execute::ProcessedFileList& list,
                    const std::vector<std::string>& runWarnings);

}  // namespace zavrin::cli
