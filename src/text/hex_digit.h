// The value of one hexadecimal digit, shared by the readers that decode escapes and
// numbers (YAML scalars, the value compiler's escapes, the settings file's \u escapes).
#pragma once

namespace zavrin::text {

// 0 to 15 for 0-9, a-f and A-F; -1 for any other character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace zavrin::text
