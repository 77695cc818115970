#include "execute/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "execute/language_file_names.h"
#include "text/join.h"
#include "text/quoted_text.h"

namespace zavrin::execute {

using text::Error;

namespace {

// A directory path ends in "/", so that file names can be appended directly.
std::string normalisedDirectory(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Normalises `path` and reports a missing or non-directory path.
std::string checkDirectory(std::string path, std::string_view label,
                           std::vector<std::string>& messages) {
  path = normalisedDirectory(std::move(path));
  // The system would read such a path only up to the NUL byte (a JSON settings file can
  // write one as \u0000): some other directory would be used, with unrelated errors later.
  if (path.find('\0') != std::string::npos) {
    messages.push_back("Directory “" + std::string(label) + "” at “" +
                       text::escapeControlsKeepingLines(path) +
                       "” could not be opened: A path cannot hold a NUL byte");
    return path;
  }
  struct stat st;
  int result = ::stat(path.c_str(), &st);
  if (result != 0 && errno == ENOTDIR) {
    // With the trailing "/" a regular file fails as "not a directory"; looked up without
    // it, the path is reported as the non-directory it is.
    std::string bare = path.substr(0, path.size() - 1);
    if (!bare.empty() && ::stat(bare.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) result = 0;
    errno = ENOTDIR;
  }
  if (result != 0) {
    std::string cause = std::error_code(errno, std::system_category()).message();
    messages.push_back("Directory “" + std::string(label) + "” at “" + path +
                       "” could not be opened: " + cause);
  } else if (!S_ISDIR(st.st_mode)) {
    messages.push_back("Tried to read directory “" + std::string(label) + "” at “" + path +
                       "” but it is not a directory");
  }
  return path;
}

}  // namespace

Error ProcessSettings::checkSettings() {
  std::vector<std::string> messages;
  if (!isDefaultLanguageIdentifier(DefaultLanguage)) {
    messages.push_back("Invalid default language identifier: " + DefaultLanguage);
  }
  InputPath = checkDirectory(InputPath, "Input path", messages);
  if (OutputGoDictionary) {
    GoOutputPath = checkDirectory(GoOutputPath, "Go dictionary path", messages);
  }
  if (OutputCompiled) {
    CompiledOutputPath = checkDirectory(CompiledOutputPath, "Compiled output path", messages);
  } else {
    // Compiled files are still read when none are written, so the path is normalised
    // anyway; only its check is skipped.
    CompiledOutputPath = normalisedDirectory(CompiledOutputPath);
  }
  if (messages.empty()) return std::nullopt;
  return text::joinLines(messages);
}

}  // namespace zavrin::execute
