// The one temporary directory of the tests: a fresh directory under the system's temporary
// directory, removed with everything in it when the object goes, also where a test took
// permissions away. Make one per test (a fixture member or a local) and build paths with
// `dir / "name"`; `pathWithSlash()` gives the form the settings hold directories in.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zavrin::test_support {

class TempDir {
 public:
  // The directory is <temporary directory>/<prefix>-XXXXXX, so that one left behind by a
  // killed test run tells which tests made it.
  explicit TempDir(std::string_view prefix = "zavrin-test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
  }
  ~TempDir() {
    makeRemovable(path_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // The path as a string ending in "/".
  std::string pathWithSlash() const { return path_.string() + "/"; }

 private:
  // Gives the owner every permission on `dir` and the directories below it (not following
  // symbolic links), so that a directory a test made unreadable or read-only goes too.
  static void makeRemovable(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code entryError;
      if (it->symlink_status(entryError).type() == fs::file_type::directory) {
        makeRemovable(it->path());
      }
    }
  }

  std::filesystem::path path_;
};

}  // namespace zavrin::test_support
