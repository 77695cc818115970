// Plural-rule keys: the comparisons "^", "=n", "<n", "<=n", ">n", ">=n", "~a-b" and the
// CLDR category keys "zero" ... "other", "ordinal-zero" ... "ordinal-other", and their
// two-byte stored form. Only parsed and stored here; choosing a variant is the consumer's job.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/language.h"
#include "model/plural_categories.h"
#include "text/error.h"

namespace zavrin::compiler {

// The operator of a stored rule is its low three bits: "^", "=", "<", "<=", ">", ">=", and
// a range, which keeps its span d (at most 63) in bit 0 (d >= 32) and bits 3 to 7 (d mod 32).
inline constexpr model::cmpOp kOpAny = 0;
inline constexpr model::cmpOp kOpEqual = 1;
inline constexpr model::cmpOp kOpLess = 2;
inline constexpr model::cmpOp kOpLessEqual = 3;
inline constexpr model::cmpOp kOpGreater = 4;
inline constexpr model::cmpOp kOpGreaterEqual = 5;
inline constexpr model::cmpOp kOpRange = 6;
// A CLDR category key ("one", "ordinal-few"): the low three bits are 0 and the rest 1 for
// a cardinal and 2 for an ordinal category, i0 the category (model::PluralCategory). No
// comparison key has these codes.
inline constexpr model::cmpOp kOpCardinal = 8;
inline constexpr model::cmpOp kOpOrdinal = 16;

// Of a range ("~a-b"): b - a.
inline unsigned rangeSpanOf(model::pluralRule rule) {
  return (rule.op >> 3) + 32u * (rule.op & 1u);
}

// The rule of a category key ("one", "ordinal-few"), written exactly so; empty for any
// other key.
std::optional<model::pluralRule> categoryRuleOf(std::string_view key);

// The kind of a category rule; empty for a comparison.
std::optional<model::PluralKind> categoryKindOf(model::pluralRule rule);
inline model::PluralCategory categoryOf(model::pluralRule rule) {
  return static_cast<model::PluralCategory>(rule.i0);
}

// The key that writes a category ("few", "ordinal-few").
std::string categoryKey(model::PluralKind kind, model::PluralCategory category);

// "^", "other" and "ordinal-other": the rules that hold for every count, and one of which
// is the text asked for without a count.
bool holdsForEveryCount(model::pluralRule rule);

// Whether a comparison rule holds for a whole count (negative ones too), as a reader
// chooses; false for a category rule, whose counts depend on the language.
bool comparisonHolds(model::pluralRule rule, int64_t count);

// Parses one key, a comparison or a category; on error the rule is zero and the error holds
// the message.
text::Result<model::pluralRule> createPluralRule(std::string_view key);

}  // namespace zavrin::compiler
