// Compiles the text of one plural variant into the compiled text encoding, in three passes:
// variable uses become variable records, escapes are resolved, embedded references become
// embedded-translation records. Internal to the value compiler (translation_values.cpp); the
// lint checks find variable uses as it does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "compiler/messages.h"
#include "compiler/text_patterns.h"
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

// The leftmost match of `pattern` in text[from, end), every match of which starts with
// `marker`: each occurrence of the marker is tried in order, decided by `quick` where it can
// and by RE2 anchored there otherwise (which spares the reverse scan RE2 runs to place the
// start of an unanchored match), until a bounded number of refusals hands the rest to one
// unanchored search. The result is what an unanchored search from `from` finds.
bool matchAtMarker(const re2::RE2& (TextPatterns::*pattern)() const,
                   QuickMatch (*quick)(std::string_view, size_t), std::string_view text,
                   size_t from, std::string_view marker, re2::StringPiece& match);

// Calls `use` with the whole text of each variable use of `text` ("{{.Name|flags!spec}}"),
// in order, as compiling the text finds them.
void forEachVariableUse(std::string_view text, const std::function<void(std::string_view)>& use);

}  // namespace zavrin::compiler
