// Loading and saving languages: from translation text files or compiled files, against a
// current dictionary that the caller holds (one per run) and passes to every loader, and
// saving compiled files (plain or gzip). Nothing here keeps state between calls.
// Order: LoadDefault (text) or LoadDictionary + LoadDictionaryVars first, which set the
// caller's current dictionary, then Load against it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compiler/compile_options.h"
#include "model/byte_stream.h"
#include "model/language.h"
#include "text/diagnostic.h"

namespace zavrin::text {
class TextDocument;
}  // namespace zavrin::text

namespace zavrin::execute {

// Largest translation text file that is read (a bound on what one run holds in memory):
// a compiled file cannot exceed 4 GB, so nothing larger could compile anyway.
inline constexpr uint64_t kMaxTextFileBytes = 4294967295ULL;

struct TextLoadResult {
  std::shared_ptr<model::Language> lang;  // null on error
  std::vector<std::string> warnings;
  text::Error error;
  // The errors behind `error`, then the warnings, located in the text file; language and
  // file left for the caller to fill in. Empty when `error` is no fault of the file. The
  // warnings are there only when the loader was asked to locate them.
  std::vector<text::Diagnostic> diagnostics = {};
  // Entries of the file that the dictionary lacks: its extra IDs, and every ID of a
  // namespace the dictionary does not have.
  uint64_t extraEntries = 0;
};

struct BinaryLoadResult {
  std::shared_ptr<model::Language> lang;  // null on error
  std::optional<text::ReadError> error;
};

// The current dictionary of a run: empty until the default language or the compiled
// dictionary has been loaded into it.
using CurrentDictionary = std::shared_ptr<model::languageDict>;

// The format of a translation text file, as its reader sees it (TreeSyntax of
// text_file.h is the format of a parsed tree, the same for both kinds of JSON).
enum class TextFormat { Yaml, Json, JsonTrailingCommas };

// The loaders of one text format.
struct LanguageTextFile {
  TextFormat format;
  // Whether the warnings are located too (the errors always are): a run that only prints
  // them as text spares a second record of every one.
  bool locateWarnings = true;
  // Builds the dictionary from the default language's file and makes it `current`, which
  // must be empty.
  TextLoadResult LoadDefault(CurrentDictionary& current, model::ByteSource& source,
                             const compiler::CompileOptions& options) const;
  TextLoadResult Load(const CurrentDictionary& current, model::ByteSource& source,
                      const compiler::CompileOptions& options) const;
  // Load of a file that the caller already read and parsed with this format's reader
  // (fromYamlFile, or fromJsonFile with trailing commas for JsonTrailingCommas), so that
  // parsing can run before a dictionary is current: the same checks, results and messages
  // as Load.
  TextLoadResult LoadParsed(const CurrentDictionary& current, const text::TextDocument& document,
                            const compiler::CompileOptions& options) const;
  // Reads and parses a file the way Load does, failures worded as Load words them; its
  // result, failed or not, goes to the LoadParsed below, so a file is read only once.
  text::Result<std::unique_ptr<text::TextDocument>> Parse(model::ByteSource& source) const;
  TextLoadResult LoadParsed(const CurrentDictionary& current,
                            const text::Result<std::unique_ptr<text::TextDocument>>& parsed,
                            const compiler::CompileOptions& options) const;

 private:
  // The body of LoadDefault (no dictionary: the file defines it) and Load (against `dictionary`).
  TextLoadResult loadReal(model::ByteSource& source,
                          std::shared_ptr<model::languageDict> dictionary,
                          const compiler::CompileOptions& options) const;
};
inline constexpr LanguageTextFile LanguageTextFileYAML{TextFormat::Yaml};
inline constexpr LanguageTextFile LanguageTextFileJSON{TextFormat::Json};
inline constexpr LanguageTextFile LanguageTextFileJSONTrailingComma{TextFormat::JsonTrailingCommas};

// A compiled input kind: only 0, the compiled files, is in use. It stays an open integer
// rather than an enum of one value because a caller may name any other kind, and the loaders
// answer it: LoadDictionary refuses a kind other than 0 with "Only compiled dictionaries can be
// loaded through this function".
struct LanguageBinaryFile {
  int kind;
  struct DictionaryLoad {
    std::optional<text::ReadError> error;
    bool present = false;  // a current dictionary exists when the call returns
  };
  // The loaders' errors carry their kind (error.h); a gzip stream that cannot be opened
  // counts as corrupt, the call-order errors as CallOrder.
  // Reads the dictionary file into `current`, which must be empty; on failure it stays so.
  DictionaryLoad LoadDictionary(CurrentDictionary& current, model::ByteSource& source,
                                bool compressed) const;
  // Adds the variables to the dictionary `current` holds.
  std::optional<text::ReadError> LoadDictionaryVars(const CurrentDictionary& current,
                                                    model::ByteSource& source,
                                                    bool compressed) const;
  BinaryLoadResult LoadDefault(const CurrentDictionary& current, model::ByteSource& source,
                               bool compressed) const;
  BinaryLoadResult Load(const CurrentDictionary& current, model::ByteSource& source,
                        bool compressed) const;
};
inline constexpr LanguageBinaryFile LanguageBinaryFileCompiled{0};

// A compressed compiled translation file decompressed ahead of its loading, which is the
// costly part and needs no dictionary: Load or LoadDefault of `source` as an uncompressed
// file give what they give of the compressed file itself, and `error` is what they would
// return for a file that cannot be decompressed.
struct DecompressedTranslation {
  std::unique_ptr<model::ByteSource> source;  // null when `error` is set
  std::optional<text::ReadError> error;
};
DecompressedTranslation decompressTranslation(model::ByteSource& compressedFile);

// Savers: the compiled translation, dictionary and variable dictionary files of `lang`
// (the latter two of its dictionary), optionally gzip-compressed. The caller opens and
// closes the sink.
text::Error SaveGTR(const model::Language& lang, model::ByteSink& sink, bool compressed);
text::Error SaveGTRDict(const model::Language& lang, model::ByteSink& sink, bool compressed);
text::Error SaveGTRVarsDict(const model::Language& lang, model::ByteSink& sink, bool compressed);

// A compressed save in two steps, for a caller that may compress before it may write: the
// compressed bytes (or the error the save would return before handing any byte to its
// sink) made in memory, then handed to the sink with the save's own messages. Together
// they give what SaveGTR* with compression give, byte for byte and message for message.
struct CompressedSave {
  text::Error error;
  std::string bytes;
};
CompressedSave compressGTR(const model::Language& lang);
CompressedSave compressGTRDict(const model::Language& lang);
CompressedSave compressGTRVarsDict(const model::Language& lang);
text::Error writeCompressedSave(const CompressedSave& save, model::ByteSink& sink);

}  // namespace zavrin::execute
