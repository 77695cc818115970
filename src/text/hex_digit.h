// Hexadecimal digits, shared by the readers that decode escapes and numbers (YAML scalars,
// the value compiler's escapes, the settings file's \u escapes) and by the writers of
// escapes and digests: hexDigitValue() reads a digit, appendHex() writes lowercase digits.
#pragma once

#include <cstdint>
#include <string>

namespace zavrin::text {

// The digits of the written forms, lowercase.
inline constexpr char kHexDigits[] = "0123456789abcdef";

// 0 to 15 for 0-9, a-f and A-F; -1 for any other character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the low `digits` hexadecimal digits of `value`, most significant first, in
// lowercase (appendHex(out, 0x0A, 2) appends "0a").
inline void appendHex(std::string& out, uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xF];
}

}  // namespace zavrin::text
