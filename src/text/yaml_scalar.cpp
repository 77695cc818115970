/*
 * Turns the text of one scalar into a kind and a normalized text, and decodes base64. An untagged
 * scalar is tried as null, boolean, integer and then float; the first reader that accepts it wins,
 * and what none accepts is a string. With an explicit kind, just the reader for that kind is
 * asked. The integer and float readers write their output only on success, so a failed attempt can
 * fall through to the next with the caller's string intact.
 */
#include "text/yaml_scalar.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "text/hex_digit.h"

namespace zavrin::text {

namespace {

bool isNull(std::string_view s) {
  return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL";
}

// 1 for true, 0 for false, -1 when `s` is not a boolean.
int boolValue(std::string_view s) {
  static constexpr std::string_view kTrue[] = {"y",    "Y",    "yes", "Yes", "YES", "true",
                                               "True", "TRUE", "on",  "On",  "ON"};
  static constexpr std::string_view kFalse[] = {"n",     "N",     "no",  "No",  "NO", "false",
                                                "False", "FALSE", "off", "Off", "OFF"};
  if (s.size() > 5) return -1;
  for (std::string_view t : kTrue)
    if (s == t) return 1;
  for (std::string_view f : kFalse)
    if (s == f) return 0;
  return -1;
}

// A negative result of hexDigitValue passes the comparison unchanged, so callers need only test
// for a value below 0. In base 8 the digit 9 gives -1.
int digitValue(char c, int base) {
  const int d = hexDigitValue(c);
  return d < base ? d : -1;
}

// [-+]? followed by 0b[01_]+, 0x[0-9a-fA-F_]+, 0[0-7_]+ (octal), 0 or [1-9][0-9_]*, within
// 64 bits. A leading zero followed by an 8 or a 9 (08, 0_9) is no integer at all.
bool resolveInt(std::string_view s, std::string& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  int base = 10;
  bool anyDigit = false;
  // Tested before the octal case, since 0x1F starts with a zero too. anyDigit stays false here, so
  // a bare 0x is refused after the loop.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'b')) {
    base = s[1] == 'x' ? 16 : 2;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    // The leading zero is itself an octal digit, so 0_ reads as 0.
    base = 8;
    anyDigit = true;
    s.remove_prefix(1);
  } else if (s[0] < '0' || s[0] > '9') {
    return false;
  }
  uint64_t value = 0;
  for (char c : s) {
    if (c == '_') continue;
    const int d = digitValue(c, base);
    if (d < 0) return false;
    // Tested before multiplying, because unsigned arithmetic would wrap silently. In base 10 with
    // value 1844674407370955161, a digit 5 still fits and gives 2^64-1, while a digit 6 lowers the
    // quotient to 1844674407370955160 and is refused.
    if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) /
                    static_cast<uint64_t>(base))
      return false;  // beyond 64 bits: stays a string
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    anyDigit = true;
  }
  if (!anyDigit) return false;
  // Under a minus sign the magnitude may reach 2^63, which gives the lowest signed 64-bit value;
  // without one all 64 bits may be used.
  if (negative && value > (uint64_t{1} << 63)) return false;
  char buffer[24];
  char* p = buffer;
  if (negative && value != 0) *p++ = '-';
  p = std::to_chars(p, buffer + sizeof buffer, value).ptr;
  out.assign(buffer, p);
  return true;
}

void formatDouble(double d, std::string& out) {
  if (std::isnan(d)) {
    out = "NaN";
  } else if (std::isinf(d)) {
    out = d > 0 ? "+Inf" : "-Inf";
  } else {
    char buffer[40];
    // With fifteen significant digits, trailing zeros are dropped and the exponent form is used
    // below 1e-4 and from 1e15 on: 0.00001 gives 1e-05. The longest result has 22 characters, so
    // the buffer suffices.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 15);
    out.assign(buffer, result.ptr);
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// [-+]?([0-9][0-9_]*)?\.[0-9_]*([eE][-+]?[0-9]+)? with at least one digit, also without the
// point when an exponent follows (1e3), and the infinities and not-a-number forms.
bool resolveFloat(std::string_view s, std::string& out, bool integerAllowed) {
  std::string_view body = s;
  const bool negative = !body.empty() && body[0] == '-';
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  if (body == ".inf" || body == ".Inf" || body == ".INF") {
    out = negative ? "-Inf" : "+Inf";
    return true;
  }
  // Compares s and not body, so a signed form such as -.nan does not match here and fails below
  // for lack of a digit.
  if (s == ".nan" || s == ".NaN" || s == ".NAN") {
    out = "NaN";
    return true;
  }

  // std::from_chars takes neither a leading plus nor underscores, so the number is rebuilt without
  // them: +1_000.5 becomes 1000.5.
  std::string cleaned;
  cleaned.reserve(s.size());
  if (negative) cleaned += '-';
  size_t i = 0;
  bool point = false;
  bool exponent = false;
  if (i < body.size() && body[i] == '.') {
    point = true;
    cleaned += '.';
    ++i;
    bool anyDigit = false;
    while (i < body.size() && (isDigit(body[i]) || body[i] == '_')) {
      if (body[i] != '_') {
        cleaned += body[i];
        anyDigit = true;
      }
      ++i;
    }
    if (!anyDigit) return false;
  } else {
    if (i == body.size() || !isDigit(body[i])) return false;
    while (i < body.size() && (isDigit(body[i]) || body[i] == '_')) {
      if (body[i] != '_') cleaned += body[i];
      ++i;
    }
    if (i < body.size() && body[i] == '.') {
      point = true;
      cleaned += '.';
      ++i;
      while (i < body.size() && (isDigit(body[i]) || body[i] == '_')) {
        if (body[i] != '_') cleaned += body[i];
        ++i;
      }
    }
  }
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    exponent = true;
    cleaned += 'e';
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) cleaned += body[i++];
    if (i == body.size() || !isDigit(body[i])) return false;
    while (i < body.size() && isDigit(body[i])) cleaned += body[i++];
  }
  // The whole text must be used up. Unless integerAllowed is set, bare digits are refused, so 08
  // or 18446744073709551616, which resolveInt turned down, stay strings instead of becoming
  // floats.
  if (i != body.size() || (!point && !exponent && !integerAllowed)) return false;

  double value = 0;
  const auto result = std::from_chars(cleaned.data(), cleaned.data() + cleaned.size(), value,
                                      std::chars_format::general);
  // A well-formed number can still be out of range for a double, as 1e999 is.
  if (result.ec != std::errc() || result.ptr != cleaned.data() + cleaned.size()) return false;
  formatDouble(value, out);
  return true;
}

// Characters that can begin a non-string plain scalar; anything else is a string at once.
bool mayResolve(char c) {
  // Has to cover the first character of every form the readers accept: a boolean word starting
  // with another letter would never reach boolValue from resolvePlainScalar.
  switch (c) {
    case '~':
    case '+':
    case '-':
    case '.':
    case 'n':
    case 'N':
    case 'y':
    case 'Y':
    case 't':
    case 'T':
    case 'f':
    case 'F':
    case 'o':
    case 'O':
      return true;
    default:
      return isDigit(c);
  }
}

}  // namespace

ScalarKind resolvePlainScalar(std::string_view plain, std::string& converted) {
  if (plain.empty()) {
    converted.clear();
    return ScalarKind::Null;
  }
  if (!mayResolve(plain[0])) return ScalarKind::String;
  if (isNull(plain)) {
    converted.clear();
    return ScalarKind::Null;
  }
  if (const int b = boolValue(plain); b >= 0) {
    converted = b ? "Yes" : "No";
    return ScalarKind::Bool;
  }
  if (resolveInt(plain, converted)) return ScalarKind::Int;
  if (resolveFloat(plain, converted, false)) return ScalarKind::Float;
  return ScalarKind::String;
}

// On failure converted keeps its old text, except for Null, which clears it before testing.
bool resolveAs(ScalarKind kind, std::string_view text, std::string& converted) {
  switch (kind) {
    case ScalarKind::Null:
      converted.clear();
      return isNull(text);
    case ScalarKind::Bool: {
      const int b = boolValue(text);
      if (b < 0) return false;
      converted = b ? "Yes" : "No";
      return true;
    }
    case ScalarKind::Int:
      return resolveInt(text, converted);
    case ScalarKind::Float:
      return resolveFloat(text, converted, true);
    case ScalarKind::String:
      converted.assign(text);
      return true;
  }
  return false;
}

std::optional<std::string> decodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int bitCount = 0;
  size_t padding = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (isDigit(c)) {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else if (c == '=') {
      ++padding;
      continue;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      continue;
    } else {
      return std::nullopt;
    }
    if (padding) return std::nullopt;  // data after the padding
    // Each character adds six bits, and a byte leaves once eight are waiting: S (18) and G (6)
    // make 1158, whose top eight of twelve bits are 72, the letter H. Bits already written stay in
    // the register, but the shift and masks ignore them.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      out += static_cast<char>((bits >> bitCount) & 0xFF);
    }
  }
  // Leftover bits must be zero padding of a complete final group.
  if (bitCount >= 6 || (bits & ((1u << bitCount) - 1)) != 0 || padding > 2) return std::nullopt;
  // Padding may be left out, but if present it must complete the group: four leftover bits need
  // two signs, two need one, and none allow no sign.
  if (padding && padding != static_cast<size_t>(bitCount / 2)) return std::nullopt;
  return out;
}

}  // namespace zavrin::text
