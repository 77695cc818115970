// A run's report as data, for the machine-readable forms and the exit-status gates: the
// run's outcome, and every diagnostic in the order of the text report (the run's own error
// when no language carries one, the languages' errors, the gate's findings, then the
// warnings, the languages' before the run's own).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "execute/processed_file.h"
#include "execute/statistics.h"
#include "text/diagnostic.h"
#include "text/error.h"

namespace zavrin::cli {

// What a report is made from: a run's results.
struct RunReport {
  const execute::ProcessedFileList& list;
  const text::Error& error;
  text::DiagnosticCode errorCode;
  const std::vector<std::string>& runWarnings;
  std::string inputPath;  // the text files' directory, ending in "/" (or empty)
  // The language whose text file the run's own error concerns (a fallback it names that
  // has no file), or empty.
  std::string errorLanguage = {};
};

// The exit-status gates asked for on the command line.
struct Gates {
  bool strict = false;                  // any warning fails the run
  std::optional<double> minTranslated;  // a language translated below it fails the run
};

// Every diagnostic of the run, with the gate's min-translated errors after the languages';
// without `withWarnings`, the errors alone (what the text report reads).
std::vector<text::Diagnostic> runDiagnostics(const RunReport& report, const Gates& gates,
                                             bool withWarnings = true);

// Whether the run passes: no error, and none of the gates fails. The warnings --strict
// fails on are those of the run, whether `diagnostics` holds them or not.
bool runPasses(const RunReport& report, const std::vector<text::Diagnostic>& diagnostics,
               const Gates& gates);

// "62.5" for 62.5, "100" for 100, "0" for 0.05: one decimal at most, cut off, never rounded
// up to a figure that the value does not reach.
std::string percentText(double percent);
// A minimum share as written on the command line: "99.95" for 99.95, "50" for 50.
std::string minimumText(double percent);

}  // namespace zavrin::cli
