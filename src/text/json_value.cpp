/*
 * Parses a JSON text by recursive descent into a tree of values, and writes texts back as JSON
 * string literals. A single parser object carries the read position and the error text; its
 * methods return false once an error is set, and callers pass that straight up, so the first error
 * is the one reported. Values are filled in place inside their parent, and numbers stay as source
 * text, so no range or precision is lost. The depth is handed down through the recursion and
 * checked at each opening bracket.
 */
#include "text/json_value.h"

#include <cstdint>

#include "text/hex_digit.h"
#include "text/utf8.h"

namespace zavrin::text {

JsonValue::JsonValue() = default;

namespace {

// U+FFFD in UTF-8, put in place of a lone surrogate escape or a byte that begins no valid
// sequence.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Each value method starts with pos_ on the value's first character and on success leaves it just
// past the last one. After a failure the output may be half filled, and document() drops it.
class Parser {
 public:
  explicit Parser(std::string_view doc) : doc_(doc) {}

  Result<JsonValue> document() {
    JsonValue value;
    skipSpace();
    if (!parseValue(value, 0)) return Result<JsonValue>::failure(error_);
    skipSpace();
    if (pos_ < doc_.size()) {
      fail("invalid character " + describe(doc_[pos_]) + " after the top-level value");
      return Result<JsonValue>::failure(error_);
    }
    return Result<JsonValue>::success(std::move(value));
  }

 private:
  // The offset counts bytes from 0 and is taken from pos_, so a caller that has already stepped
  // over the offending character must step back first. The result is false so that callers can
  // return the call directly.
  bool fail(std::string message) {
    error_ = message + " at offset " + std::to_string(pos_);
    return false;
  }
  bool failEnd() {
    error_ = "unexpected end of JSON input";
    return false;
  }
  // Shows one byte, not one character: the first byte of a two-byte letter may appear as '\xc3'.
  static std::string describe(char c) {
    if (c == '\'') return "'\\''";
    if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) >= 0x7F) {
      std::string out = "'\\x";
      appendHex(out, static_cast<uint8_t>(c), 2);
      return out + "'";
    }
    return std::string("'") + c + "'";
  }
  void skipSpace() {
    while (pos_ < doc_.size() &&
           (doc_[pos_] == ' ' || doc_[pos_] == '\t' || doc_[pos_] == '\n' || doc_[pos_] == '\r')) {
      ++pos_;
    }
  }
  // Starts again at the first letter, which parseValue has only looked at. What follows the word
  // is left to the caller: truex fails at the x as a character after the top-level value.
  bool literal(std::string_view word) {
    for (char c : word) {
      if (pos_ >= doc_.size()) return failEnd();
      if (doc_[pos_] != c) return fail("invalid character " + describe(doc_[pos_]) + " in literal");
      ++pos_;
    }
    return true;
  }

  // The depth is the number of arrays and objects already open around this value; it is 0 at the
  // top.
  bool parseValue(JsonValue& out, size_t depth) {
    if (pos_ >= doc_.size()) return failEnd();
    char c = doc_[pos_];
    switch (c) {
      case '{':
        return parseObject(out, depth + 1);
      case '[':
        return parseArray(out, depth + 1);
      case '"':
        out.kind = JsonValue::Kind::String;
        return parseString(out.text);
      case 't':
        out.kind = JsonValue::Kind::Bool;
        out.boolean = true;
        return literal("true");
      case 'f':
        // The flag is not set here, so out must be a fresh value whose boolean is still false; all
        // callers pass one.
        out.kind = JsonValue::Kind::Bool;
        return literal("false");
      case 'n':
        out.kind = JsonValue::Kind::Null;
        return literal("null");
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(out);
        return fail("invalid character " + describe(c) + " looking for the beginning of a value");
    }
  }

  // Requires at least one digit, which is what rejects a lone minus, 1. and 1e.
  bool digits() {
    size_t start = pos_;
    while (pos_ < doc_.size() && doc_[pos_] >= '0' && doc_[pos_] <= '9') ++pos_;
    if (pos_ > start) return true;
    if (pos_ >= doc_.size()) return failEnd();
    return fail("invalid character " + describe(doc_[pos_]) + " in numeric literal");
  }

  bool parseNumber(JsonValue& out) {
    size_t start = pos_;
    if (doc_[pos_] == '-') ++pos_;
    // A leading zero is the whole integer part. In [01] the number ends after 0, and parseArray
    // then refuses the 1.
    if (pos_ < doc_.size() && doc_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (pos_ < doc_.size() && doc_[pos_] == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (pos_ < doc_.size() && (doc_[pos_] == 'e' || doc_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < doc_.size() && (doc_[pos_] == '+' || doc_[pos_] == '-')) ++pos_;
      if (!digits()) return false;
    }
    out.kind = JsonValue::Kind::Number;
    out.text = std::string(doc_.substr(start, pos_ - start));
    return true;
  }

  // Reads exactly four digits, building the value from the left: 00e9 gives 0, 0, 14 and then 233.
  bool hex4(uint32_t& v) {
    v = 0;
    for (int k = 0; k < 4; ++k) {
      if (pos_ >= doc_.size()) return failEnd();
      char c = doc_[pos_];
      const int d = hexDigitValue(c);
      if (d < 0) {
        return fail("invalid character " + describe(c) + " in \\u hexadecimal character escape");
      }
      v = v * 16 + static_cast<uint32_t>(d);
      ++pos_;
    }
    return true;
  }

  bool parseString(std::string& out) {
    ++pos_;  // opening quote
    while (true) {
      if (pos_ >= doc_.size()) return failEnd();
      char c = doc_[pos_];
      // Unsigned, because where char is signed the bytes from 0x80 up would be negative and be
      // taken for control characters below.
      uint8_t u = static_cast<uint8_t>(c);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (u < 0x20) return fail("invalid character " + describe(c) + " in string literal");
      if (c == '\\') {
        ++pos_;
        if (pos_ >= doc_.size()) return failEnd();
        char e = doc_[pos_++];
        switch (e) {
          case '"':
          case '\\':
          case '/':
            out += e;
            break;
          case 'b':
            out += '\b';
            break;
          case 'f':
            out += '\f';
            break;
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case 'u': {
            uint32_t cp;
            if (!hex4(cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF && doc_.substr(pos_, 2) == "\\u") {
              size_t save = pos_;
              pos_ += 2;
              uint32_t low;
              if (!hex4(low)) return false;
              if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
              } else {
                pos_ = save;  // the second escape stands on its own
              }
            }
            if (cp >= 0xD800 && cp <= 0xDFFF) {
              out += kReplacement;
            } else {
              appendUtf8(out, cp);
            }
            break;
          }
          default:
            // The escape letter was already consumed, so step back to make the offset point at it.
            --pos_;
            return fail("invalid character " + describe(e) + " in string escape code");
        }
        continue;
      }
      size_t n = utf8SequenceLength(doc_, pos_);
      // Only one byte is skipped, so reading resumes at the very next byte and a valid character
      // there is kept.
      if (n == 0) {
        out += kReplacement;
        ++pos_;
      } else {
        out.append(doc_.substr(pos_, n));
        pos_ += n;
      }
    }
  }

  // Called before the bracket is consumed, so the offset is that of the bracket that goes too
  // deep. With a limit of 200, the 201st is refused, which also bounds the recursion.
  bool checkDepth(size_t depth) {
    if (depth > kMaxJsonDepth) {
      return fail("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    return true;
  }

  bool parseArray(JsonValue& out, size_t depth) {
    if (!checkDepth(depth)) return false;
    out.kind = JsonValue::Kind::Array;
    ++pos_;
    skipSpace();
    // The empty array is handled here because the loop demands a value after each comma; that is
    // why [1,] fails in parseValue.
    if (pos_ < doc_.size() && doc_[pos_] == ']') {
      ++pos_;
      return true;
    }
    while (true) {
      out.items.emplace_back();
      skipSpace();
      if (!parseValue(out.items.back(), depth)) return false;
      skipSpace();
      if (pos_ >= doc_.size()) return failEnd();
      char c = doc_[pos_++];
      if (c == ']') return true;
      if (c != ',') {
        --pos_;
        return fail("invalid character " + describe(c) + " after array element");
      }
    }
  }

  bool parseObject(JsonValue& out, size_t depth) {
    if (!checkDepth(depth)) return false;
    out.kind = JsonValue::Kind::Object;
    ++pos_;
    skipSpace();
    if (pos_ < doc_.size() && doc_[pos_] == '}') {
      ++pos_;
      return true;
    }
    while (true) {
      skipSpace();
      if (pos_ >= doc_.size()) return failEnd();
      if (doc_[pos_] != '"') {
        return fail("invalid character " + describe(doc_[pos_]) +
                    " looking for the beginning of an object key string");
      }
      out.members.emplace_back();
      // The reference stays valid during the nested parse, which adds only to the member's own
      // value and not to this list.
      auto& member = out.members.back();
      if (!parseString(member.first)) return false;
      skipSpace();
      if (pos_ >= doc_.size()) return failEnd();
      if (doc_[pos_] != ':') {
        return fail("invalid character " + describe(doc_[pos_]) + " after object key");
      }
      ++pos_;
      skipSpace();
      if (!parseValue(member.second, depth)) return false;
      skipSpace();
      if (pos_ >= doc_.size()) return failEnd();
      char c = doc_[pos_++];
      if (c == '}') return true;
      if (c != ',') {
        --pos_;
        return fail("invalid character " + describe(c) + " after object key:value pair");
      }
    }
  }

  // Only a view: the text must outlive the parser, while the resulting values hold their own
  // copies.
  std::string_view doc_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::string_view jsonKindName(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return "boolean";
    case JsonValue::Kind::Number:
      return "number";
    case JsonValue::Kind::String:
      return "string";
    case JsonValue::Kind::Array:
      return "array";
    case JsonValue::Kind::Object:
      return "object";
  }
  // Reached only for a number outside the enumeration.
  return "value";
}

Result<JsonValue> parseJson(std::string_view document) {
  return Parser(document).document();
}

// Bytes from 0x80 up are handled as whole UTF-8 sequences, the rest one by one.
std::string quoteJson(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (c >= 0x80) {
      uint32_t cp = 0;
      size_t n = utf8SequenceLength(text, i, &cp);
      if (n == 0) {
        // An invalid byte is written as an escape, so the output does not carry it on.
        out += "\\ufffd";
        ++i;
      } else if (cp == 0x2028 || cp == 0x2029) {
        out += cp == 0x2028 ? "\\u2028" : "\\u2029";
        i += n;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == '<' || c == '>' || c == '&') {
          out += "\\u00";
          appendHex(out, c, 2);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace zavrin::text
