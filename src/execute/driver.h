// Room execute (zavrin::execute, on go, format, compiler, model and text): everything a run
// does with files, from the settings to the locks of the output directories. This header is
// its entry, the processing driver: one language file (processFile), directory mode, file
// mode and its variants, and the fallback linking. Every operation starts with
// checkSettings() and works in the given run (run.h), whose current dictionary it sets or
// uses.
#pragma once

#include <string>
#include <vector>

#include "execute/processed_file.h"
#include "execute/run.h"
#include "execute/settings.h"

namespace zavrin::execute {

struct DriverResult {
  ProcessedFileList list;  // may be empty on error
  text::Error error;
  // The run's own warnings, beside its languages' (directory mode: the compiled files it
  // removed, stale_outputs.h), in file-name order.
  std::vector<std::string> warnings = {};
  // What kind of failure `error` is when no record carries it.
  text::DiagnosticCode errorCode = text::DiagnosticCode::Run;
  // The language of the list whose text file `error` concerns (one naming a fallback that
  // has no file, or a fallback loop), or empty.
  std::string errorLanguage = {};
};

struct ChainResult {
  ProcessedFileList list;
  std::vector<std::string> chain;  // identifiers in processing order
  text::Error error;
  text::DiagnosticCode errorCode = text::DiagnosticCode::Run;
  std::string errorLanguage = {};  // as DriverResult's
};

// Directory mode: every language file of InputPath, the default language first. The run
// must not have a dictionary yet.
DriverResult Directory(Run& run, ProcessSettings& settings);
// File mode with the whole fallback chain of `identifier`, linked.
DriverResult File(Run& run, ProcessSettings& settings, const std::string& identifier);
// File mode: the language and the default language, no fallbacks linked.
text::Error FileNoReturn(Run& run, ProcessSettings& settings, const std::string& identifier);
// FileNoReturn with the records of both languages in the list.
DriverResult FileNoReturnReport(Run& run, ProcessSettings& settings, const std::string& identifier);
// Single-file mode: the default language only from its compiled dictionary, unless the run
// has a dictionary already.
text::Error FileCompileOnly(Run& run, ProcessSettings& settings, const std::string& identifier);
// FileCompileOnly with the record of `identifier` (its warnings and diagnostics) in the list.
DriverResult FileCompileOnlyReport(Run& run, ProcessSettings& settings,
                                   const std::string& identifier);
ChainResult processLangAndDefault(Run& run, ProcessSettings& settings,
                                  const std::string& identifier, bool followFallbacks,
                                  bool singleFile);
// One language; the caller stores the result in file.Err.
text::Error processFile(Run& run, const ProcessSettings& settings, ProcessedFile& file,
                        bool singleFile);

}  // namespace zavrin::execute
