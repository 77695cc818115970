#include "compiler/category_counts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/tsv.h"

namespace zavrin::compiler {
namespace {

using model::PluralCategory;
using model::PluralKind;
using model::pluralRulesFor;
using test_support::readTsv;
using test_support::TsvRow;

// CLDR lists @decimal samples for every cardinal category that counts with decimals fall in;
// those written with an exponent ("1.1c6") are no decimal count an application passes. Its
// ordinal rules have no decimal samples, yet the runtime applies them to any count: "21.0"
// is English "ordinal-one", as 21 is.
TEST(FractionCategories, AreTheCategoriesOfCldrsDecimalSamples) {
  const std::vector<TsvRow> rows =
      readTsv(std::string(ZAVRIN_TEST_DATA) + "/cldr/plural-samples.txt");
  ASSERT_GT(rows.size(), 1000u) << "plural-samples.txt missing or short";
  // Per locale: the categories of its plain decimal samples, bit 1 << category.
  std::map<std::string, uint8_t> expected;
  for (const TsvRow& row : rows) {
    ASSERT_EQ(row.fields.size(), 4u) << "line " << row.line;
    if (row.fields[0] != "cardinal") continue;
    uint8_t& bits = expected[row.fields[1]];
    const std::string& count = row.fields[3];
    if (count.find('.') == std::string::npos || count.find_first_of("ce") != std::string::npos)
      continue;
    for (int c = 0; c < model::kPluralCategoryCount; ++c)
      if (model::pluralCategoryName(static_cast<PluralCategory>(c)) == row.fields[2])
        bits |= static_cast<uint8_t>(1u << c);
  }
  std::vector<std::string> wrong;
  for (const auto& [locale, bits] : expected) {
    const auto rules = pluralRulesFor(locale, PluralKind::Cardinal);
    ASSERT_TRUE(rules) << locale;
    const uint8_t found = fractionCategories(*rules);
    if (found != bits)
      wrong.push_back(locale + ": " + std::to_string(found) + " for " + std::to_string(bits));
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  // The cases the checks meet most: English "one" is 1 alone, French "one" holds for 1.5,
  // Czech "many" only for counts with decimals.
  const auto bitsOf = [](const char* tag, PluralKind kind = PluralKind::Cardinal) {
    return fractionCategories(*pluralRulesFor(tag, kind));
  };
  EXPECT_EQ(bitsOf("en"), 1u << 5);
  EXPECT_EQ(bitsOf("fr"), (1u << 1) | (1u << 5));
  EXPECT_EQ(bitsOf("cs"), 1u << 4);
  // English ordinals: 1.0, 2.0 and 3.0 fall like 1, 2 and 3; 1.5 is "ordinal-other".
  EXPECT_EQ(bitsOf("en", PluralKind::Ordinal), (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5));
}

}  // namespace
}  // namespace zavrin::compiler
