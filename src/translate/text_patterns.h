// The five regular expressions of the value compiler, compiled once per thread on first
// use, so that workers never contend for one RE2's DFA cache. Internal to the value
// compiler; initTextProcessing() checks that they compile.
#pragma once

#include <re2/re2.h>

#include <string_view>

namespace zavrin::translate {

struct TextPatterns {
  RE2 variableName;  // a declared variable's name, whole
  RE2 variableUse;   // {{.Name|flags!specifier}}: 1 name, 2 flag text, 3 specifier
  RE2 flagText;      // 1 minus, 2 zero, 3 width, 4 precision
  RE2 escape;        // a backslash escape
  RE2 embedded;      // {{*ID}} or {{*Namespace.ID}}: 1 and 2 the names

  TextPatterns();
};

// The calling thread's patterns; built on the thread's first use.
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

// The one or two names of an embedded reference; `match` as above.
struct EmbeddedGroups {
  std::string_view first;
  std::string_view second;
  bool hasSecond = false;
};
EmbeddedGroups embeddedGroups(std::string_view match);

}  // namespace zavrin::translate
