// A run's report in the form --format asks for: today's text report, GNU "file:line:col:"
// lines, one JSON document, a SARIF 2.1.0 log or GitHub workflow commands; the statistics
// table of --statistics and the min-translated lines in the text forms. Prints one
// document or block per call (a watch calls it once per run).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "main/command_line.h"
#include "main/report.h"
#include "main/run_diagnostics.h"

namespace zavrin::cli {

struct ReportOptions {
  ReportForm form = ReportForm::Text;
  DisplaySwitches display;
  bool statistics = false;
  Gates gates;
};

// Prints the report of one run; returns whether the run passes (exit status 0).
bool printReport(std::ostream& out, const ReportOptions& options, const RunReport& report);

// What the text form prints after the report's warnings: the table of --statistics and the
// min-translated findings (a watch's single-language run prints them after its warnings).
void printReportExtras(std::ostream& out, const ReportOptions& options, const RunReport& report);

// The table of --statistics: a heading line, then one row per language that was loaded.
void outputStatistics(std::ostream& out, const execute::ProcessedFileList& list);

// The pieces of the forms, for their tests.
std::string gnuLine(const text::Diagnostic& d);
std::string githubLine(const text::Diagnostic& d);
// SARIF's artifact URI of a path: relative paths stay relative, reserved bytes %-escaped.
std::string sarifUri(std::string_view path);

}  // namespace zavrin::cli
