#include "model/plural_categories.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/tsv.h"

namespace zavrin::model {
namespace {

using test_support::readTsv;
using test_support::TsvRow;

const std::string kCldrData = std::string(ZAVRIN_TEST_DATA) + "/cldr/";

std::optional<PluralKind> kindNamed(std::string_view name) {
  if (name == "cardinal") return PluralKind::Cardinal;
  if (name == "ordinal") return PluralKind::Ordinal;
  return std::nullopt;
}

std::optional<PluralCategory> categoryNamed(std::string_view name) {
  for (int c = 0; c < kPluralCategoryCount; ++c) {
    if (pluralCategoryName(static_cast<PluralCategory>(c)) == name) {
      return static_cast<PluralCategory>(c);
    }
  }
  return std::nullopt;
}

bool isInteger(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Every @integer and @decimal sample CLDR gives, for every locale, kind and category.
TEST(PluralCategories, EveryCldrSampleFallsInItsCategory) {
  std::vector<TsvRow> rows = readTsv(kCldrData + "plural-samples.txt");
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
      problem << "got " << pluralCategoryName(rules->categoryOf(pluralOperandsOf(std::stoll(count))))
              << " as an integer";
    }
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
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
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

TEST(PluralCategories, LanguageTagsFindTheirCldrLocale) {
  std::vector<TsvRow> rows = readTsv(kCldrData + "locale-lookups.tsv");
  ASSERT_FALSE(rows.empty());
  for (const TsvRow& row : rows) {
    ASSERT_EQ(row.fields.size(), 3u) << "line " << row.line;
    std::optional<PluralKind> kind = kindNamed(row.fields[1]);
    if (!kind) continue;  // date names: the Go runtime's
    std::optional<PluralRules> rules = pluralRulesFor(row.fields[0], *kind);
    const std::string& expected = row.fields[2];
    if (expected == "-") {
      EXPECT_FALSE(rules) << row.fields[0] << " " << row.fields[1] << " found "
                          << rules->locale();
    } else {
      ASSERT_TRUE(rules) << row.fields[0] << " " << row.fields[1];
      EXPECT_EQ(rules->locale(), expected) << row.fields[0] << " " << row.fields[1];
    }
  }
}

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
  const Case cases[] = {
      {"en-US", PluralKind::Cardinal, {{One, "1"}, {Other, "0, 10, 100"}}},
      {"en-US", PluralKind::Ordinal,
       {{One, "1, 21, 101"}, {Two, "2, 22, 102"}, {Few, "3, 23, 103"}, {Other, "0, 10, 100"}}},
      {"ru",
       PluralKind::Cardinal,
       {{One, "1, 21, 101"}, {Few, "2, 22, 102"}, {Many, "0, 10, 100"},
        {Other, "0.0, 10.0, 100.0"}}},
      {"ar",
       PluralKind::Cardinal,
       {{Zero, "0"}, {One, "1"}, {Two, "2"}, {Few, "3, 10, 103"}, {Many, "11, 111"},
        {Other, "100"}}},
      {"fr-CA", PluralKind::Cardinal, {{One, "0"}, {Many, "1000000"}, {Other, "2, 10, 100"}}},
      {"ja", PluralKind::Cardinal, {{Other, "0, 10, 100"}}},
  };
  for (const Case& c : cases) {
    std::optional<PluralRules> rules = pluralRulesFor(c.tag, c.kind);
    ASSERT_TRUE(rules) << c.tag;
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

}  // namespace
}  // namespace zavrin::model
