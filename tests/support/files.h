// Reading and writing whole files in tests: readFile() gives a file's bytes ("" when it
// cannot be read), writeFile() replaces a file's bytes and creates its parent directories.
// Light enough for unit tests; the end-to-end helpers (run_binary.h) include it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zavrin::test_support {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace zavrin::test_support
