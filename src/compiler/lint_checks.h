// The single checks of the lint pass (lint.h), each on one key, text or list of rules, for
// lint.cpp's walk over the file. Internal to the compiler room.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/messages.h"
#include "model/language.h"
#include "model/plural_categories.h"

namespace zavrin::text {
class TextDocument;
struct TextEntry;
}  // namespace zavrin::text

namespace zavrin::compiler::lint {

// Where the findings of one key or value go: their list, the names that start each message
// (joined by "." and followed by ": ", as "Main.Welcome: "; none when there are none),
// and the namespace and ID the messages concern. The prefix is written only for a finding.
struct Findings {
  MessageList& out;
  std::array<std::string_view, 3> names{};
  size_t count = 0;  // of `names` in use
  std::string_view namespaceName;
  std::string_view id;

  explicit Findings(MessageList& list, std::array<std::string_view, 3> shownNames = {},
                    size_t namesInUse = 0, std::string_view ns = {}, std::string_view ofId = {})
      : out(list), names(shownNames), count(namesInUse), namespaceName(ns), id(ofId) {}

  void add(std::string text, text::DiagnosticCode code, const char* where) const;
  // The same findings under one more name (a member of a value).
  Findings under(std::string_view name) const;
};

// YAML only (lint_yaml.cpp). A key that a plain scalar wrote as a boolean, a null or a
// number whose text changes ("On", "~", "010"), and the same for a value's text; a value
// whose unquoted text a " #" cut short. `document` holds the bytes the tree points into.
void checkPlainKey(const text::TextDocument& document, const text::TextEntry& entry,
                   const Findings& findings);
void checkPlainValue(const text::TextDocument& document, std::string_view value,
                     const Findings& findings);

// A variant's text (lint_text.cpp).
// The names of its variable uses, as the value compiler finds them, in order.
void variableUses(std::string_view text, std::vector<std::string_view>& names);
// Pieces that look like a variable use or an embedded translation but are none, each at
// its place when `exact` (the text is the file's bytes as written) and at the text's
// start otherwise.
void checkMalformedUses(std::string_view text, bool exact, const Findings& findings);

// The categories of each kind that a count with decimals may fall in, bit 1 << category
// (compiler/category_counts.h); all of them where the language's rules are not known.
struct FractionCategories {
  uint8_t cardinal = 0x3F;
  uint8_t ordinal = 0x3F;
  bool mayHold(model::PluralKind kind, model::PluralCategory category) const;
};

// A value's plural rules in order (lint_rules.cpp): for each, the index of an earlier rule
// that always holds where it does, kCoveredTogether when only the earlier rules together
// do, or kChosen; for whole counts and counts with decimals, and for category rules in any
// language whose categories take counts with decimals as `fractions` says. The first rule
// that holds for every count ("^", "other", "ordinal-other") is chosen whatever precedes it:
// it is the text asked for without a count.
inline constexpr int kChosen = -1;
inline constexpr int kCoveredTogether = -2;
std::vector<int> unreachableRules(std::span<const model::pluralRule> rules,
                                  const FractionCategories& fractions = {});

// Settings names (lint_names.cpp): the names the language file's Settings may hold, and
// the one nearest to a name that is none of them, when one is near enough to be meant.
std::span<const std::string_view> settingNames();
std::optional<std::string_view> nearestSettingName(std::string_view name);
// Characters changed, added, removed, or two neighbours swapped; ASCII letter case ignored.
size_t editDistance(std::string_view a, std::string_view b);

}  // namespace zavrin::compiler::lint
