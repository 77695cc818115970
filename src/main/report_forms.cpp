/*
 * Renders the results of one run in the chosen output form and tells whether the run passes.
 * printReport first turns the run into a list of diagnostics and takes the verdict from it, then
 * hands both to the printer of the form. The text form prints warnings from the records, while the
 * other forms walk the diagnostics. The JSON and SARIF printers build their documents by hand, so
 * commas and brackets are placed by the loops and strings go through quoteJson. The line builders
 * differ mainly in how they escape paths and messages.
 */
#include "main/report_forms.h"

#include <algorithm>
#include <vector>

#include "execute/statistics.h"
#include "main/version.h"
#include "text/json_value.h"
#include "text/quoted_text.h"

namespace zavrin::cli {

using text::Diagnostic;
using text::quoteJson;
using text::Severity;

namespace {

// An empty field means the diagnostic does not have it; null lets a reader tell that from a real
// value.
std::string jsonOrNull(std::string_view text) {
  return text.empty() ? std::string("null") : quoteJson(text);
}

// The share is written as a bare JSON number, which works because percentText yields digits with
// at most one decimal, such as 66.6.
std::string statisticsJson(const execute::LanguageStatistics& s) {
  return "{\"ids\":" + std::to_string(s.ids) + ",\"translated\":" + std::to_string(s.translated) +
         ",\"missing\":" + std::to_string(s.missing) + ",\"extra\":" + std::to_string(s.extra) +
         ",\"percentTranslated\":" + percentText(s.percentTranslated()) + "}";
}

std::string diagnosticJson(const Diagnostic& d) {
  std::string out =
      "{\"severity\":" + quoteJson(text::severityName(d.severity)) +
      ",\"code\":" + quoteJson(text::codeName(d.code)) + ",\"message\":" + quoteJson(d.message) +
      ",\"language\":" + jsonOrNull(d.language) + ",\"namespace\":" + jsonOrNull(d.namespaceName) +
      ",\"id\":" + jsonOrNull(d.id) + ",\"file\":" + jsonOrNull(d.file);
  if (d.at.line != 0) {
    out += ",\"line\":" + std::to_string(d.at.line) + ",\"column\":" + std::to_string(d.at.column);
  } else {
    out += ",\"line\":null,\"column\":null";
  }
  return out + "}";
}

void printJson(std::ostream& out, const RunReport& report, const std::vector<Diagnostic>& diags,
               bool passed) {
  // status follows the run's own error and exitStatus the verdict, so the two can differ: a run
  // that only fails a gate reports "success" with exitStatus 1.
  out << "{\"tool\":" << quoteJson(versionText())
      << ",\"status\":" << (report.error ? "\"error\"" : "\"success\"")
      << ",\"error\":" << (report.error ? quoteJson(*report.error) : std::string("null"))
      << ",\"exitStatus\":" << (passed ? 0 : 1) << ",\"languages\":[";
  bool first = true;
  for (const auto& [id, file] : report.list) {
    out << (first ? "" : ",") << "{\"identifier\":" << quoteJson(file->LangIdentifier)
        << ",\"file\":"
        << (file->InputFileName.empty() ? std::string("null")
                                        : quoteJson(report.inputPath + file->InputFileName))
        << ",\"flags\":[";
    bool firstFlag = true;
    for (std::string_view name : flagNamesOf(file->Flags)) {
      out << (firstFlag ? "" : ",") << quoteJson(name);
      firstFlag = false;
    }
    // A record may have no loaded language, and a loaded language may have no fallback; both end
    // as null in the output.
    const model::Language* fallback = file->Lang ? file->Lang->fallback : nullptr;
    out << "],\"fallback\":"
        << (fallback ? quoteJson(fallback->LanguageIdentifier()) : std::string("null"))
        << ",\"error\":" << (file->Err ? quoteJson(*file->Err) : std::string("null"))
        << ",\"statistics\":";
    const auto stats = execute::statisticsOf(*file);
    out << (stats ? statisticsJson(*stats) : std::string("null")) << "}";
    first = false;
  }
  out << "],\"diagnostics\":[";
  first = true;
  for (const Diagnostic& d : diags) {
    out << (first ? "" : ",") << diagnosticJson(d);
    first = false;
  }
  out << "]}\n";
}

// The slash counts as unreserved so that path separators survive. Taking an unsigned char keeps
// the bytes of multibyte characters above the ASCII ranges, so they are escaped.
bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

void printSarif(std::ostream& out, const RunReport& report, const std::vector<Diagnostic>& diags) {
  const auto codes = text::diagnosticCodes();
  out << "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
         "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"zavrin\",\"version\":"
      << quoteJson(versionNumber()) << ",\"rules\":[";
  for (size_t i = 0; i < codes.size(); ++i) {
    // The position in this array matters: results refer to their rule by index.
    out << (i ? "," : "") << "{\"id\":" << quoteJson(codes[i].name)
        << ",\"shortDescription\":{\"text\":" << quoteJson(codes[i].summary) << "}}";
  }
  // executionSuccessful looks at the run's error alone; a missed gate shows up as a result and not
  // here.
  out << "]}},\"columnKind\":\"unicodeCodePoints\",\"invocations\":[{\"executionSuccessful\":"
      << (report.error ? "false" : "true") << "}],\"results\":[";
  bool first = true;
  for (const Diagnostic& d : diags) {
    out << (first ? "" : ",") << "{\"ruleId\":" << quoteJson(text::codeName(d.code))
        << ",\"ruleIndex\":" << static_cast<unsigned>(d.code)
        << ",\"level\":" << (d.severity == Severity::Error ? "\"error\"" : "\"warning\"")
        << ",\"message\":{\"text\":" << quoteJson(d.message) << "}";
    if (!d.file.empty()) {
      out << ",\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":"
          << quoteJson(sarifUri(d.file)) << "}";
      // SARIF lines start at 1, so a finding about a whole file gets a location without a region.
      if (d.at.line != 0) {
        out << ",\"region\":{\"startLine\":" << d.at.line << ",\"startColumn\":" << d.at.column
            << "}";
      }
      out << "}}]";
    }
    out << "}";
    first = false;
  }
  out << "]}]}\n";
}

// Workflow-command escapes: of the message, and of a property's value.
std::string githubData(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The percent sign is handled in the same pass as the line breaks, so the signs this loop adds
    // are not escaped again: a percent sign followed by a line feed becomes %25%0A.
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

std::string githubProperty(std::string_view text) {
  std::string out;
  // githubData has to run first: it turns line breaks into %0D and %0A, and escapeControls then
  // only meets the other control bytes. In the reverse order a line feed would come out as the
  // text \x0a.
  for (char c : text::escapeControls(githubData(text))) {
    if (c == ':') {
      out += "%3A";
    } else if (c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

// The text form's end: the statistics, then the min-translated findings.
void printTextExtras(std::ostream& out, const ReportOptions& options, const RunReport& report,
                     const std::vector<Diagnostic>& diags) {
  if (options.statistics) outputStatistics(out, report.list);
  for (const Diagnostic& d : diags) {
    // The other findings were already printed from the records.
    if (d.code != text::DiagnosticCode::MinTranslated) continue;
    out << "Lang " << text::quotedName(d.language) << ": " << d.message << "\n";
  }
}

}  // namespace

std::string gnuLine(const Diagnostic& d) {
  // Without a file the program's name takes the place of the path, and no position follows it.
  std::string line = d.file.empty() ? std::string("zavrin") : text::escapeControls(d.file);
  if (!d.file.empty() && d.at.line != 0) {
    line += ":" + std::to_string(d.at.line) + ":" + std::to_string(d.at.column);
  }
  line += ": ";
  line += text::severityName(d.severity);
  line += ": " + text::escapeControls(d.message) + " [" + std::string(text::codeName(d.code)) + "]";
  return line;
}

std::string githubLine(const Diagnostic& d) {
  std::string line = d.severity == Severity::Error ? "::error " : "::warning ";
  if (!d.file.empty()) {
    // File and position each end in a comma because the title follows in every case.
    line += "file=" + githubProperty(d.file) + ",";
    if (d.at.line != 0) {
      line += "line=" + std::to_string(d.at.line) + ",col=" + std::to_string(d.at.column) + ",";
    }
  }
  line += "title=" + githubProperty(text::codeName(d.code)) + "::";
  line += text::escapeControls(githubData(d.message));
  return line;
}

std::string sarifUri(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = path.starts_with('/') ? "file://" : "";
  for (unsigned char c : path) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits give the first digit and the low four the second: # is 0x23 and becomes
      // %23.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void outputStatistics(std::ostream& out, const execute::ProcessedFileList& list) {
  struct Row {
    std::string cells[6];
  };
  // The headings are an ordinary first row, so they count towards the column widths.
  std::vector<Row> rows{{{"Lang", "IDs", "Translated", "Missing", "Extra", "Share"}}};
  for (const auto& [id, file] : list) {
    const auto stats = execute::statisticsOf(*file);
    if (!stats) continue;
    rows.push_back({{text::escapeControls(file->LangIdentifier), std::to_string(stats->ids),
                     std::to_string(stats->translated), std::to_string(stats->missing),
                     std::to_string(stats->extra), percentText(stats->percentTranslated()) + "%"}});
  }
  // With the heading row alone no language had statistics, and nothing is printed, not even the
  // rule.
  if (rows.size() == 1) return;
  size_t width[6] = {};
  for (const Row& row : rows)
    for (size_t c = 0; c < 6; ++c) width[c] = std::max(width[c], row.cells[c].size());
  out << kRule << "\nStatistics:\n";
  for (const Row& row : rows) {
    out << "|";
    for (size_t c = 0; c < 6; ++c) {
      // Cannot underflow, since the width is the largest size in the same column. Names are padded
      // on the right and figures on the left: under "IDs", 7 gets two spaces before it.
      const std::string pad(width[c] - row.cells[c].size(), ' ');
      out << (c == 0 ? row.cells[c] + pad : pad + row.cells[c]) << "|";
    }
    out << "\n";
  }
}

void printReportExtras(std::ostream& out, const ReportOptions& options, const RunReport& report) {
  // Warnings are left out because printTextExtras picks the min-translated findings alone.
  printTextExtras(out, options, report, runDiagnostics(report, options.gates, false));
  out.flush();
}

bool printReport(std::ostream& out, const ReportOptions& options, const RunReport& report) {
  // The text report prints the warnings from the records themselves.
  const std::vector<Diagnostic> diags =
      runDiagnostics(report, options.gates, options.form != ReportForm::Text);
  // Decided before anything is printed and apart from the display switches, so hiding warnings
  // does not change the result under the strict gate.
  const bool passed = runPasses(report, diags, options.gates);
  const bool showWarnings = options.display.warnings;
  switch (options.form) {
    case ReportForm::Text:
      outputDirData(out, report.list, report.error, report.runWarnings, options.display);
      printTextExtras(out, options, report, diags);
      break;
    case ReportForm::Gnu:
    case ReportForm::Github:
      for (const Diagnostic& d : diags) {
        if (d.severity == Severity::Warning && !showWarnings) continue;
        out << (options.form == ReportForm::Gnu ? gnuLine(d) : githubLine(d)) << "\n";
      }
      outputStatus(out, report.error);
      if (options.statistics) outputStatistics(out, report.list);
      break;
    case ReportForm::Json:
      // The JSON and SARIF documents ignore the display switches and the statistics option: JSON
      // carries statistics where a language has them, and both include the warnings.
      printJson(out, report, diags, passed);
      break;
    case ReportForm::Sarif:
      printSarif(out, report, diags);
      break;
  }
  out.flush();
  return passed;
}

}  // namespace zavrin::cli
