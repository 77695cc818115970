// UTF-8 validation of whole buffers (file contents, decoded strings). Strict: overlong
// forms, encoded surrogates (U+D800..U+DFFF) and code points above U+10FFFF are invalid.
// Use isValidUtf8(bytes); runs of ASCII are checked eight bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zavrin::text {

// True when `bytes` is well-formed UTF-8 in the strict sense above.
bool isValidUtf8(std::string_view bytes);

// The validators isValidUtf8 chooses between (by length, and by what the processor has),
// for tests and benchmarks that run each of them on the same input.
enum class Utf8Validator { Scalar, Avx2 };

// The validators this build has and this processor runs: Scalar always, then the vector ones.
std::vector<Utf8Validator> availableUtf8Validators();

// isValidUtf8 through the one validator given, at any length (Scalar when that one is not
// available here).
bool isValidUtf8With(Utf8Validator validator, std::string_view bytes);

// Length of the well-formed UTF-8 sequence that starts at text[pos] (1 to 4), or 0 when the
// bytes there are not one (in the strict sense above, or cut off by the end of the text).
// Stores the code point in *codePoint when given.
size_t utf8SequenceLength(std::string_view text, size_t pos, uint32_t* codePoint = nullptr);

// Appends the UTF-8 encoding of `codePoint` (at most U+10FFFF; the caller checks).
void appendUtf8(std::string& out, uint32_t codePoint);

// Number of code points in a UTF-8 text (continuation bytes are not counted).
size_t countCodePoints(std::string_view text);

}  // namespace zavrin::text
