// UTF-8 validation of whole buffers (file contents, decoded strings). Strict: overlong
// forms, encoded surrogates (U+D800..U+DFFF) and code points above U+10FFFF are invalid.
// Use isValidUtf8(bytes); runs of ASCII are checked eight bytes at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace zavrin::translate {

// True when `bytes` is well-formed UTF-8 in the strict sense above.
bool isValidUtf8(std::string_view bytes);

// Number of code points in a UTF-8 text (continuation bytes are not counted).
size_t countCodePoints(std::string_view text);

}  // namespace zavrin::translate
