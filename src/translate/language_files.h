// Loading and saving languages: from translation text files or compiled files, against the
// one process-wide current dictionary, and saving compiled files (plain or gzip).
// Order: LoadDefault (text) or LoadDictionary + LoadDictionaryVars first, then Load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "translate/byte_stream.h"
#include "translate/language.h"

namespace zavrin::translate {

// Largest translation text file that is read (a bound on what one run holds in memory):
// a compiled file cannot exceed 4 GB, so nothing larger could compile anyway.
inline constexpr uint64_t kMaxTextFileBytes = 4294967295ULL;

struct TextLoadResult {
  std::shared_ptr<Language> lang;  // null on error
  std::vector<std::string> warnings;
  Error error;
};

struct BinaryLoadResult {
  std::shared_ptr<Language> lang;  // null on error
  std::optional<ReadError> error;
};

// Operations on the current dictionary.
struct LanguageFile {
  static bool HasCurrentDictionary();
  static void ClearCurrentDictionary();
  static std::shared_ptr<languageDict> CurrentDictionary();
};

class TextDocument;

// A text format kind: 1 YAML, 2 JSON, 3 JSON with trailing commas allowed.
struct LanguageTextFile {
  int kind;
  TextLoadResult LoadDefault(ByteSource& source, bool allowBigStrings) const;
  TextLoadResult Load(ByteSource& source, bool allowBigStrings) const;
  // Load of a file that the caller already read and parsed with this kind's reader
  // (fromYamlFile, or fromJsonFile with trailing commas for kind 3), so that parsing can
  // run before a dictionary is current: the same checks, results and messages as Load.
  TextLoadResult LoadParsed(const TextDocument& document, bool allowBigStrings) const;
  // Reads and parses a file the way Load does, failures worded as Load words them; its
  // result, failed or not, goes to the LoadParsed below, so a file is read only once.
  Result<std::unique_ptr<TextDocument>> Parse(ByteSource& source) const;
  TextLoadResult LoadParsed(const Result<std::unique_ptr<TextDocument>>& parsed,
                            bool allowBigStrings) const;
  TextLoadResult loadReal(ByteSource& source, std::shared_ptr<languageDict> dictionary,
                          bool allowBigStrings) const;
};
inline constexpr LanguageTextFile LanguageTextFileYAML{1};
inline constexpr LanguageTextFile LanguageTextFileJSON{2};
inline constexpr LanguageTextFile LanguageTextFileJSONTrailingComma{3};

// A compiled input kind: only 0, the compiled files, is in use.
struct LanguageBinaryFile {
  int kind;
  struct DictionaryLoad {
    std::optional<ReadError> error;
    bool present = false;  // a current dictionary exists when the call returns
  };
  // The loaders' errors carry their kind (error.h); a gzip stream that cannot be opened
  // counts as corrupt, the call-order errors as CallOrder.
  DictionaryLoad LoadDictionary(ByteSource& source, bool compressed) const;
  std::optional<ReadError> LoadDictionaryVars(ByteSource& source, bool compressed) const;
  BinaryLoadResult LoadDefault(ByteSource& source, bool compressed) const;
  BinaryLoadResult Load(ByteSource& source, bool compressed) const;
};
inline constexpr LanguageBinaryFile LanguageBinaryFileCompiled{0};

// Savers: the compiled translation, dictionary and variable dictionary files of `lang`
// (the latter two of its dictionary), optionally gzip-compressed. The caller opens and
// closes the sink.
Error SaveGTR(const Language& lang, ByteSink& sink, bool compressed);
Error SaveGTRDict(const Language& lang, ByteSink& sink, bool compressed);
Error SaveGTRVarsDict(const Language& lang, ByteSink& sink, bool compressed);

}  // namespace zavrin::translate
