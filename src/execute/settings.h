// The processing settings of one run: where the text files are, where compiled and Go
// files go, and how to process. Filled by the front end (defaults, settings file, flags),
// checked and normalised by checkSettings(), then only read.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "compiler/compile_options.h"
#include "text/error.h"

namespace zavrin::execute {

// Name of the settings file in the working directory.
inline constexpr const char* kSettingsFileName = "settings-zavrin.json";

// The stems of the compiled dictionary's two files, before the compiled extension.
inline constexpr std::string_view kDictionaryFileStem = "dictionary";
inline constexpr std::string_view kVariablesFileStem = "variables";

// Largest settings file that is read; a real one is a few hundred bytes.
inline constexpr size_t kMaxSettingsFileBytes = 1 << 20;

// Receives the one line (without its newline) that a run prints when it must wait for
// another run writing the same output directories.
using LockWaitNoticeFn = std::function<void(const std::string&)>;

struct ProcessSettings {
  std::string DefaultLanguage = "en-US";
  std::string InputPath = "translations";
  std::string GoOutputPath = "const";
  std::string CompiledOutputPath = "compiled";
  std::string GoDictHeader = "//goland:noinspection NonAsciiCharacters,GoSnakeCaseUsage";
  bool CompressCompiled = true;
  bool AllowBigStrings = false;
  bool AllowJSONTrailingComma = false;
  // Flag-only settings: never read from or written to the settings file.
  bool OutputGoDictionary = true;
  bool OutputCompiled = true;
  bool IgnoreTimestamps = false;
  // The additional checks of translation files (compiler/lint.h); only the flag sets it.
  bool Lint = false;
  // Not a setting: whether the text files' warnings are kept as located diagnostics too
  // (ProcessedFile::Diagnostics), which only the machine-readable reports read.
  bool LocateWarnings = true;
  // Not a setting: where the front end wants the wait notice of a run (none: no notice).
  LockWaitNoticeFn LockWaitNotice;

  // Checks the default language identifier and the directories; normalises the paths to
  // end in "/". Every problem found is listed in the one error, joined by "\n".
  text::Error checkSettings();

  // ".gtr.gz" or ".gtr".
  std::string compiledExtension() const { return compiledExtensionFor(CompressCompiled); }
  // The extension of compiled files written with compression (`compressed`) or without.
  static std::string compiledExtensionFor(bool compressed) {
    return compressed ? ".gtr.gz" : ".gtr";
  }
  // What the text compiler is asked for; the one place the driver builds it from.
  compiler::CompileOptions compileOptions() const { return {AllowBigStrings, Lint}; }
};

// Decodes a settings file's bytes into `settings`, which already holds the defaults.
text::Error decodeSettingsFile(std::string_view json, ProcessSettings& settings);

// The settings file as the front end creates it (rows 1 to 8, indented).
std::string encodeSettingsFile(const ProcessSettings& settings);

}  // namespace zavrin::execute
