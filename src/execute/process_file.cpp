// Part of execute/driver.h (processFile) and of execute/process_file.h (the pieces it shares).
// processFile: one language from its compiled file when that is up to date, otherwise from
// its text file, checked, and its outputs written (for the default language also the Go
// dictionary files and the compiled dictionary and variable dictionary files).
#include "execute/process_file.h"

#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "execute/driver.h"
#include "execute/language_files.h"
#include "execute/output_lock.h"
#include "execute/variables_change.h"
#include "format/file_stream.h"
#include "go/go_writer.h"

namespace zavrin::execute {

using format::AtomicFileWriter;
using format::FileSource;
using format::statPath;
using model::ByteSink;
using text::Diagnostic;
using text::DiagnosticCode;
using text::Error;

namespace {

// Output files are created with this mode before the process's mask.
constexpr mode_t kOutputFileMode = 0666;

// The modification time an output made from the text file of `source` gets, `written` being
// the time of its last write. A moment before that time: a save of the text within the same
// tick of the file system's clock gets that time at least, and so is newer than the output
// (it would otherwise be exactly as old, and the output would look up to date). When the
// text changed after it was read: a moment before the time it had then, so that the next run
// finds the output older than the text and compiles it again. `kept`: the time of the file
// the output replaces, kept because its bytes stand for the same thing. The earliest of
// these applies.
int64_t outputTimeOf(const ProcessSettings& settings, const ProcessedFile& source,
                     std::optional<int64_t> kept, int64_t written) {
  int64_t stamp = written - 1;
  if (kept) stamp = std::min(stamp, *kept);
  if (!source.TextWasRead) return stamp;
  auto now = statPath(settings.InputPath + source.InputFileName);
  if (now.exists && now.mtimeNanos == source.TextMtimeNanos && now.size == source.TextSize) {
    return stamp;
  }
  // Older than the text as read and as it is now: equal times would count as up to date
  // (a save within one tick of the clock changes the size only), and a text dated back by
  // its writer must still be newer.
  int64_t textStamp = source.TextMtimeNanos;
  if (now.exists) textStamp = std::min(textStamp, now.mtimeNanos);
  return std::min(stamp, textStamp - 1);
}

// Writes CompiledOutputPath + `name` through `save`, an output made from the text file of
// `source`; the target is replaced only when the save and the closing of the file both
// succeeded. The run's output locks are taken first. `keptTime`: see outputTimeOf.
Error writeCompiledFile(const ProcessSettings& settings, OutputLocks& locks,
                        const ProcessedFile& source, const std::string& name, errFileType type,
                        const std::function<Error(ByteSink&)>& save,
                        std::optional<int64_t> keptTime = std::nullopt) {
  locks.acquire();
  auto writer = AtomicFileWriter::create(settings.CompiledOutputPath + name, kOutputFileMode);
  if (!writer.ok()) return fileError(errAction::Open, type, name, writer.error);
  if (auto error = save(*writer.value)) return fileError(errAction::Save, type, name, error);
  // Every byte is written before the text is looked at again: a save after that look is
  // dated later than the output, so the next run sees it as newer anyway.
  auto written = writer.value->modificationTime();
  if (!written.ok()) return fileError(errAction::Save, type, name, written.error);
  const int64_t stamp = outputTimeOf(settings, source, keptTime, written.value);
  if (auto error = writer.value->setModificationTime(stamp)) {
    return fileError(errAction::Save, type, name, error);
  }
  if (auto error = writer.value->commit()) return fileError(errAction::Save, type, name, error);
  return std::nullopt;
}

// Where the compiled translation file of `file` is.
std::string compiledPathOf(const ProcessSettings& settings, const ProcessedFile& file) {
  return settings.CompiledOutputPath + file.LangIdentifier + settings.compiledExtension();
}

// The part of InputFileName after the identifier and the dot.
std::string textExtensionOf(const ProcessedFile& file) {
  if (file.InputFileName.size() <= file.LangIdentifier.size()) return {};
  return file.InputFileName.substr(file.LangIdentifier.size() + 1);
}

// The compressed bytes of a compiled file, written out through writeCompiledFile.
std::function<Error(ByteSink&)> writingOf(const CompressedSave& save) {
  return [&save](ByteSink& sink) { return writeCompressedSave(save, sink); };
}

// The default language's own outputs. Compressed, its three compiled files are compressed
// on tasks while the Go files are written, and written after them in the same order.
Error writeDefaultOutputs(const ProcessSettings& settings, ProcessedFile& file, OutputLocks& locks,
                          std::optional<CompressedSave>& languageSave) {
  const model::Language& lang = *file.Lang;
  std::optional<CompressedSave> dictionarySave;
  std::optional<CompressedSave> variablesSave;
  tbb::task_group compressing;
  if (settings.OutputCompiled && settings.CompressCompiled) {
    compressing.run([&] { dictionarySave = compressGTRDict(lang); });
    compressing.run([&] { variablesSave = compressGTRVarsDict(lang); });
    compressing.run([&] { languageSave = compressGTR(lang); });
  }
  Error goError;
  if (settings.OutputGoDictionary) {
    // The generator decides what to write from the hash file, so it runs under the locks.
    locks.acquire();
    // Isolated: this thread waits only for the generator's own tasks, not for a compressing.
    auto [error, written] = tbb::this_task_arena::isolate([&] {
      return go::SaveGoDictionaries(lang, settings.GoOutputPath, settings.GoDictHeader,
                                    &file.Warnings);
    });
    if (error) goError = "Could not save go dictionaries: " + *error;
    if (!error && written > 0) file.Flags |= OutputSuccess_GoDictionaries;
  }
  compressing.wait();
  if (goError) return goError;
  if (settings.OutputCompiled) {
    const std::string extension = settings.compiledExtension();
    const bool compress = settings.CompressCompiled;
    if (auto error = writeCompiledFile(
            settings, locks, file, "dictionary" + extension, errFileType::CompiledDictionaryFile,
            dictionarySave ? writingOf(*dictionarySave)
                           : [&](ByteSink& sink) { return SaveGTRDict(lang, sink, compress); })) {
      return error;
    }
    if (auto error = writeCompiledFile(
            settings, locks, file, "variables" + extension,
            errFileType::CompiledVariableDictionaryFile,
            variablesSave ? writingOf(*variablesSave)
                          : [&](ByteSink& sink) { return SaveGTRVarsDict(lang, sink, compress); },
            file.KeptVariablesMtimeNanos)) {
      return error;
    }
    file.Flags |= OutputSuccess_CompiledDictionary;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TextFormat> textFormatOf(const ProcessSettings& settings, const ProcessedFile& file) {
  const std::string extension = textExtensionOf(file);
  if (extension == "yaml") return TextFormat::Yaml;
  if (extension != "json") return std::nullopt;
  return settings.AllowJSONTrailingComma ? TextFormat::JsonTrailingCommas : TextFormat::Json;
}

bool compiledLooksUpToDate(const ProcessSettings& settings, const ProcessedFile& file) {
  if (settings.IgnoreTimestamps) return false;
  const auto text = statPath(settings.InputPath + file.InputFileName);
  if (!text.exists || text.isDirectory) return false;
  return translationIsUpToDate(settings, file, statPath(compiledPathOf(settings, file)), text);
}

TextReadAhead readTextAhead(const ProcessSettings& settings, const ProcessedFile& file) {
  if (file.LangIdentifier == settings.DefaultLanguage) return {};
  const std::string textPath = settings.InputPath + file.InputFileName;
  auto text = statPath(textPath);
  if (!text.exists) return {};
  if (!settings.IgnoreTimestamps) {
    const std::string compiledPath = compiledPathOf(settings, file);
    if (translationIsUpToDate(settings, file, statPath(compiledPath), text)) {
      TextReadAhead ahead;
      if (!settings.CompressCompiled) return ahead;
      auto opened = FileSource::open(compiledPath);
      if (opened.ok()) ahead.compiled = decompressTranslation(*opened.value);
      return ahead;
    }
  }
  const std::optional<TextFormat> format = textFormatOf(settings, file);
  if (!format) return {};
  auto opened = FileSource::open(textPath);
  if (!opened.ok()) return {};
  return {true, LanguageTextFile{*format}.Parse(*opened.value), text, std::nullopt};
}

namespace {

// Loads the language of `file`; `outputsPending` is set when it came from its text file
// and its outputs are still to be written (writeBody).
// With lint the run keeps the default language just loaded, for the checks of the others;
// without, it keeps nothing of it.
void keepForLint(Run& run, const ProcessSettings& settings, const ProcessedFile& file) {
  run.defaultLanguage = settings.compileOptions().lint ? file.Lang : nullptr;
}

Error loadBody(Run& run, const ProcessSettings& settings, ProcessedFile& file, bool singleFile,
               TextReadAhead* ahead, bool& outputsPending) {
  outputsPending = false;
  const bool isDefault = file.LangIdentifier == settings.DefaultLanguage;
  const std::string extension = settings.compiledExtension();

  if (singleFile && isDefault) {
    // Only the compiled dictionary is needed; the default language's files are not read.
    if (!run.dictionary) {
      auto dictionary = loadCompiledDictionary(run, settings);
      if (!dictionary.loaded) {
        file.ErrCode = DiagnosticCode::CompiledFile;
        return dictionary.error ? dictionary.error : "Loading compiled dictionary failed";
      }
    }
    file.Flags &= ~Load_NotAttempted;
    file.Flags |= Load_Compiled | Language_IsDefault | Language_SuccessfullyLoaded;
    return std::nullopt;
  }

  const std::string textPath = settings.InputPath + file.InputFileName;
  auto text = statPath(textPath);
  if (text.error || !text.exists || text.isDirectory) {
    file.ErrCode = DiagnosticCode::Unreadable;
    return fileError(errAction::Get, errFileType::FileInfo, file.InputFileName);
  }

  // Once the default language has changed the variables, no other compiled file is of use.
  // The lint checks read the text, so with them every language is compiled from its text.
  if (!settings.IgnoreTimestamps && !settings.Lint && (isDefault || !run.variablesChanged) &&
      !run.changedTexts.contains(file.LangIdentifier)) {
    const std::string compiledName = file.LangIdentifier + extension;
    auto compiled = statPath(settings.CompiledOutputPath + compiledName);
    if (translationIsUpToDate(settings, file, compiled, text)) {
      DecompressedTranslation* early =
          ahead != nullptr && ahead->compiled ? &*ahead->compiled : nullptr;
      auto taken = loadCompiledTranslation(run, settings, file, compiledName, early);
      if (early != nullptr) ahead->compiled.reset();
      if (taken.error) {
        file.ErrCode = DiagnosticCode::CompiledFile;
        return taken.error;
      }
      if (taken.loaded) return std::nullopt;
    }
  }
  // Taken by now, or of no use to the text route.
  if (ahead != nullptr) ahead->compiled.reset();

  file.Flags &= ~Load_NotAttempted;
  // A file read ahead stands for the opened file; the default language, which builds the
  // dictionary, is never read ahead.
  TextReadAhead taken;
  if (ahead != nullptr && !isDefault) taken = std::exchange(*ahead, TextReadAhead{});
  // The text as it was just before it was opened (below, or when it was read ahead).
  const format::FileStatus asRead = taken.read ? taken.textAsRead : text;
  std::unique_ptr<FileSource> source;
  if (!taken.read) {
    auto opened = FileSource::open(textPath);
    if (!opened.ok()) {
      file.Flags |= Load_NotFound;
      file.ErrCode = DiagnosticCode::Unreadable;
      return fileError(errAction::Open, errFileType::LanguageFile, file.InputFileName,
                       opened.error);
    }
    source = std::move(opened.value);
  }

  const std::optional<TextFormat> format = textFormatOf(settings, file);
  if (!format) {
    file.Flags |= Load_NotFound;
    file.ErrCode = DiagnosticCode::FileExtension;
    return "Extension “" + textExtensionOf(file) + "” for file “" + file.InputFileName +
           "” must be yaml or json";
  }
  file.Flags |= *format == TextFormat::Yaml ? Load_YAML : Load_JSON;

  const LanguageTextFile reader{*format, settings.LocateWarnings};
  compiler::CompileOptions options = settings.compileOptions();
  if (options.lint && !isDefault && run.defaultLanguage &&
      run.defaultLanguage->dict == run.dictionary)
    options.lintDefaultLanguage = run.defaultLanguage.get();
  auto loaded = taken.read  ? reader.LoadParsed(run.dictionary, taken.parsed, options)
                : isDefault ? reader.LoadDefault(run.dictionary, *source, options)
                            : reader.Load(run.dictionary, *source, options);
  source.reset();
  file.Lang = loaded.lang;
  file.Warnings = std::move(loaded.warnings);
  file.Diagnostics = std::move(loaded.diagnostics);
  file.ExtraEntries = loaded.extraEntries;
  for (Diagnostic& d : file.Diagnostics) {
    d.language = file.LangIdentifier;
    d.file = textPath;
  }
  if (loaded.error) {
    file.Flags |= Error_DuringProcessing;
    file.ErrCode =
        file.Diagnostics.empty() ? DiagnosticCode::Internal : file.Diagnostics.front().code;
    return fileError(errAction::Load, errFileType::LanguageFile, file.InputFileName, loaded.error);
  }
  if (file.Lang->LanguageIdentifier() != file.LangIdentifier) {
    file.Flags |= Error_DuringProcessing;
    file.ErrCode = DiagnosticCode::IdentifierMismatch;
    return "Language file “" + file.InputFileName + "” language identifier “" +
           file.Lang->LanguageIdentifier() + "” does not match";
  }
  file.TextWasRead = true;
  file.TextMtimeNanos = asRead.mtimeNanos;
  file.TextSize = asRead.size;
  if (isDefault) {
    keepForLint(run, settings, file);
    // Before any other language is loaded against the new dictionary.
    file.KeptVariablesMtimeNanos = unchangedVariablesTime(settings, *file.Lang);
    run.variablesChanged = !file.KeptVariablesMtimeNanos;
  }
  outputsPending = true;
  return std::nullopt;
}

Error writeBody(const ProcessSettings& settings, ProcessedFile& file, OutputLocks& locks,
                const CompressedSave* compressed) {
  const bool isDefault = file.LangIdentifier == settings.DefaultLanguage;
  const std::string extension = settings.compiledExtension();
  std::optional<CompressedSave> own;  // the default language's, made beside its other outputs
  if (isDefault) {
    if (auto error = writeDefaultOutputs(settings, file, locks, own)) return error;
    if (own) compressed = &*own;
  }
  if (settings.OutputCompiled) {
    const model::Language& lang = *file.Lang;
    if (auto error = writeCompiledFile(
            settings, locks, file, file.LangIdentifier + extension,
            errFileType::CompiledTranslationFile,
            compressed ? writingOf(*compressed) : [&](ByteSink& sink) {
              return SaveGTR(lang, sink, settings.CompressCompiled);
            })) {
      return error;
    }
    file.Flags |= OutputSuccess_CompiledLanguage;
  }
  file.Flags |= Language_SuccessNoFallbackSet;
  return std::nullopt;
}

// Runs one step of processing; library failures (memory exhausted, above all) end this
// language only.
template <class Step>
Error guarded(ProcessedFile& file, Step&& step) {
  try {
    return step();
  } catch (const std::exception& e) {
    file.Flags |= Error_DuringProcessing;
    file.ErrCode = DiagnosticCode::Internal;
    return std::string("Processing “") + file.InputFileName + "” failed: " + e.what();
  }
}

}  // namespace

Error loadLanguageWith(Run& run, const ProcessSettings& settings, ProcessedFile& file,
                       TextReadAhead* ahead, bool& outputsPending) {
  outputsPending = false;
  return guarded(file, [&] { return loadBody(run, settings, file, false, ahead, outputsPending); });
}

std::optional<CompressedSave> compressLanguageOutput(const ProcessSettings& settings,
                                                     const ProcessedFile& file) {
  if (!settings.OutputCompiled || !settings.CompressCompiled || !file.Lang ||
      file.LangIdentifier == settings.DefaultLanguage) {
    return std::nullopt;
  }
  try {
    return compressGTR(*file.Lang);
  } catch (const std::exception&) {
    // Nothing made: the writing compresses again in its turn and reports any failure then.
    return std::nullopt;
  }
}

Error writeLanguageOutputs(const ProcessSettings& settings, ProcessedFile& file, OutputLocks& locks,
                           const CompressedSave* compressed) {
  return guarded(file, [&] {
    Error error = writeBody(settings, file, locks, compressed);
    if (error) file.ErrCode = DiagnosticCode::Output;
    return error;
  });
}

Error processFileWith(Run& run, const ProcessSettings& settings, ProcessedFile& file,
                      bool singleFile, TextReadAhead* ahead, OutputLocks& locks) {
  bool outputsPending = false;
  if (auto error = guarded(
          file, [&] { return loadBody(run, settings, file, singleFile, ahead, outputsPending); })) {
    return error;
  }
  return outputsPending ? writeLanguageOutputs(settings, file, locks, nullptr) : std::nullopt;
}

Error processFile(Run& run, const ProcessSettings& settings, ProcessedFile& file, bool singleFile) {
  OutputLocks locks(settings);
  return processFileWith(run, settings, file, singleFile, nullptr, locks);
}

}  // namespace zavrin::execute
