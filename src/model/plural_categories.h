// CLDR's plural categories: which category a count falls in for a language, which
// categories a language has, and sample counts of each. The rules are generated from
// CLDR's data (plural_categories_data.inc, written by scripts/gen-cldr.mjs).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zavrin::model {

// In CLDR's order; the value is the number stored in a category rule's i0.
enum class PluralCategory : uint8_t { Zero = 0, One, Two, Few, Many, Other };
inline constexpr int kPluralCategoryCount = 6;

// "zero", "one", "two", "few", "many", "other".
std::string_view pluralCategoryName(PluralCategory category);

enum class PluralKind : uint8_t { Cardinal, Ordinal };

// A count's operands as CLDR defines them: i the integer digits, v the number of visible
// fraction digits and w without trailing zeros, f and t those digits as an integer (with and
// without trailing zeros), e the exponent of compact notation ("1.2c3"). n, the absolute
// value, is i when f is 0 and has a fraction otherwise.
struct PluralOperands {
  uint64_t i = 0;
  uint32_t v = 0;
  uint32_t w = 0;
  uint64_t f = 0;
  uint64_t t = 0;
  uint32_t e = 0;
};

// The operands of an integer count, negative counts by their absolute value.
PluralOperands pluralOperandsOf(int64_t count);

// The operands of a decimal written as CLDR writes its samples: an optional "-", digits,
// an optional "." and fraction digits, an optional "c" or "e" and an exponent ("-1.50",
// "1.1c6": i 1100000 and e 6). Empty for any other text, and beyond 18 integer digits
// (leading zeros aside) or 18 fraction digits once the exponent has moved the point, or
// for an exponent above 18.
std::optional<PluralOperands> pluralOperandsOf(std::string_view decimal);

// One language's rules of one kind, as CLDR gives them for a locale.
class PluralRules {
 public:
  // The category of a count.
  PluralCategory categoryOf(const PluralOperands& operands) const;
  // Whether the language has `category` (every language has Other).
  bool has(PluralCategory category) const;
  // Up to three sample counts of `category` for messages ("1, 21, 101"); empty when the
  // language does not have it.
  std::string_view samplesOf(PluralCategory category) const;
  // The CLDR locale whose rules these are ("de" for de-AT).
  std::string_view locale() const;
  // Every whole count of `category` when there are finitely many, ascending (fr one: 0, 1;
  // en one: 1; ar zero: 0); empty when there are infinitely many or none. A fraction may
  // still fall in the category (en "1.0" is other, fr "1.5" one).
  std::span<const uint64_t> allIntegersOf(PluralCategory category) const;

  explicit PluralRules(uint16_t entry) : entry_(entry) {}

 private:
  uint16_t entry_;  // index of the locale's entry in the generated table (gives its rule set)
};

// The rules for a language tag, following CLDR's parent locales (de-AT to de, pt-AO to
// pt-PT, zh-Hant-TW to zh; a parent that is the root goes on to the language alone);
// case-insensitive, "_" read as "-", extensions and private use ignored. A tag without a
// script whose region CLDR writes in another script than the language is read with that
// script (zh-TW as zh-Hant-TW, sr-ME as sr-Latn-ME). Empty when CLDR has no rules of that
// kind for the tag or any of its parents.
std::optional<PluralRules> pluralRulesFor(std::string_view languageTag, PluralKind kind);

// The CLDR release the rules come from, e.g. "48.2.0".
std::string_view cldrVersion();

}  // namespace zavrin::model
