#include "model/plural_categories.h"

// Placeholder until the generated rules land: no language has rules.
namespace zavrin::model {

std::string_view pluralCategoryName(PluralCategory category) {
  static constexpr std::string_view kNames[] = {"zero", "one", "two", "few", "many", "other"};
  return kNames[static_cast<int>(category)];
}

PluralOperands pluralOperandsOf(int64_t count) {
  PluralOperands o;
  o.i = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  return o;
}

std::optional<PluralOperands> pluralOperandsOf(std::string_view) { return std::nullopt; }

PluralCategory PluralRules::categoryOf(const PluralOperands&) const {
  return PluralCategory::Other;
}
bool PluralRules::has(PluralCategory category) const { return category == PluralCategory::Other; }
std::string_view PluralRules::samplesOf(PluralCategory) const { return {}; }
std::string_view PluralRules::locale() const { return {}; }

std::optional<PluralRules> pluralRulesFor(std::string_view, PluralKind) { return std::nullopt; }

std::string_view cldrVersion() { return "48.2.0"; }

}  // namespace zavrin::model
