#include "main/report.h"

#include <string>
#include <string_view>
#include <vector>

#include "text/join.h"
#include "text/quoted_text.h"

namespace zavrin::cli {

namespace {

using text::escapeControls;
using text::escapeControlsKeepingLines;

// Separates the errors, and the warnings, from what comes before them.
const std::string kRule(80, '-');

}  // namespace

void outputDirData(std::ostream& out, const execute::ProcessedFileList& list,
                   const text::Error& error, const std::vector<std::string>& runWarnings,
                   const DisplaySwitches& display) {
  if (error) {
    out << "Errors: " << escapeControlsKeepingLines(*error) << "\n";
    for (const auto& [id, file] : list) {
      if (file->Err) {
        out << "Lang " << text::quotedName(file->LangIdentifier) << ": "
            << escapeControlsKeepingLines(*file->Err) << "\n";
      }
    }
    out << kRule << "\n";
  } else {
    out << "Success\n";
  }

  if (display.table && !list.empty()) {
    out << text::joinLines(execute::CreateFlagTable(list)) << "\n";
  }

  if (display.verbose && !list.empty()) {
    for (const auto& [id, file] : list) {
      std::vector<std::string_view> names;
      for (const auto& entry : execute::ProcessedFileFlagNames) {
        if (file->Flags & entry.Flag) names.push_back(entry.Name);
      }
      out << escapeControls(file->LangIdentifier) << ": " << text::joinTexts(names, ", ") << "\n";
    }
  }

  if (display.warnings) outputWarnings(out, list, runWarnings);
  out.flush();
}

void outputWarnings(std::ostream& out, const execute::ProcessedFileList& list,
                    const std::vector<std::string>& runWarnings) {
  bool first = true;
  // Before the first warning of either kind.
  const auto heading = [&] {
    if (first) out << kRule << "\nWarnings:\n";
    first = false;
  };
  for (const auto& [id, file] : list) {
    if (file->Warnings.empty()) continue;
    heading();
    out << "Lang " << text::quotedName(file->LangIdentifier) << ": "
        << escapeControlsKeepingLines(text::joinLines(file->Warnings)) << "\n";
  }
  for (const std::string& line : runWarnings) {
    heading();
    out << escapeControls(line) << "\n";
  }
}

}  // namespace zavrin::cli
