// Part of execute/process_file.h: fileError, recompileFromText and the loadCompiled* functions.
// The compiled-input route of processFile: the compiled dictionary with its variables, and
// a language's compiled translation file, plus the file error texts shared by the driver.
#include <oneapi/tbb/task_group.h>

#include <array>
#include <memory>
#include <optional>

#include "execute/language_files.h"
#include "execute/process_file.h"
#include "format/file_stream.h"

namespace zavrin::execute {

using format::FileSource;
using model::ByteSource;
using format::statPath;
using text::Error;

namespace {

std::string_view actionWord(errAction action) {
  static constexpr std::array<std::string_view, 4> kWords{"get", "open", "load", "save"};
  return kWords[static_cast<size_t>(action)];
}

std::string_view fileTypePhrase(errFileType type) {
  static constexpr std::array<std::string_view, 5> kPhrases{
      "file info for",
      "language file",
      "compiled translation file",
      "compiled dictionary file",
      "compiled variable dictionary file",
  };
  return kPhrases[static_cast<size_t>(type)];
}

// Opens a compiled input file when it exists as something other than a directory.
std::unique_ptr<FileSource> openCompiledInput(const std::string& path) {
  auto status = statPath(path);
  if (!status.exists || status.isDirectory) return nullptr;
  auto opened = FileSource::open(path);
  if (!opened.ok()) return nullptr;
  return std::move(opened.value);
}

}  // namespace

std::string fileError(errAction action, errFileType type, std::string_view name,
                      const Error& cause) {
  std::string text = "Could not ";
  text += actionWord(action);
  text += ' ';
  text += fileTypePhrase(type);
  text += " “";
  text += name;
  text += "”";
  if (cause) {
    text += ": ";
    text += *cause;
  }
  return text;
}

bool recompileFromText(const text::ReadError& error) {
  return error.kind == text::ReadErrorKind::DictionaryMismatch;
}

namespace {

// The compiled dictionary made the run's current one, and the source of its variables,
// which are still to be loaded (variablesOf).
struct DictionaryStep {
  CompiledLoad load;  // loaded: the dictionary is current and `variables` open
  std::unique_ptr<FileSource> variables;
};

DictionaryStep loadDictionaryOnly(Run& run, const ProcessSettings& settings) {
  const std::string extension = settings.compiledExtension();
  const std::string dictionaryName = "dictionary" + extension;
  auto dictionarySource = openCompiledInput(settings.CompiledOutputPath + dictionaryName);
  if (!dictionarySource) return {};
  auto dictionary = LanguageBinaryFileCompiled.LoadDictionary(run.dictionary, *dictionarySource,
                                                              settings.CompressCompiled);
  if (!dictionary.present) {
    return {{false, fileError(errAction::Load, errFileType::CompiledDictionaryFile, dictionaryName,
                              text::messageOf(dictionary.error))},
            nullptr};
  }

  // From here on a failure must not leave a dictionary without its variables current.
  auto variablesSource = openCompiledInput(settings.CompiledOutputPath + "variables" + extension);
  if (!variablesSource) {
    run.dictionary.reset();
    return {};
  }
  return {{true, std::nullopt}, std::move(variablesSource)};
}

// Loads the variables into the run's current dictionary; on a failure it is no longer
// current. Writes only the variables of the dictionary's namespaces, which a translation
// loaded meanwhile does not read (it reads the hash and the IDs' count).
CompiledLoad variablesOf(Run& run, const ProcessSettings& settings, FileSource& variables) {
  if (auto error = LanguageBinaryFileCompiled.LoadDictionaryVars(run.dictionary, variables,
                                                                 settings.CompressCompiled)) {
    run.dictionary.reset();
    return {false, fileError(errAction::Load, errFileType::CompiledVariableDictionaryFile,
                             "variables" + settings.compiledExtension(), text::messageOf(error))};
  }
  return {true, std::nullopt};
}

}  // namespace

CompiledLoad loadCompiledDictionary(Run& run, const ProcessSettings& settings) {
  DictionaryStep step = loadDictionaryOnly(run, settings);
  if (!step.load.loaded) return step.load;
  return variablesOf(run, settings, *step.variables);
}

CompiledLoad loadCompiledTranslation(Run& run, const ProcessSettings& settings, ProcessedFile& file,
                                     const std::string& name, DecompressedTranslation* decompressed) {
  std::unique_ptr<FileSource> compiledFile;
  if (decompressed == nullptr) {
    auto opened = FileSource::open(settings.CompiledOutputPath + name);
    if (!opened.ok()) return {};
    compiledFile = std::move(opened.value);
  }
  const bool isDefault = file.LangIdentifier == settings.DefaultLanguage;

  const bool compressed = settings.CompressCompiled;
  // The decompressed file, when there is one, read as the plain file it is.
  const auto loadTranslation = [&](const CurrentDictionary& dictionary) -> BinaryLoadResult {
    if (decompressed != nullptr && decompressed->error) return {nullptr, decompressed->error};
    ByteSource& source = decompressed != nullptr ? *decompressed->source : *compiledFile;
    const bool gzip = decompressed == nullptr && compressed;
    return isDefault ? LanguageBinaryFileCompiled.LoadDefault(dictionary, source, gzip)
                     : LanguageBinaryFileCompiled.Load(dictionary, source, gzip);
  };
  BinaryLoadResult result;
  if (run.dictionary) {
    result = loadTranslation(run.dictionary);
  } else {
    // On the critical path of a run: the translation decompresses while the dictionary
    // loads, and its variables load while the translation does, since each needs only
    // the dictionary. A failure of the dictionary or of its variables still comes first,
    // and the translation is then dropped unseen, as if it had not been read.
    std::optional<DecompressedTranslation> early;
    tbb::task_group decompressing;
    if (compressed && decompressed == nullptr) {
      decompressing.run([&] { early = decompressTranslation(*compiledFile); });
    }
    DictionaryStep step = loadDictionaryOnly(run, settings);
    CompiledLoad variables;
    try {
      decompressing.wait();
      if (!step.load.loaded) return {false, step.load.error};
      if (early) decompressed = &*early;
      // The translation's own pointer: the variables' task may clear the run's meanwhile.
      const CurrentDictionary dictionary = run.dictionary;
      tbb::task_group group;
      group.run([&] { variables = variablesOf(run, settings, *step.variables); });
      result = loadTranslation(dictionary);
      group.wait();
    } catch (...) {
      // A failure of the library (memory exhausted) must not leave a dictionary current
      // without its variables either.
      run.dictionary.reset();
      throw;
    }
    if (!variables.loaded) return {false, variables.error};
  }

  file.Flags &= ~Load_NotAttempted;
  file.Flags |= Load_Compiled;
  file.Lang = result.lang;

  if (result.error && recompileFromText(*result.error)) {
    // Made against another dictionary: the text file is compiled again. For the default
    // language that text defines the dictionary, so the compiled one must go.
    file.Flags &= ~Load_Compiled;
    file.Flags |= Load_NotAttempted;
    if (isDefault) run.dictionary.reset();
    return {};
  }
  if (result.error) {
    file.Flags |= Error_DuringProcessing;
    return {false, fileError(errAction::Load, errFileType::CompiledTranslationFile, name,
                             text::messageOf(result.error))};
  }
  if (file.Lang->LanguageIdentifier() != file.LangIdentifier) {
    file.Flags |= Error_DuringProcessing;
    return {false, "Compiled translation file “" + name + "” language identifier “" +
                       file.Lang->LanguageIdentifier() + "” does not match"};
  }
  file.Flags |= Language_SuccessNoFallbackSet;
  return {true, std::nullopt};
}

}  // namespace zavrin::execute
