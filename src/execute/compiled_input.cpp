// Part of execute/process_file.h: fileError, recompileFromText and the loadCompiled* functions.
// The compiled-input route of processFile: the compiled dictionary with its variables, and
// a language's compiled translation file, plus the file error texts shared by the driver.
#include <array>

#include "execute/language_files.h"
#include "execute/process_file.h"
#include "format/file_stream.h"

namespace zavrin::execute {

using format::FileSource;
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

CompiledLoad loadCompiledDictionary(Run& run, const ProcessSettings& settings) {
  const std::string extension = settings.compiledExtension();
  const std::string dictionaryName = "dictionary" + extension;
  auto dictionarySource = openCompiledInput(settings.CompiledOutputPath + dictionaryName);
  if (!dictionarySource) return {};
  auto dictionary = LanguageBinaryFileCompiled.LoadDictionary(run.dictionary, *dictionarySource,
                                                              settings.CompressCompiled);
  if (!dictionary.present) {
    return {false, fileError(errAction::Load, errFileType::CompiledDictionaryFile, dictionaryName,
                             text::messageOf(dictionary.error))};
  }

  // From here on a failure must not leave a dictionary without its variables current.
  const std::string variablesName = "variables" + extension;
  auto variablesSource = openCompiledInput(settings.CompiledOutputPath + variablesName);
  if (!variablesSource) {
    run.dictionary.reset();
    return {};
  }
  if (auto error = LanguageBinaryFileCompiled.LoadDictionaryVars(run.dictionary, *variablesSource,
                                                                 settings.CompressCompiled)) {
    run.dictionary.reset();
    return {false, fileError(errAction::Load, errFileType::CompiledVariableDictionaryFile,
                             variablesName, text::messageOf(error))};
  }
  return {true, std::nullopt};
}

CompiledLoad loadCompiledTranslation(Run& run, const ProcessSettings& settings, ProcessedFile& file,
                                     const std::string& name) {
  auto opened = FileSource::open(settings.CompiledOutputPath + name);
  if (!opened.ok()) return {};
  const bool isDefault = file.LangIdentifier == settings.DefaultLanguage;

  if (!run.dictionary) {
    auto dictionary = loadCompiledDictionary(run, settings);
    if (!dictionary.loaded) return {false, dictionary.error};
  }

  file.Flags &= ~Load_NotAttempted;
  file.Flags |= Load_Compiled;
  const bool compressed = settings.CompressCompiled;
  auto result =
      isDefault ? LanguageBinaryFileCompiled.LoadDefault(run.dictionary, *opened.value, compressed)
                : LanguageBinaryFileCompiled.Load(run.dictionary, *opened.value, compressed);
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
