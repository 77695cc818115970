/*
 * Judges the plural-category variants of a translation against CLDR's rules for its language,
 * cardinal and ordinal kinds apart, and words the warnings. checkCategoryKeys appends unknown and
 * missing categories to the caller's list straight away, while keys of a kind without rules go to
 * an UnjudgedCategories. That object holds a bit set and one place, so it can gather over many
 * translations, or be merged from several gatherers. Its warning() only reads this state, so it
 * belongs after the last add or merge.
 */
#include "compiler/category_checks.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "compiler/plural_rule.h"
#include "text/quoted_text.h"
#include "text/text_file.h"

namespace zavrin::compiler {

using model::cldrVersion;
using model::kPluralCategoryCount;
using model::PluralCategory;
using model::PluralKind;
using model::pluralRule;
using model::PluralRules;
using model::pluralRulesFor;
using text::DiagnosticCode;
using text::quotedName;

namespace {

// This order, cardinal before ordinal, is also the order of the warnings and of the keys named in
// them.
constexpr PluralKind kKinds[] = {PluralKind::Cardinal, PluralKind::Ordinal};

// Each kind has its own run of bits: “few” is 6 * 0 + 3 = 3 and “ordinal-few” 6 * 1 + 3 = 9. Both
// kinds need 12 bits, which fit the uint16_t of keys_.
int bitOf(PluralKind kind, PluralCategory category) {
  return kPluralCategoryCount * static_cast<int>(kind) + static_cast<int>(category);
}

// The categories `rules` has, as the keys of `kind` write them: "one, other".
std::string categoryList(PluralKind kind, const PluralRules& rules) {
  std::string list;
  for (int c = 0; c < kPluralCategoryCount; ++c) {
    const auto category = static_cast<PluralCategory>(c);
    if (!rules.has(category)) continue;
    if (!list.empty()) list += ", ";
    list += categoryKey(kind, category);
  }
  return list;
}

// Whether a category's whole counts, finitely many (`counts`, not empty), each of them
// positive and negative, are all taken by comparison keys.
bool wholeCountsCovered(std::span<const uint64_t> counts, std::span<const pluralRule> comparisons) {
  // Without this, all_of would be true for an empty list and the category would drop out of the
  // missing ones.
  if (counts.empty()) return false;
  const auto taken = [&](int64_t count) {
    return std::any_of(comparisons.begin(), comparisons.end(),
                       [&](pluralRule rule) { return comparisonHolds(rule, count); });
  };
  return std::all_of(counts.begin(), counts.end(), [&](uint64_t count) {
    // A count beyond int64_t cannot be put to a comparison, so it counts as not taken and the
    // category stays reported.
    if (count > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    const auto n = static_cast<int64_t>(count);
    // For the counts {1}, “=1” takes 1 but not -1, so the category is not covered; “<2” takes
    // both.
    return taken(n) && taken(-n);
  });
}

void warn(MessageList& warnings, std::string text, DiagnosticCode code, const char* where) {
  warnings.push_back(Message{std::move(text), code, where, {}, {}});
}

}  // namespace

// The rules are looked up by `tag`, while `identifier` only serves the messages. Either kind may
// come back empty without the other: “ars” has cardinal rules and no ordinal ones.
PluralLanguage pluralLanguageOf(std::string_view identifier, std::string_view tag) {
  return PluralLanguage{std::string(identifier), pluralRulesFor(tag, PluralKind::Cardinal),
                        pluralRulesFor(tag, PluralKind::Ordinal)};
}

void UnjudgedCategories::consider(const char* where, uint64_t offset) {
  // keys_ == 0 means that no place is held yet, so callers must call this before they set their
  // bits. The strict comparison keeps the earlier place on a tie, and an unknown offset,
  // UINT64_MAX, never displaces one.
  if (keys_ != 0 && !(document_ != nullptr && offset < firstOffset_)) return;
  first_ = where;
  firstOffset_ = offset;
}

void UnjudgedCategories::add(const CategoryKey& key) {
  const auto kind = categoryKindOf(key.rule);
  if (!kind || categoryOf(key.rule) == PluralCategory::Other) return;
  // An unknown position sorts after each known one.
  uint64_t offset = UINT64_MAX;
  if (document_ != nullptr && key.where != nullptr)
    offset = document_->sourceOffset(key.where).value_or(UINT64_MAX);
  consider(key.where, offset);
  keys_ |= static_cast<uint16_t>(1u << bitOf(*kind, categoryOf(key.rule)));
}

void UnjudgedCategories::merge(const UnjudgedCategories& other) {
  if (other.keys_ == 0) return;
  // Compared before the bits are joined, since consider reads keys_ to tell whether a place is
  // held.
  consider(other.first_, other.firstOffset_);
  keys_ |= other.keys_;
}

std::optional<Message> UnjudgedCategories::warning(const PluralLanguage& language) const {
  if (keys_ == 0) return std::nullopt;
  bool kindUsed[2] = {false, false};
  std::vector<std::string> keys;
  for (const PluralKind kind : kKinds) {
    // Keys are named in category order, not file order: “few”, “one”, “many” in the file give
    // “one”, “few” or “many”, though the message is placed at “few”.
    for (int c = 0; c < kPluralCategoryCount; ++c) {
      const auto category = static_cast<PluralCategory>(c);
      if ((keys_ & (1u << bitOf(kind, category))) == 0) continue;
      kindUsed[static_cast<int>(kind)] = true;
      keys.push_back(quotedName(categoryKey(kind, category)));
    }
  }
  // “one”, “few” or “ordinal-two”
  std::string list;
  // With three keys, the second follows “, ” and the third, being last, “ or ”.
  for (size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) list += k + 1 == keys.size() ? " or " : ", ";
    list += keys[k];
  }
  const bool both = kindUsed[0] && kindUsed[1];
  // keys_ is not 0 here, so at least one kind is used and the last branch means ordinal alone.
  const std::string rules = both ? "plural or ordinal" : kindUsed[0] ? "plural" : "ordinal";
  const std::string takes = both        ? "“other” or “ordinal-other”"
                            : kindUsed[0] ? "“other”"
                                          : "“ordinal-other”";
  return Message{"CLDR " + std::string(cldrVersion()) + " has no " + rules + " rules for " +
                     language.name + ": every count takes " + takes + ", and variants keyed " +
                     list + " are never chosen; use comparison keys such as “=1” for them",
                 DiagnosticCode::NoPluralRules,
                 first_,
                 {},
                 {}};
}

void checkCategoryKeys(std::span<const CategoryKey> keys, std::span<const pluralRule> comparisons,
                       const PluralLanguage& language, MessageList& warnings,
                       UnjudgedCategories& unjudged) {
  // Keys of both kinds are an error of the value compiler's: no variant is then missing.
  const bool mixed = std::any_of(keys.begin(), keys.end(), [&](const CategoryKey& key) {
    // any_of does not call this for an empty span, so front() is read only when there is a key.
    return categoryKindOf(key.rule) != categoryKindOf(keys.front().rule);
  });
  // A “^” variant silences only the missing categories; unknown ones are still reported.
  const bool catchAll = std::any_of(comparisons.begin(), comparisons.end(),
                                    [](pluralRule rule) { return rule.op == kOpAny; });
  for (const PluralKind kind : kKinds) {
    const std::optional<PluralRules>& rules = language.rules(kind);
    bool written[kPluralCategoryCount] = {};
    bool used = false;
    for (const CategoryKey& key : keys) {
      if (categoryKindOf(key.rule) != kind) continue;
      // Set for an unknown category too, so a translation with nothing but “few” in English is
      // still checked for missing ones.
      used = true;
      const PluralCategory category = categoryOf(key.rule);
      written[static_cast<int>(category)] = true;
      if (!rules) {
        // No warning per key here: the language gets a single one from the gathered set.
        unjudged.add(key);
      } else if (!rules->has(category)) {
        const std::string list = categoryList(kind, *rules);
        std::string text =
            kind == PluralKind::Cardinal
                ? quotedName(categoryKey(kind, category)) + " is not a plural category of " +
                      language.name + " (its categories: " + list + ")"
                : quotedName(categoryKey(kind, category)) + " is not an ordinal category of " +
                      language.name + " (its ordinal categories: " + list + ")";
        // zero, one and two are often meant for that one count.
        if (category <= PluralCategory::Two) {
          // The values of Zero, One and Two equal the counts they are named for, so “zero” yields
          // “=0”.
          const std::string n = std::to_string(static_cast<int>(category));
          text += "; for the count " + n + " write “=" + n + "”";
        }
        warn(warnings, std::move(text), DiagnosticCode::UnknownCategory, key.where);
      }
    }
    // No catch-all: then "other" is among the missing, which every language has.
    if (!used || mixed || catchAll || written[static_cast<int>(PluralCategory::Other)]) continue;
    const std::string other = quotedName(categoryKey(kind, PluralCategory::Other));
    std::string missing;
    if (!rules) {
      // Every count is "other" there, and no category key but it holds.
      missing = other + " (every count)";
    } else {
      // Arabic with “=0”, one, two and few: “zero” is skipped because “=0” takes its only whole
      // count, three are written, and “many” and “other” are left to report.
      for (int c = 0; c < kPluralCategoryCount; ++c) {
        const auto category = static_cast<PluralCategory>(c);
        if (written[c] || !rules->has(category) ||
            wholeCountsCovered(rules->allIntegersOf(category), comparisons))
          continue;
        if (!missing.empty()) missing += ", ";
        missing += quotedName(categoryKey(kind, category));
        if (const std::string_view samples = rules->samplesOf(category); !samples.empty())
          missing += " (" + std::string(samples) + ")";
      }
    }
    // Empty when comparisons take the whole counts of each category that has no variant.
    if (missing.empty()) continue;
    warn(warnings,
         "no variant for " + missing + " of " + language.name + ": add one for each (an " + other +
             " or “^” variant takes every count left)",
         DiagnosticCode::MissingCategory, nullptr);
  }
}

}  // namespace zavrin::compiler
