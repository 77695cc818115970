// The five regular expressions of the value compiler, each compiled on its first use (a
// function-local static, whose construction C++ makes thread-safe) and then shared read-only
// by every worker (RE2 objects are safe to match from many threads); nothing sets them up.
// The usual forms of variable uses, escapes and embedded references are matched by hand
// (quick* below), so most runs never build the large Unicode programs. Internal to the
// value compiler.
#pragma once

#include <re2/re2.h>

#include <string_view>

namespace zavrin::compiler {

struct TextPatterns {
  const RE2& variableName() const;  // a declared variable's name, whole
  const RE2& variableUse() const;   // {{.Name|flags!specifier}}: 1 name, 2 flag text, 3 specifier
  const RE2& flagText() const;      // 1 minus, 2 zero, 3 width, 4 precision (readFlagText)
  const RE2& escape() const;        // a backslash escape
  const RE2& embedded() const;      // {{*ID}} or {{*Namespace.ID}}: 1 and 2 the names
};

// The patterns (thread-safe).
const TextPatterns& textPatterns();

// The groups of one variable use; `match` is the whole text that the use pattern matched.
// Asking RE2 for the groups costs microseconds (the Unicode classes make a large program),
// so they are read from the bounds of the match, which fix them; a match holding a line
// feed, where the lazy groups are harder to place, is handed back to RE2.
struct VariableUseGroups {
  std::string_view name;
  std::string_view flags;  // empty when absent
  std::string_view specifier;
  bool hasSpecifier = false;
};
VariableUseGroups variableUseGroups(std::string_view match);

// Matching without RE2: where a match anchored at `at` (the position of its marker) ends,
// or that there is none, decided by hand where that is certain (the bytes up to the first
// "}}" are ASCII without a line feed, which is how variable uses and references are
// written); Unsure hands the decision back to RE2.
enum class QuickResult : uint8_t { Match, NoMatch, Unsure };
struct QuickMatch {
  QuickResult result;
  size_t end = 0;  // one past the match, for Match
};
QuickMatch quickVariableUse(std::string_view text, size_t at);
QuickMatch quickEmbedded(std::string_view text, size_t at);
QuickMatch quickEscape(std::string_view text, size_t at);  // never Unsure

// Whether `name` is a valid variable name ([\pL\pN_]+), by hand when it is ASCII.
bool isVariableName(std::string_view name);

// The groups of a use's flag text, read by hand as the flag pattern reads it (whole text):
// an optional "-", an optional "0", up to eight width digits, optionally "." and one to
// eight precision digits, white space between any two and at both ends. Each optional
// part is greedy and what follows it can never take its bytes, so the first reading that
// fits is the only one and the pattern captures the same groups. False when it does not fit.
struct FlagGroups {
  bool minus = false;
  bool zero = false;
  std::string_view width;      // empty when absent
  std::string_view precision;  // empty when absent
};
bool readFlagText(std::string_view flags, FlagGroups& groups);

// The one or two names of an embedded reference; `match` as above.
struct EmbeddedGroups {
  std::string_view first;
  std::string_view second;
  bool hasSecond = false;
};
EmbeddedGroups embeddedGroups(std::string_view match);

}  // namespace zavrin::compiler
