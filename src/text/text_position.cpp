/*
 * Finds a line by counting the line feeds before an offset, and a column by counting code points
 * since the last one.
 */
#include "text/text_position.h"

#include <algorithm>

#include "text/utf8.h"

namespace zavrin::text {

std::string atLineColumn(size_t line, size_t column) {
  return " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string atOffset(std::string_view text, size_t offset) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t lineStart = before.rfind('\n');
  const std::string_view lineText =
      lineStart == std::string_view::npos ? before : before.substr(lineStart + 1);
  return atLineColumn(line, countCodePoints(lineText) + 1);
}

}  // namespace zavrin::text
