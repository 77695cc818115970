// What happened to each language of a run: ProcessedFile records with flags, warnings and
// errors, the table of flag names, and CreateFlagTable, which renders a list as text.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/language.h"
#include "text/diagnostic.h"
#include "text/error.h"

namespace zavrin::execute {

using ProcessedFileFlag = uint64_t;

inline constexpr ProcessedFileFlag UNUSED = 1;
inline constexpr ProcessedFileFlag Language_SuccessfullyLoaded = 2;
inline constexpr ProcessedFileFlag Language_SuccessNoFallbackSet = 4;
inline constexpr ProcessedFileFlag Language_IsDefault = 8;
inline constexpr ProcessedFileFlag Load_NotAttempted = 16;
inline constexpr ProcessedFileFlag Load_NotFound = 32;
inline constexpr ProcessedFileFlag Load_YAML = 64;
inline constexpr ProcessedFileFlag Load_JSON = 128;
inline constexpr ProcessedFileFlag Load_Compiled = 256;
inline constexpr ProcessedFileFlag Error_DuringProcessing = 512;
inline constexpr ProcessedFileFlag OutputSuccess_CompiledLanguage = 1024;
inline constexpr ProcessedFileFlag OutputSuccess_CompiledDictionary = 2048;
inline constexpr ProcessedFileFlag OutputSuccess_GoDictionaries = 4096;

struct ProcessedFileFlagName {
  ProcessedFileFlag Flag;
  std::string_view Name;
  std::array<char, 4> ShortName;
};

// The 13 named flags in ascending order.
extern const std::array<ProcessedFileFlagName, 13> ProcessedFileFlagNames;

struct ProcessedFile {
  std::string LangIdentifier;
  std::string InputFileName;
  std::vector<std::string> Warnings;
  text::Error Err;
  ProcessedFileFlag Flags = 0;
  std::shared_ptr<model::Language> Lang;
  // The text file as it was when it was read, set when the language came from it: the
  // outputs made from it are checked against it before they replace their targets.
  bool TextWasRead = false;
  int64_t TextMtimeNanos = 0;
  uint64_t TextSize = 0;
  // The default language from its text, when its variables are those of the compiled
  // variable dictionary file: that file's time, which the file keeps when it is written
  // again, so that its time tells when the variables last changed (variables_change.h).
  std::optional<int64_t> KeptVariablesMtimeNanos;
  // The loader's errors and warnings of the text file as located diagnostics, the errors
  // first: the errors are those that Err joins when loading failed, the warnings (when
  // the run locates them, ProcessSettings::LocateWarnings) the first entries of Warnings,
  // in order (later ones, the Go writer's, have none).
  std::vector<text::Diagnostic> Diagnostics = {};
  // Entries of the text file that the dictionary lacks (TextLoadResult::extraEntries).
  uint64_t ExtraEntries = 0;
  // What kind of failure Err is, when it is not the loader's errors.
  text::DiagnosticCode ErrCode = text::DiagnosticCode::Internal;
};

// Keyed by language identifier. An ordered map, so that everything printed from a list
// comes out in the same order on every run (byte order of the identifiers).
using ProcessedFileList = std::map<std::string, std::shared_ptr<ProcessedFile>>;

// Two header lines, then one line per record.
std::vector<std::string> CreateFlagTable(const ProcessedFileList& list);

}  // namespace zavrin::execute
