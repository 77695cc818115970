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
};

// The exit-status gates asked for on the command line.
struct Gates {
  bool strict = false;                  // any warning fails the run
  std::optional<double> minTranslated;  // a language translated below it fails the run
};

// Every diagnostic of the run, with the gate's min-translated errors after the languages'.
std::vector<text::Diagnostic> runDiagnostics(const RunReport& report, const Gates& gates);

// Whether the run passes: no error, and none of the gates fails.
bool runPasses(const RunReport& report, const std::vector<text::Diagnostic>& diagnostics,
               const Gates& gates);

// "62.5" for 62.5, "100" for 100, "0.1" for 0.05: one decimal at most, never rounded up to
// the next whole number that the value does not reach.
std::string percentText(double percent);

}  // namespace zavrin::cli
