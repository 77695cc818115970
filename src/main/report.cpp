/*
 * Writes the text report of a run to a stream. outputDirData drives it: the status line comes
 * first, then the languages' errors closed by a rule, the flag table, the verbose flag lists and
 * the warnings. Messages pass through one of two escaping functions, and the choice decides
 * whether their line feeds survive.
 */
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

}  // namespace

void outputStatus(std::ostream& out, const text::Error& error) {
  if (error) {
    out << "Errors: " << escapeControlsKeepingLines(*error) << "\n";
  } else {
    out << "Success\n";
  }
}

std::vector<std::string_view> flagNamesOf(execute::ProcessedFileFlag flags) {
  std::vector<std::string_view> names;
  for (const auto& entry : execute::ProcessedFileFlagNames) {
    if (flags & entry.Flag) names.push_back(entry.Name);
  }
  return names;
}

void outputDirData(std::ostream& out, const execute::ProcessedFileList& list,
                   const text::Error& error, const std::vector<std::string>& runWarnings,
                   const DisplaySwitches& display) {
  outputStatus(out, error);
  if (error) {
    for (const auto& [id, file] : list) {
      if (file->Err) {
        out << "Lang " << text::quotedName(file->LangIdentifier) << ": "
            << escapeControlsKeepingLines(*file->Err) << "\n";
      }
    }
    // Closes the error block even if no record has an error of its own, as when the run failed
    // with an empty list.
    out << kRule << "\n";
  }

  if (display.table && !list.empty()) {
    out << text::joinLines(execute::CreateFlagTable(list)) << "\n";
  }

  if (display.verbose && !list.empty()) {
    for (const auto& [id, file] : list) {
      out << escapeControls(file->LangIdentifier) << ": "
          << text::joinTexts(flagNamesOf(file->Flags), ", ") << "\n";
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
    // Written on the first call alone, so a run without warnings leaves no empty block behind.
    if (first) out << kRule << "\nWarnings:\n";
    first = false;
  };
  for (const auto& [id, file] : list) {
    if (file->Warnings.empty()) continue;
    heading();
    // Joined before escaping, so the line feeds between warnings stay and the prefix stands before
    // a language's first warning alone.
    out << "Lang " << text::quotedName(file->LangIdentifier) << ": "
        << escapeControlsKeepingLines(text::joinLines(file->Warnings)) << "\n";
  }
  for (const std::string& line : runWarnings) {
    heading();
    // Line feeds are escaped here as well, which keeps a run warning on one line.
    out << escapeControls(line) << "\n";
  }
}

}  // namespace zavrin::cli
