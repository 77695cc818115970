// The five regular expressions of the value compiler, compiled once per process and then
// shared read-only by every worker (RE2 objects are safe to match from many threads).
// Internal to the value compiler; initTextProcessing() makes sure they exist.
#pragma once

#include <re2/re2.h>

namespace zavrin::translate {

struct TextPatterns {
  RE2 variableName;  // a declared variable's name, whole
  RE2 variableUse;   // {{.Name|flags!specifier}}: 1 name, 2 flag text, 3 specifier
  RE2 flagText;      // 1 minus, 2 zero, 3 width, 4 precision
  RE2 escape;        // a backslash escape
  RE2 embedded;      // {{*ID}} or {{*Namespace.ID}}: 1 and 2 the names

  TextPatterns();
};

// The patterns; built on first use (thread-safe), normally by initTextProcessing().
const TextPatterns& textPatterns();

}  // namespace zavrin::translate
