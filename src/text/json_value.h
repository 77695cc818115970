// A small strict JSON reader for the settings file: parses one document into a tree of
// values (object members kept in document order, duplicates included) and writes JSON
// strings the way the settings file holds them. Nesting is bounded by kMaxJsonDepth.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/error.h"

namespace zavrin::text {

// Deepest nesting of arrays and objects accepted; a settings file needs one level.
inline constexpr size_t kMaxJsonDepth = 200;

struct JsonMember;

struct JsonValue {
  // Declared here, defined where the type is complete: clang's library checks of
  // pair<string, JsonValue> would otherwise need the type while it is being defined.
  JsonValue();
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a string's decoded text, or a number's source text
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in document order, duplicates included
};

// One object member. A struct of its own: a std::pair of an incomplete JsonValue is not
// allowed inside JsonValue itself.
struct JsonMember {
  std::string first;  // the key
  JsonValue second;   // the value
};

// "null", "boolean", "number", "string", "array" or "object".
std::string_view jsonKindName(JsonValue::Kind kind);

// Parses a whole document: one value, optionally surrounded by white space. Invalid UTF-8
// inside strings becomes U+FFFD, as do escaped lone surrogates.
Result<JsonValue> parseJson(std::string_view document);

// A JSON string literal; "<", ">", "&", U+2028 and U+2029 are written as \u escapes too.
std::string quoteJson(std::string_view text);

}  // namespace zavrin::text
