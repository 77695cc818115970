#include "compiler/category_checks.h"

#include <algorithm>

#include "compiler/plural_rule.h"
#include "text/quoted_text.h"

namespace zavrin::compiler {

using model::cldrVersion;
using model::kPluralCategoryCount;
using model::PluralCategory;
using model::PluralKind;
using model::PluralRules;
using model::pluralRulesFor;
using text::DiagnosticCode;
using text::quotedName;

namespace {

constexpr PluralKind kKinds[] = {PluralKind::Cardinal, PluralKind::Ordinal};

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

void warn(MessageList& warnings, std::string text, DiagnosticCode code, const char* where) {
  warnings.push_back(Message{std::move(text), code, where, {}, {}});
}

}  // namespace

PluralLanguage pluralLanguageOf(std::string_view identifier, std::string_view tag) {
  return PluralLanguage{std::string(identifier), pluralRulesFor(tag, PluralKind::Cardinal),
                        pluralRulesFor(tag, PluralKind::Ordinal)};
}

void UnjudgedCategories::add(const CategoryKey& key) {
  const auto kind = categoryKindOf(key.rule);
  if (!kind || categoryOf(key.rule) == PluralCategory::Other) return;
  if (keys_ == 0) first_ = key.where;
  keys_ |= static_cast<uint16_t>(1u << bitOf(*kind, categoryOf(key.rule)));
}

void UnjudgedCategories::merge(const UnjudgedCategories& later) {
  if (keys_ == 0) first_ = later.first_;
  keys_ |= later.keys_;
}

std::optional<Message> UnjudgedCategories::warning(const PluralLanguage& language) const {
  if (keys_ == 0) return std::nullopt;
  bool kindUsed[2] = {false, false};
  std::string keys;
  for (const PluralKind kind : kKinds) {
    for (int c = 0; c < kPluralCategoryCount; ++c) {
      const auto category = static_cast<PluralCategory>(c);
      if ((keys_ & (1u << bitOf(kind, category))) == 0) continue;
      kindUsed[static_cast<int>(kind)] = true;
      if (!keys.empty()) keys += ", ";
      keys += quotedName(categoryKey(kind, category));
    }
  }
  const bool both = kindUsed[0] && kindUsed[1];
  const std::string rules = both ? "plural or ordinal" : kindUsed[0] ? "plural" : "ordinal";
  const std::string takes = both        ? "“other” or “ordinal-other”"
                            : kindUsed[0] ? "“other”"
                                          : "“ordinal-other”";
  return Message{"CLDR " + std::string(cldrVersion()) + " has no " + rules + " rules for " +
                     language.name + ": every count takes " + takes + ", and the variants " +
                     keys + " are never chosen; use comparison keys such as “=1” for them",
                 DiagnosticCode::NoPluralRules,
                 first_,
                 {},
                 {}};
}

void checkCategoryKeys(std::span<const CategoryKey> keys, bool catchAll,
                       const PluralLanguage& language, MessageList& warnings,
                       UnjudgedCategories& unjudged) {
  // Keys of both kinds are an error of the value compiler's: no variant is then missing.
  const bool mixed = std::any_of(keys.begin(), keys.end(), [&](const CategoryKey& key) {
    return categoryKindOf(key.rule) != categoryKindOf(keys.front().rule);
  });
  for (const PluralKind kind : kKinds) {
    const std::optional<PluralRules>& rules = language.rules(kind);
    bool written[kPluralCategoryCount] = {};
    bool used = false;
    for (const CategoryKey& key : keys) {
      if (categoryKindOf(key.rule) != kind) continue;
      used = true;
      const PluralCategory category = categoryOf(key.rule);
      written[static_cast<int>(category)] = true;
      if (!rules) {
        unjudged.add(key);
      } else if (!rules->has(category)) {
        const std::string list = categoryList(kind, *rules);
        warn(warnings,
             kind == PluralKind::Cardinal
                 ? quotedName(categoryKey(kind, category)) + " is not a plural category of " +
                       language.name + " (its categories: " + list + ")"
                 : quotedName(categoryKey(kind, category)) + " is not an ordinal category of " +
                       language.name + " (its ordinal categories: " + list + ")",
             DiagnosticCode::UnknownCategory, key.where);
      }
    }
    // No catch-all: then "other" is among the missing, which every language has.
    if (!used || !rules || mixed || catchAll || written[static_cast<int>(PluralCategory::Other)])
      continue;
    std::string missing;
    for (int c = 0; c < kPluralCategoryCount; ++c) {
      const auto category = static_cast<PluralCategory>(c);
      if (written[c] || !rules->has(category)) continue;
      if (!missing.empty()) missing += ", ";
      missing += quotedName(categoryKey(kind, category));
      if (const std::string_view samples = rules->samplesOf(category); !samples.empty())
        missing += " (" + std::string(samples) + ")";
    }
    warn(warnings,
         "No variant for " + missing + " of " + language.name + ": add one for each (an " +
             quotedName(categoryKey(kind, PluralCategory::Other)) +
             " or “^” variant takes every count left)",
         DiagnosticCode::MissingCategory, nullptr);
  }
}

}  // namespace zavrin::compiler
