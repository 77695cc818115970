// Compiles the text of one plural variant into the compiled text encoding, in three passes:
// variable uses become variable records, escapes are resolved, embedded references become
// embedded-translation records. Internal to the value compiler (translation_values.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "compiler/messages.h"
#include "model/language.h"

namespace zavrin::compiler {

// One entry of a value's declaration table.
struct DeclaredVariable {
  std::string_view name;
  uint8_t index = 0;  // 0 is PluralCount
  model::variableType type = 0;
};

struct RuleTextContext {
  const std::vector<DeclaredVariable>& declarations;
  std::string_view namespaceName;
  const model::languageDict& dict;
  const model::namespace_* ownNamespace;  // dict's namespace of that name; null: looked up
  uint64_t maxTextBytes;                  // a longer compiled text is an error and is stored empty
  // Mirrors the value's embedded IDs once that list is long, so that adding stays fast; empty
  // before the first text of a value.
  std::unordered_set<model::TransIndex>& embeddedSeen;
};

// Appends the compiled text of variant number `ruleNumber` (1-based) to `out`. Errors are
// appended with their "Rule #n " prefix and their codes, placed at `text`; embedded TransIndex
// values are added to `embeddedTIDs` once, looking only at the value's own, from `embeddedBegin`
// on.
void compileRuleText(std::string_view text, int ruleNumber, const RuleTextContext& context,
                     std::string& out, MessageList& errors,
                     std::vector<model::TransIndex>& embeddedTIDs, size_t embeddedBegin);

}  // namespace zavrin::compiler
