/*
 * Checks the plural rules against tables of CLDR data and against expectations written out here.
 * The usual path is a language tag and kind through pluralRulesFor to a PluralRules, a count
 * through pluralOperandsOf to its operands, then the category, sample or whole-count query on
 * both. Three data files supply the samples, the tag lookups and the operand texts; small helpers
 * turn their words into enum values. The two sweeps over the sample file gather problems in a list
 * and report them together, so one bad locale does not hide the next. The tests share only
 * constant data and may run in any order.
 */
#include "model/plural_categories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/tsv.h"

namespace zavrin::model {
namespace {

using test_support::readTsv;
using test_support::TsvRow;

// Ends in a slash because the tests append bare file names to it.
const std::string kCldrData = std::string(ZAVRIN_TEST_DATA) + "/cldr/";

// Matches the lower-case words exactly. The empty result matters to the locale lookup test, which
// uses it to skip rows that are not about plurals.
std::optional<PluralKind> kindNamed(std::string_view name) {
  if (name == "cardinal") return PluralKind::Cardinal;
  if (name == "ordinal") return PluralKind::Ordinal;
  return std::nullopt;
}

// Inverts pluralCategoryName by trying each value, so there is no second list of names to keep in
// step. This needs the enum values to run from 0 to kPluralCategoryCount - 1 without gaps.
std::optional<PluralCategory> categoryNamed(std::string_view name) {
  for (int c = 0; c < kPluralCategoryCount; ++c) {
    if (pluralCategoryName(static_cast<PluralCategory>(c)) == name) {
      return static_cast<PluralCategory>(c);
    }
  }
  return std::nullopt;
}

// True for plain digits only: "100" passes, while "1.0", "1c6", "-1" and the empty text do not. It
// guards std::stoll, which would stop at the "." or "c" and silently return 1 for "1c6".
bool isInteger(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Every @integer and @decimal sample CLDR gives, for every locale, kind and category.
TEST(PluralCategories, EveryCldrSampleFallsInItsCategory) {
  std::vector<TsvRow> rows = readTsv(kCldrData + "plural-samples.txt");
  // Without this a missing file would give no rows, and the loop below would pass having checked
  // nothing.
  ASSERT_GT(rows.size(), 1000u) << "plural-samples.txt missing or short";
  std::vector<std::string> wrong;
  for (const TsvRow& row : rows) {
    ASSERT_EQ(row.fields.size(), 4u) << "line " << row.line;
    const std::string& locale = row.fields[1];
    const std::string& count = row.fields[3];
    std::optional<PluralKind> kind = kindNamed(row.fields[0]);
    std::optional<PluralCategory> expected = categoryNamed(row.fields[2]);
    ASSERT_TRUE(kind && expected) << "line " << row.line;
    std::optional<PluralRules> rules = pluralRulesFor(locale, *kind);
    std::optional<PluralOperands> operands = pluralOperandsOf(count);
    std::ostringstream problem;
    // The order of these branches matters: rules and operands are dereferenced only after the
    // branches before have ruled out their being empty. Comparing the locale catches a lookup that
    // fell back to a parent, whose rules might agree with the sample by chance.
    if (!rules || rules->locale() != locale) {
      problem << "no rules of their own";
    } else if (!operands) {
      problem << "not read as a decimal";
    } else if (PluralCategory got = rules->categoryOf(*operands); got != *expected) {
      problem << "got " << pluralCategoryName(got);
    } else if (!rules->has(*expected)) {
      problem << "category missing from has()";
    } else if (isInteger(count) &&
               rules->categoryOf(pluralOperandsOf(std::stoll(count))) != *expected) {
      // Whole samples go through both overloads of pluralOperandsOf, the one reading text and the
      // one taking an int64_t, and both must give the expected category.
      problem << "got " << pluralCategoryName(rules->categoryOf(pluralOperandsOf(std::stoll(count))))
              << " as an integer";
    }
    // An empty problem text means the sample passed. The cap keeps the failure message readable;
    // the rows after it are still read, and their field checks still apply.
    if (!problem.str().empty() && wrong.size() < 20) {
      wrong.push_back(row.fields[0] + " " + locale + " " + row.fields[2] + " " + count + ": " +
                      problem.str());
    }
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// Beyond CLDR's samples: negative counts by their absolute value, and the ends of int64.
TEST(PluralCategories, IntegerCountsAtTheEnds) {
  struct Case {
    const char* locale;
    int64_t count;
    PluralCategory category;
  };
  // The absolute value of kMin, 9223372036854775808, does not fit in int64_t, so it tests that the
  // negation is done in unsigned arithmetic.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // The comments give the last digits of the absolute value, which decide the category. Adding to
  // kMin shrinks that value: kMin + 97 ends in 808 - 97 = 711, and 11 as the last two digits is
  // many in Arabic. The count 10^18 can only be tested here, since the text overload refuses more
  // than 18 integer digits.
  const Case cases[] = {
      {"ru", -1, PluralCategory::One},
      {"ru", -22, PluralCategory::Few},
      {"ru", -111, PluralCategory::Many},
      {"ru", kMin, PluralCategory::Many},  // ...808
      {"ru", kMax, PluralCategory::Many},  // ...807
      {"ru", kMin + 7, PluralCategory::One},  // ...801
      {"pl", kMax - 5, PluralCategory::Few},  // ...802
      {"ar", kMax - 7, PluralCategory::Other},  // ...800
      {"ar", kMin + 97, PluralCategory::Many},  // ...711
      {"en", kMin, PluralCategory::Other},
      {"fr", 1'000'000'000'000'000'000, PluralCategory::Many},
      {"fr", -1'000'000, PluralCategory::Many},
      {"fr", -1, PluralCategory::One},
  };
  for (const Case& c : cases) {
    std::optional<PluralRules> rules = pluralRulesFor(c.locale, PluralKind::Cardinal);
    ASSERT_TRUE(rules) << c.locale;
    EXPECT_EQ(rules->categoryOf(pluralOperandsOf(c.count)), c.category)
        << c.locale << " " << c.count;
  }
}

// The columns are the tag, the kind and the name of the CLDR locale expected, in CLDR's own
// spelling, since locale() returns that and not the tag asked for.
TEST(PluralCategories, LanguageTagsFindTheirCldrLocale) {
  std::vector<TsvRow> rows = readTsv(kCldrData + "locale-lookups.tsv");
  ASSERT_FALSE(rows.empty());
  for (const TsvRow& row : rows) {
    ASSERT_EQ(row.fields.size(), 3u) << "line " << row.line;
    std::optional<PluralKind> kind = kindNamed(row.fields[1]);
    if (!kind) continue;  // date names: the Go runtime's
    std::optional<PluralRules> rules = pluralRulesFor(row.fields[0], *kind);
    const std::string& expected = row.fields[2];
    // A "-" stands for a tag that must find no rules. The message may dereference rules because it
    // is evaluated only when the expectation fails, that is, when rules were found.
    if (expected == "-") {
      EXPECT_FALSE(rules) << row.fields[0] << " " << row.fields[1] << " found "
                          << rules->locale();
    } else {
      ASSERT_TRUE(rules) << row.fields[0] << " " << row.fields[1];
      EXPECT_EQ(rules->locale(), expected) << row.fields[0] << " " << row.fields[1];
    }
  }
}

// Writes the operands in the order i v w f t e, the format of the data file's second column.
// "1.50" gives "1 2 1 50 5 0": two visible fraction digits, one once the trailing zero is dropped,
// 50 and 5 as integers, no exponent. "1.1c6" gives "1100000 0 0 0 0 6", as the exponent uses up
// the fraction.
std::string operandsText(const PluralOperands& o) {
  std::ostringstream out;
  out << o.i << " " << o.v << " " << o.w << " " << o.f << " " << o.t << " " << o.e;
  return out.str();
}

TEST(PluralCategories, DecimalOperands) {
  std::vector<TsvRow> rows = readTsv(kCldrData + "plural-operands.tsv");
  ASSERT_FALSE(rows.empty());
  for (const TsvRow& row : rows) {
    ASSERT_EQ(row.fields.size(), 2u) << "line " << row.line;
    // The file writes the empty text as two quote characters, so that the field is visible.
    std::string text = row.fields[0] == "\"\"" ? "" : row.fields[0];
    std::optional<PluralOperands> operands = pluralOperandsOf(text);
    if (row.fields[1] == "invalid") {
      EXPECT_FALSE(operands) << "\"" << text << "\" read as " << operandsText(*operands);
    } else {
      ASSERT_TRUE(operands) << "\"" << text << "\"";
      EXPECT_EQ(operandsText(*operands), row.fields[1]) << "\"" << text << "\"";
    }
  }
}

TEST(PluralCategories, CategoriesAndSamplesOfALanguage) {
  struct Case {
    const char* tag;
    PluralKind kind;
    std::vector<std::pair<PluralCategory, std::string_view>> samples;  // every category it has
  };
  using enum PluralCategory;
  // Integers: the first two samples and the first of at least 100; a category only decimals
  // reach: decimals with a fraction (ru, be other), never "0.0" or "10.0".
  const Case cases[] = {
      {"en-US", PluralKind::Cardinal, {{One, "1"}, {Other, "0, 2, 100"}}},
      {"en-US", PluralKind::Ordinal,
       {{One, "1, 21, 101"}, {Two, "2, 22, 102"}, {Few, "3, 23, 103"}, {Other, "0, 4, 100"}}},
      {"ru",
       PluralKind::Cardinal,
       {{One, "1, 21, 101"}, {Few, "2, 3, 102"}, {Many, "0, 5, 100"}, {Other, "0.1, 1.5"}}},
      {"be",
       PluralKind::Cardinal,
       {{One, "1, 21, 101"}, {Few, "2, 3, 102"}, {Many, "0, 5, 100"}, {Other, "0.1, 1.7"}}},
      {"ar",
       PluralKind::Cardinal,
       {{Zero, "0"}, {One, "1"}, {Two, "2"}, {Few, "3, 4, 103"}, {Many, "11, 12, 111"},
        {Other, "100, 101"}}},
      {"cy",
       PluralKind::Ordinal,
       {{Zero, "0, 7"}, {One, "1"}, {Two, "2"}, {Few, "3, 4"}, {Many, "5, 6"},
        {Other, "10, 11, 100"}}},
      // many: "1000000, 1c6" are one value, the compact form left out.
      {"fr-CA", PluralKind::Cardinal, {{One, "0, 1"}, {Many, "1000000"}, {Other, "2, 3, 100"}}},
      {"ja", PluralKind::Cardinal, {{Other, "0, 1, 100"}}},
  };
  for (const Case& c : cases) {
    std::optional<PluralRules> rules = pluralRulesFor(c.tag, c.kind);
    ASSERT_TRUE(rules) << c.tag;
    // Walks all six categories and not just those in the case. One the case leaves out keeps has
    // false and expected empty, so an extra category in the rules fails too.
    for (int k = 0; k < kPluralCategoryCount; ++k) {
      auto category = static_cast<PluralCategory>(k);
      std::string_view expected;
      bool has = false;
      for (const auto& [cat, samples] : c.samples) {
        if (cat == category) {
          expected = samples;
          has = true;
        }
      }
      EXPECT_EQ(rules->has(category), has) << c.tag << " " << pluralCategoryName(category);
      EXPECT_EQ(rules->samplesOf(category), expected)
          << c.tag << " " << pluralCategoryName(category);
    }
  }
}

// Both ends are included: range(80, 89) has ten counts. It is empty when from is above to; to must
// be below the largest uint64_t, because the loop ends only once n passes it.
std::vector<uint64_t> range(uint64_t from, uint64_t to) {
  std::vector<uint64_t> out;
  for (uint64_t n = from; n <= to; ++n) out.push_back(n);
  return out;
}

TEST(PluralCategories, AllWholeCountsOfACategory) {
  struct Case {
    const char* tag;
    PluralKind kind;
    PluralCategory category;
    std::vector<uint64_t> integers;
  };
  using enum PluralCategory;
  // The long lists are built up in ascending order, as the comparison below is by position: 91
  // counts for tzm and 2 + 10 + 100 = 112 for lij.
  std::vector<uint64_t> tzmOne = {0, 1};
  for (uint64_t n : range(11, 99)) tzmOne.push_back(n);
  std::vector<uint64_t> lijMany = {8, 11};
  for (uint64_t n : range(80, 89)) lijMany.push_back(n);
  for (uint64_t n : range(800, 899)) lijMany.push_back(n);
  const Case cases[] = {
      {"en", PluralKind::Cardinal, One, {1}},
      {"fr", PluralKind::Cardinal, One, {0, 1}},
      {"ar", PluralKind::Cardinal, Zero, {0}},
      {"ar", PluralKind::Cardinal, Two, {2}},
      {"cs", PluralKind::Cardinal, Few, {2, 3, 4}},
      {"cy", PluralKind::Ordinal, Zero, {0, 7, 8, 9}},
      // CLDR's samples stop short: "0, 1, 11~24" and "8, 11, 80~89, 800~803".
      {"tzm", PluralKind::Cardinal, One, tzmOne},
      {"lij", PluralKind::Ordinal, Many, lijMany},
      // Infinitely many, or none (ru other holds only fractions).
      {"ru", PluralKind::Cardinal, One, {}},
      {"ru", PluralKind::Cardinal, Other, {}},
      {"ja", PluralKind::Cardinal, Other, {}},
      {"fr", PluralKind::Cardinal, Many, {}},
      {"en", PluralKind::Cardinal, Few, {}},
  };
  for (const Case& c : cases) {
    std::optional<PluralRules> rules = pluralRulesFor(c.tag, c.kind);
    ASSERT_TRUE(rules) << c.tag;
    std::span<const uint64_t> got = rules->allIntegersOf(c.category);
    // Copied into a vector because std::span has no operator==.
    EXPECT_EQ(std::vector<uint64_t>(got.begin(), got.end()), c.integers)
        << c.tag << " " << pluralCategoryName(c.category);
  }
}

// Where a category lists its whole counts, those and no others in [0, kWholeCountsChecked]
// fall in it, for every locale and kind. A category that lists none but has a count there
// must have one from kFiniteBelow on: every finite set in CLDR lies below it, so a set the
// data misses shows as counts all below.
TEST(PluralCategories, ListedWholeCountsAreAllTheCategoryHas) {
  constexpr uint64_t kWholeCountsChecked = 1'000'000;
  constexpr uint64_t kFiniteBelow = 1000;
  // The file has many rows for a locale; the set reduces them to one entry per kind and locale, so
  // the long count loop runs once for each.
  std::set<std::pair<std::string, std::string>> locales;  // kind, locale
  for (const TsvRow& row : readTsv(kCldrData + "plural-samples.txt")) {
    if (row.fields.size() == 4) locales.emplace(row.fields[0], row.fields[1]);
  }
  ASSERT_GT(locales.size(), 300u);
  std::vector<std::string> wrong;
  for (const auto& [kindName, locale] : locales) {
    std::optional<PluralRules> rules = pluralRulesFor(locale, *kindNamed(kindName));
    ASSERT_TRUE(rules) << kindName << " " << locale;
    std::array<std::span<const uint64_t>, kPluralCategoryCount> lists;
    std::vector<size_t> listing;  // the categories with a list
    // A cursor into each list, which saves searching it for every count. For fr one, listing 0 and
    // 1, it moves on at n = 0 and n = 1, then stands at the end, so no later count is taken as
    // listed. This works only on ascending lists without repeats.
    std::array<size_t, kPluralCategoryCount> next{};  // the next listed count not yet seen
    std::array<uint64_t, kPluralCategoryCount> largestUnlisted{};
    std::array<bool, kPluralCategoryCount> unlistedSeen{};
    for (size_t k = 0; k < lists.size(); ++k) {
      lists[k] = rules->allIntegersOf(static_cast<PluralCategory>(k));
      if (!lists[k].empty()) listing.push_back(k);
      // is_sorted accepts equal neighbours, so adjacent_find is needed to catch repeats.
      if (!std::is_sorted(lists[k].begin(), lists[k].end()) ||
          std::adjacent_find(lists[k].begin(), lists[k].end()) != lists[k].end()) {
        wrong.push_back(kindName + " " + locale + ": not ascending");
      }
    }
    // The upper end is included so that 1000000, the first whole count of fr many, is reached.
    for (uint64_t n = 0; n <= kWholeCountsChecked; ++n) {
      auto category =
          static_cast<size_t>(rules->categoryOf(pluralOperandsOf(static_cast<int64_t>(n))));
      for (size_t k : listing) {
        bool listed = next[k] < lists[k].size() && lists[k][next[k]] == n;
        if (listed) ++next[k];
        // Fails in both directions: a listed count that falls in another category, and a count of
        // this category that its list lacks.
        if (listed != (k == category)) {
          wrong.push_back(kindName + " " + locale + " " +
                          std::string(pluralCategoryName(static_cast<PluralCategory>(k))) + ": " +
                          std::to_string(n) + (listed ? " listed" : " not listed"));
        }
      }
      // Counts come in ascending order, so the last one stored is the largest seen.
      if (lists[category].empty()) {
        unlistedSeen[category] = true;
        largestUnlisted[category] = n;
      }
      if (wrong.size() > 20) break;
    }
    for (size_t k = 0; k < lists.size(); ++k) {
      // unlistedSeen tells a category that no whole count reached, such as ru other, from one
      // whose largest count is 0; only the second is an error.
      if (unlistedSeen[k] && largestUnlisted[k] < kFiniteBelow) {
        wrong.push_back(kindName + " " + locale + " " +
                        std::string(pluralCategoryName(static_cast<PluralCategory>(k))) +
                        ": finitely many, none listed");
      }
    }
    if (wrong.size() > 20) break;
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace zavrin::model
