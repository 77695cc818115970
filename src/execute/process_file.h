// Pieces of processFile shared by its source files and by directory mode: the file error
// texts, the compiled-input route, and a language's text file read ahead of its compiling.
// Only the driver's own files include this header.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "execute/language_files.h"
#include "execute/processed_file.h"
#include "execute/run.h"
#include "execute/settings.h"
#include "format/file_stream.h"
#include "text/text_file.h"

namespace zavrin::execute {

enum class errAction { Get, Open, Load, Save };

enum class errFileType {
  FileInfo,
  LanguageFile,
  CompiledTranslationFile,
  CompiledDictionaryFile,
  CompiledVariableDictionaryFile,
};

// "Could not %s %s “%s”: %s", or without ": %s" when there is no cause.
std::string fileError(errAction action, errFileType type, std::string_view name,
                      const text::Error& cause = std::nullopt);

// Whether a compiled translation file that failed to load with `error` is compiled again
// from its text file instead: only one made against another dictionary is.
bool recompileFromText(const text::ReadError& error);

// Outcome of an attempt to take a language, or the dictionary, from compiled files.
struct CompiledLoad {
  bool loaded = false;
  text::Error error;  // set: processing stops with it; unset and not loaded: use the text file
};

// The format of the text file of `file`, decided by its extension ("yaml" or "json",
// exactly) and, for JSON, by AllowJSONTrailingComma; nothing for any other extension.
std::optional<TextFormat> textFormatOf(const ProcessSettings& settings, const ProcessedFile& file);

// Makes the compiled dictionary and its variables the run's current dictionary. Fails
// without an error when the files are missing; clears the run's dictionary again if the
// variables cannot be loaded.
CompiledLoad loadCompiledDictionary(Run& run, const ProcessSettings& settings);

// Takes the language of `file` from the compiled translation file `name`, or from
// `decompressed`, the same file decompressed ahead, when given.
CompiledLoad loadCompiledTranslation(Run& run, const ProcessSettings& settings, ProcessedFile& file,
                                     const std::string& name,
                                     DecompressedTranslation* decompressed = nullptr);

// A language's text file read and parsed before its turn came: the document, or the
// failure of its reading or parsing, worded as a load in its turn would word it, so that
// the file is read only once. Nothing is kept when the file was not read (its compiled
// file looked up to date, or it could not be opened): its turn meets that again.
struct TextReadAhead {
  bool read = false;
  text::Result<std::unique_ptr<text::TextDocument>> parsed;
  format::FileStatus textAsRead;  // the text file just before it was opened
  // Instead, when the compiled file looked up to date and is compressed: that file,
  // decompressed, which is most of the cost of loading it and needs no dictionary.
  std::optional<DecompressedTranslation> compiled;
};

// Whether the compiled translation file of `file` is newer than its text file, as the
// choice between the two routes sees it (never with IgnoreTimestamps).
bool compiledLooksUpToDate(const ProcessSettings& settings, const ProcessedFile& file);

class OutputLocks;

// Reads and parses the text file of `file` (never the default language's) unless its
// compiled file looks up to date; then decompresses that file if it is compressed. Needs
// no current dictionary.
TextReadAhead readTextAhead(const ProcessSettings& settings, const ProcessedFile& file);

// The two halves of processFileWith (which is the one followed by the other), for
// directory mode: loading the language, which sets `outputsPending` when it came from its
// text file and its outputs are still to be written, and writing those outputs.
// Outputs are written under `locks`, the run's (output_lock.h).
text::Error loadLanguageWith(Run& run, const ProcessSettings& settings, ProcessedFile& file,
                             TextReadAhead* ahead, bool& outputsPending);
// `compressed`, when given, is the compiled translation file as compressLanguageOutput made
// it, written instead of compressing the language again.
text::Error writeLanguageOutputs(const ProcessSettings& settings, ProcessedFile& file,
                                 OutputLocks& locks, const CompressedSave* compressed = nullptr);

// The compressed compiled translation file of a loaded language other than the default
// one, made before it may be written (directory mode makes it as soon as the language is
// compiled, while the default language's outputs are still being written); nothing when
// the outputs are not compressed compiled files, or when making it failed (the writing
// then compresses again and reports the failure).
std::optional<CompressedSave> compressLanguageOutput(const ProcessSettings& settings,
                                                    const ProcessedFile& file);

// processFile, taking the text file's bytes from `ahead` when they were read already and
// writing under the run's `locks`.
text::Error processFileWith(Run& run, const ProcessSettings& settings, ProcessedFile& file,
                            bool singleFile, TextReadAhead* ahead, OutputLocks& locks);

}  // namespace zavrin::execute
