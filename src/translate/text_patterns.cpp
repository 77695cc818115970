#include "translate/text_patterns.h"

#include <cstdio>
#include <cstdlib>

#include "translate/translation_values.h"

namespace zavrin::translate {

namespace {

// The patterns are fixed; one that fails to compile is a fault of this program.
const RE2& checked(const RE2& re) {
  if (!re.ok()) {
    std::fprintf(stderr, "internal error: pattern %s: %s\n", re.pattern().c_str(),
                 re.error().c_str());
    std::abort();
  }
  return re;
}

}  // namespace

TextPatterns::TextPatterns()
    : variableName(R"(^[\pL\pN_]+$)"),
      variableUse(R"(\{\{\.\s*([\pL\pN_]+)\s*(?:\|\s*(.*?))?\s*(?:!\s*(.*?))?\s*}})"),
      flagText(R"(^(-?)\s*(0?)\s*(\d{0,8})\s*(?:\.\s*(\d{1,8}))?\s*$)"),
      escape(R"((?i)\\(?:[abfnrtv\\]|x[0-9a-f]{2}|u[0-9a-f]{2,6}))"),
      embedded(R"(\{\{\*\s*([\pL\pN_]+)\s*(?:\.\s*([\pL\pN_]+))?\s*}})") {
  checked(variableName);
  checked(variableUse);
  checked(flagText);
  checked(escape);
  checked(embedded);
}

const TextPatterns& textPatterns() {
  static const TextPatterns patterns;
  return patterns;
}

void initTextProcessing() {
  (void)textPatterns();
}

}  // namespace zavrin::translate
