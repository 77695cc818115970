// Tab-separated test tables shared with the Go tests: readTsv() gives each line's fields,
// without the blank lines and the "#" comment lines; an unreadable file gives no rows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace zavrin::test_support {

struct TsvRow {
  int line = 0;
  std::vector<std::string> fields;
};

inline std::vector<TsvRow> readTsv(const std::filesystem::path& path) {
  std::vector<TsvRow> rows;
  std::string text = readFile(path);
  int line = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view content(text.data() + at, end - at);
    ++line;
    at = end + 1;
    if (content.empty() || content.front() == '#') continue;
    TsvRow row{line, {}};
    for (size_t from = 0;;) {
      size_t tab = content.find('\t', from);
      row.fields.emplace_back(content.substr(from, tab - from));
      if (tab == std::string_view::npos) break;
      from = tab + 1;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace zavrin::test_support
