// Part of execute/driver.h: processLangAndDefault, File, FileNoReturn and FileCompileOnly.
// File mode: one language together with the default language, optionally with its whole
// fallback chain (processLangAndDefault), and the modes built on it: File links the chain,
// FileNoReturn and FileCompileOnly only process and write files.
#include "compiler/fallback.h"
#include "execute/driver.h"
#include "execute/language_file_names.h"
#include "execute/output_lock.h"
#include "execute/process_file.h"
#include "format/file_stream.h"
#include "text/quoted_text.h"

namespace zavrin::execute {

using text::Error;

namespace {

void markLinked(ProcessedFile& file) {
  file.Flags &= ~Language_SuccessNoFallbackSet;
  file.Flags |= Language_SuccessfullyLoaded;
}

// The text file name of `identifier` in InputPath, the first of textFileNamesOf that is
// there and no directory; empty when there is none. An identifier that is not one is never
// turned into a path.
std::string findTextFile(const ProcessSettings& settings, const std::string& identifier) {
  for (std::string& name : textFileNamesOf(identifier)) {
    auto status = format::statPath(settings.InputPath + name);
    if (status.exists && !status.isDirectory) return name;
  }
  return {};
}

}  // namespace

ChainResult processLangAndDefault(Run& run, ProcessSettings& settings,
                                  const std::string& identifier, bool followFallbacks,
                                  bool singleFile) {
  if (auto error = settings.checkSettings()) return {{}, {}, error, text::DiagnosticCode::Settings};
  ChainResult result;
  // Taken by the run's first write, held until the whole chain is processed; a run that
  // writes nothing takes them only to remove what killed runs left.
  OutputLocks locks(settings);
  locks.removeLeftovers();
  result.chain.push_back(settings.DefaultLanguage);
  if (identifier != settings.DefaultLanguage) result.chain.push_back(identifier);

  // The chain grows while it is walked: each fallback is appended behind its language.
  for (size_t position = 0; position < result.chain.size(); ++position) {
    const std::string current = result.chain[position];
    const bool isDefault = position == 0;
    auto record = std::make_shared<ProcessedFile>();
    record->LangIdentifier = current;
    record->Flags = Load_NotAttempted;
    result.list[current] = record;

    record->InputFileName = findTextFile(settings, current);
    if (record->InputFileName.empty()) {
      record->Flags = (record->Flags & ~Load_NotAttempted) | Load_NotFound;
      result.error = "File for " + text::quotedName(current) + " was not found starting from " +
                     text::quotedName(identifier);
      // A fallback without a file is the fault of the language that names it.
      if (position >= 2) {
        result.errorCode = text::DiagnosticCode::Fallback;
        result.errorLanguage = result.chain[position - 1];
      }
      return result;
    }

    const bool compiledDefaultOnly = singleFile && isDefault && identifier != current;
    record->Err = processFileWith(run, settings, *record, compiledDefaultOnly, nullptr, locks);
    if (record->Err) {
      result.error = record->Err;
      return result;
    }

    if (!followFallbacks || isDefault) continue;
    const std::string& fallback = record->Lang->FallbackName();
    if (fallback.empty() || fallback == settings.DefaultLanguage) continue;
    if (result.list.count(fallback)) {
      result.error = "File “" + record->InputFileName + "” has a fallback loop on " +
                     text::quotedName(fallback) + " starting from " + text::quotedName(identifier);
      result.errorCode = text::DiagnosticCode::Fallback;
      result.errorLanguage = current;
      return result;
    }
    result.chain.push_back(fallback);
  }
  return result;
}

DriverResult File(Run& run, ProcessSettings& settings, const std::string& identifier) {
  auto walked = processLangAndDefault(run, settings, identifier, true, false);
  if (walked.error) {
    return {std::move(walked.list), walked.error, {}, walked.errorCode, walked.errorLanguage};
  }
  ProcessedFileList& list = walked.list;
  const std::string& defaultIdentifier = walked.chain.front();
  markLinked(*list.at(defaultIdentifier));

  // Deepest fallback first, so that each target is linked before what falls back to it.
  for (size_t position = walked.chain.size(); position-- > 1;) {
    ProcessedFile& file = *list.at(walked.chain[position]);
    const std::string& fallback = file.Lang->FallbackName();
    const std::string& targetIdentifier = fallback.empty() ? defaultIdentifier : fallback;
    auto target = list.find(targetIdentifier);
    const model::Language* targetLang = target == list.end() ? nullptr : target->second->Lang.get();
    if (compiler::SetFallback(*file.Lang, targetLang)) {
      file.Err = "Error setting fallback to " + text::quotedName(targetIdentifier);
      file.ErrCode = text::DiagnosticCode::Fallback;
      return {std::move(list), "Error setting “" + file.LangIdentifier + "” fallback to " +
                                   text::quotedName(targetIdentifier)};
    }
    markLinked(file);
  }
  return {std::move(list), std::nullopt};
}

Error FileNoReturn(Run& run, ProcessSettings& settings, const std::string& identifier) {
  return processLangAndDefault(run, settings, identifier, false, false).error;
}

Error FileCompileOnly(Run& run, ProcessSettings& settings, const std::string& identifier) {
  return processLangAndDefault(run, settings, identifier, false, true).error;
}

DriverResult FileNoReturnReport(Run& run, ProcessSettings& settings, const std::string& identifier) {
  ChainResult walked = processLangAndDefault(run, settings, identifier, false, false);
  return {std::move(walked.list), walked.error, {}, walked.errorCode, walked.errorLanguage};
}

DriverResult FileCompileOnlyReport(Run& run, ProcessSettings& settings,
                                   const std::string& identifier) {
  ChainResult walked = processLangAndDefault(run, settings, identifier, false, true);
  DriverResult result{{}, walked.error, {}, walked.errorCode};
  if (auto it = walked.list.find(identifier); it != walked.list.end()) {
    result.list.emplace(identifier, std::move(it->second));
  }
  return result;
}

}  // namespace zavrin::execute
