/*
 * Flattens a run's results into one list of diagnostics and decides from it, together with the
 * gates, whether the run passes. runDiagnostics collects the entries group by group, and their
 * order in the vector is the order in which the forms print them. Warnings can be left out of the
 * list, so the strict gate goes back to the report itself. The percentage formatters live here
 * because the gate's messages need them as well as the printers.
 */
#include "main/run_diagnostics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/quoted_text.h"

namespace zavrin::cli {

using text::Diagnostic;
using text::DiagnosticCode;
using text::Severity;

namespace {

// Record-level failures that concern the language's text file as a whole.
bool concernsTextFile(DiagnosticCode code) {
  switch (code) {
    case DiagnosticCode::Unreadable:
    case DiagnosticCode::FileExtension:
    case DiagnosticCode::IdentifierMismatch:
    case DiagnosticCode::Fallback:
      return true;
    default:
      return false;
  }
}

std::string textPathOf(const RunReport& report, const execute::ProcessedFile& file) {
  return file.InputFileName.empty() ? std::string() : report.inputPath + file.InputFileName;
}

void addErrors(const RunReport& report, const execute::ProcessedFile& file,
               std::vector<Diagnostic>& out) {
  // The record's error decides: without it, diagnostics of error severity are not reported.
  if (!file.Err) return;
  bool any = false;
  for (const Diagnostic& d : file.Diagnostics) {
    if (d.severity != Severity::Error) continue;
    out.push_back(d);
    any = true;
  }
  // Located errors say more than the summary, so the record's own message is used only when there
  // are none.
  if (any) return;
  Diagnostic d;
  d.severity = Severity::Error;
  d.code = file.ErrCode;
  d.message = *file.Err;
  d.language = file.LangIdentifier;
  if (concernsTextFile(file.ErrCode)) d.file = textPathOf(report, file);
  out.push_back(std::move(d));
}

// The loader's warnings are paired with their located diagnostics by position: the first
// ones of Warnings, in order. Those after them are the outputs' (the Go writer's), about
// no place in the text file.
void addWarnings(const execute::ProcessedFile& file, std::vector<Diagnostic>& out) {
  size_t located = 0;
  for (const Diagnostic& d : file.Diagnostics) {
    // The bound keeps the pairing from running past the warnings. With three warnings and two
    // located ones, the two diagnostics are copied and the third warning is built below.
    if (d.severity != Severity::Warning || located >= file.Warnings.size()) continue;
    out.push_back(d);
    ++located;
  }
  for (size_t i = located; i < file.Warnings.size(); ++i) {
    Diagnostic d;
    d.severity = Severity::Warning;
    d.code = DiagnosticCode::GoOutput;
    d.message = file.Warnings[i];
    d.language = file.LangIdentifier;
    out.push_back(std::move(d));
  }
}

// Reads the report and not the diagnostics, because the text form asks for a list without
// warnings.
bool anyWarning(const RunReport& report) {
  if (!report.runWarnings.empty()) return true;
  for (const auto& [id, file] : report.list)
    if (!file->Warnings.empty()) return true;
  return false;
}

}  // namespace

std::string minimumText(double percent) {
  char buffer[32];
  // Fifteen significant digits bring back a decimal as it was typed; more could show the binary
  // error behind 99.95.
  std::snprintf(buffer, sizeof buffer, "%.15g", percent);
  return buffer;
}

std::string percentText(double percent) {
  // Cuts to whole tenths: 66.666... gives 666. The tiny addition saves a product that falls a hair
  // short of a whole tenth from losing that tenth.
  const double tenths = std::floor(percent * 10.0 + 1e-9);
  char buffer[32];
  // A whole number of percent is printed without ".0".
  if (std::fmod(tenths, 10.0) == 0) {
    std::snprintf(buffer, sizeof buffer, "%.0f", tenths / 10.0);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1f", tenths / 10.0);
  }
  return buffer;
}

std::vector<Diagnostic> runDiagnostics(const RunReport& report, const Gates& gates,
                                       bool withWarnings) {
  std::vector<Diagnostic> out;
  bool recordErrors = false;
  for (const auto& [id, file] : report.list) recordErrors |= file->Err.has_value();
  // A run error that only sums up its languages' errors is not one of its own.
  if (report.error && !recordErrors) {
    Diagnostic d;
    d.code = report.errorCode;
    d.message = *report.error;
    // Without a record for that language the error stays in the list, with neither language nor
    // file.
    if (auto it = report.list.find(report.errorLanguage); it != report.list.end()) {
      d.language = it->second->LangIdentifier;
      d.file = textPathOf(report, *it->second);
    }
    out.push_back(std::move(d));
  }
  for (const auto& [id, file] : report.list) addErrors(report, *file, out);
  if (gates.minTranslated) {
    for (const auto& [id, file] : report.list) {
      const auto stats = execute::statisticsOf(*file);
      // A share equal to the minimum passes, and languages without statistics are not measured.
      if (!stats || stats->percentTranslated() >= *gates.minTranslated) continue;
      Diagnostic d;
      d.code = DiagnosticCode::MinTranslated;
      // The share cut to one decimal, or in full where that cut would not show it below.
      const double share = stats->percentTranslated();
      std::string shown = percentText(share);
      // A share of 66.69999999999 against 66.7 would be shown as 66.7, because of the addition in
      // percentText, and seem to meet the minimum; it is then printed in full.
      if (std::strtod(shown.c_str(), nullptr) >= *gates.minTranslated) shown = minimumText(share);
      d.message = shown + "% translated, below the minimum of " +
                  minimumText(*gates.minTranslated) + "%";
      d.language = file->LangIdentifier;
      d.file = textPathOf(report, *file);
      out.push_back(std::move(d));
    }
  }
  if (!withWarnings) return out;
  for (const auto& [id, file] : report.list) addWarnings(*file, out);
  for (const std::string& line : report.runWarnings) {
    Diagnostic d;
    d.severity = Severity::Warning;
    d.code = DiagnosticCode::RemovedOutput;
    d.message = line;
    out.push_back(std::move(d));
  }
  return out;
}

bool runPasses(const RunReport& report, const std::vector<Diagnostic>& diagnostics,
               const Gates& gates) {
  if (report.error) return false;
  for (const Diagnostic& d : diagnostics) {
    if (d.severity == Severity::Error) return false;
  }
  return !(gates.strict && anyWarning(report));
}

}  // namespace zavrin::cli
