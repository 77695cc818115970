// Part of execute/leftover_temporaries.h.
#include "execute/leftover_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "execute/language_file_names.h"
#include "execute/settings.h"
#include "format/file_stream.h"
#include "go/go_writer.h"

namespace zavrin::execute {

namespace {

// A compiled file a run writes: "<identifier>", "dictionary" or "variables", then the
// extension of either compression (runs with and without it share the directory).
bool isCompiledOutput(std::string_view name) {
  for (const bool gzip : {true, false}) {
    const std::string extension = ProcessSettings::compiledExtensionFor(gzip);
    if (name.size() <= extension.size() || !name.ends_with(extension)) continue;
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    return stem == kDictionaryFileStem || stem == kVariablesFileStem || isLanguageIdentifier(stem);
  }
  return false;
}

bool isOutput(std::string_view name, OutputKind kind, bool below) {
  if (kind == OutputKind::Compiled) return !below && isCompiledOutput(name);
  return name == (below ? go::kGoFileName : go::kNamespaceHashesFileName);
}

bool isRandomPart(std::string_view part) {
  return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// What one pass over a directory does with the temporary files it finds.
struct Pass {
  OutputKind kind;
  bool remove = false;      // false: only look for one
  int64_t minAgeNanos = 0;  // when removing
  int64_t now = 0;
  size_t found = 0;  // found, or removed
};

// Whether the entry `name` of the open directory `dirFd` is a directory, not followed.
bool isDirectoryEntry(int dirFd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN) return false;
  struct stat st;
  return ::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Looks at (or removes) the temporary files in `directory`, and for a Go directory not yet
// `below` in the directories directly below it too. Stops at the first one when looking.
void scan(const std::string& directory, bool below, Pass& pass) {
  // O_NOFOLLOW: a namespace directory that is a link leads elsewhere; the top directory is
  // the one the settings name, followed like any path given.
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (below ? O_NOFOLLOW : 0);
  const int fd = ::open(directory.c_str(), flags);
  if (fd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
  if (!dir) {
    ::close(fd);
    return;
  }
  const bool descend = pass.kind == OutputKind::Go && !below;
  std::vector<std::string> subdirectories;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!isLeftoverTemporaryName(name, pass.kind, below)) {
      if (descend && isDirectoryEntry(fd, *entry)) subdirectories.emplace_back(name);
      continue;
    }
    struct stat st;
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    if (!pass.remove) {
      ++pass.found;
      return;
    }
    if (pass.minAgeNanos > 0 && pass.now - format::nanosOf(st.st_mtim) < pass.minAgeNanos) continue;
    if (::unlinkat(fd, entry->d_name, 0) == 0) ++pass.found;
  }
  dir.reset();
  std::string prefix = directory;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (const std::string& name : subdirectories) {
    scan(prefix + name, true, pass);
    if (!pass.remove && pass.found > 0) return;
  }
}

}  // namespace

bool isLeftoverTemporaryName(std::string_view name, OutputKind kind, bool below) {
  const std::string_view suffix = format::kTempSuffix;
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) return false;
  const std::string_view rest = name.substr(0, name.size() - suffix.size());
  if (isOutput(rest, kind, below)) return true;
  const size_t dot = rest.rfind('.');
  return dot != std::string_view::npos && isRandomPart(rest.substr(dot + 1)) &&
         isOutput(rest.substr(0, dot), kind, below);
}

bool hasLeftoverTemporaries(const std::string& directory, OutputKind kind) {
  Pass pass{kind};
  scan(directory, false, pass);
  return pass.found > 0;
}

size_t removeLeftoverTemporaries(const std::string& directory, OutputKind kind,
                                 int64_t minAgeNanos) {
  Pass pass{kind, true, minAgeNanos, format::nowNanos()};
  scan(directory, false, pass);
  return pass.found;
}

}  // namespace zavrin::execute
