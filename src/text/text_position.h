// Turns a byte offset into a text into the " at line L, column C" suffix of parse errors
// (both 1-based; columns count code points, so a tab or a multi-byte letter counts once).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zavrin::text {

// " at line L, column C" for 1-based line and column numbers.
std::string atLineColumn(size_t line, size_t column);

// The same suffix for the byte `offset` of `text` (an offset past the end means the end).
std::string atOffset(std::string_view text, size_t offset);

}  // namespace zavrin::text
