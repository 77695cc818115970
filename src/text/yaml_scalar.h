// The YAML 1.1 reading of one scalar: which kind a plain (unquoted, untagged) scalar
// resolves to and the text that kind gives (booleans "Yes"/"No", integers in decimal,
// floats with up to 15 significant digits, null as the empty string).
// Call resolvePlainScalar for plain scalars without a tag, resolveAs for a scalar whose
// explicit tag names a kind (!!null, !!bool, !!int, !!float), decodeBase64 for !!binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavrin::text {

enum class ScalarKind : uint8_t { Null, String, Bool, Int, Float };

// Null and String count as strings (null reads as the empty string).
inline bool countsAsString(ScalarKind kind) {
  return kind == ScalarKind::Null || kind == ScalarKind::String;
}

// Resolves a plain scalar. For String the text is `plain` itself and `converted` is left
// alone; for every other kind `converted` receives the text. Integers with a leading zero
// are octal (0755 reads as 493); sexagesimal numbers (1:30) and integers beyond 64 bits stay
// strings as written.
ScalarKind resolvePlainScalar(std::string_view plain, std::string& converted);

// Reads `text` as the kind that an explicit standard tag names ("null", "bool", "int",
// "float"); the text goes to `converted`. False when the text is not of that kind.
bool resolveAs(ScalarKind kind, std::string_view text, std::string& converted);

// Decodes the base64 text of a !!binary scalar (white space ignored); nullopt when the
// text is not valid base64.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace zavrin::text
