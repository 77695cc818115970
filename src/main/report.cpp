#include "main/report.h"

#include <string>

#include "translate/quoted_text.h"

namespace zavrin::cli {

namespace {

using translate::escapeControls;
using translate::escapeControlsKeepingLines;

// Separates the errors, and the warnings, from what comes before them.
const std::string kRule(80, '-');

}  // namespace

void outputDirData(std::ostream& out, const execute::ProcessedFileList& list,
                   const translate::Error& error, const DisplaySwitches& display) {
  if (error) {
    out << "Errors: " << escapeControlsKeepingLines(*error) << "\n";
    for (const auto& [id, file] : list) {
      if (file->Err) {
        out << "Lang " << translate::quotedName(file->LangIdentifier) << ": "
            << escapeControlsKeepingLines(*file->Err) << "\n";
      }
    }
    out << kRule << "\n";
  } else {
    out << "Success\n";
  }

  if (display.table && !list.empty()) {
    std::string joined;
    for (const auto& line : execute::CreateFlagTable(list)) {
      if (!joined.empty()) joined += '\n';
      joined += line;
    }
    out << joined << "\n";
  }

  if (display.verbose && !list.empty()) {
    for (const auto& [id, file] : list) {
      std::string names;
      for (const auto& entry : execute::ProcessedFileFlagNames) {
        if (!(file->Flags & entry.Flag)) continue;
        if (!names.empty()) names += ", ";
        names += entry.Name;
      }
      out << escapeControls(file->LangIdentifier) << ": " << names << "\n";
    }
  }

  if (display.warnings) {
    bool first = true;
    for (const auto& [id, file] : list) {
      if (file->Warnings.empty()) continue;
      if (first) out << kRule << "\nWarnings:\n";
      first = false;
      std::string joined;
      for (const auto& warning : file->Warnings) {
        if (!joined.empty()) joined += '\n';
        joined += warning;
      }
      out << "Lang " << translate::quotedName(file->LangIdentifier) << ": "
          << escapeControlsKeepingLines(joined) << "\n";
    }
  }
  out.flush();
}

}  // namespace zavrin::cli
