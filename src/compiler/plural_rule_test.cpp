/*
 * Checks createPluralRule with a table of accepted keys and their two bytes, a sweep over the
 * spans a range can have, and a table of rejected keys with their exact messages. The tables
 * include the limits, such as 255 against 256 and span 63 against 64, and the key is streamed into
 * each check to name the failing row.
 */
#include "compiler/plural_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace zavrin::compiler {

using model::pluralRule;

namespace {

struct AcceptedKey {
  std::string key;
  uint8_t op;
  uint8_t i0;
};

TEST(CreatePluralRule, AcceptedKeysGiveTheirTwoBytes) {
  // Spans 31 and 32 lie on both sides of the point where the low bit takes over: ~0-31 is 6 + 8 *
  // 31 = 254, while ~0-32 is 7.
  const AcceptedKey cases[] = {
      {"^", 0, 0},
      {"^   ", 0, 0},
      {"=0", 1, 0},
      {"= 1 ", 1, 1},
      {"=255", 1, 255},
      {"<5", 2, 5},
      {"<=5", 3, 5},
      {"< =5", 3, 5},
      {"<= 5", 3, 5},
      {">10", 4, 10},
      {">=10", 5, 10},
      {"> = 7 ", 5, 7},
      {"~2-4", 0x16, 2},
      {"~ 10 - 42 ", 7, 10},
      {"~0-63", 255, 0},
      {"~5-5", 6, 5},
      {"~0-31", 6 + 8 * 31, 0},
      {"~0-32", 7, 0},
      {"~250-300", 151, 250},
      {"=007", 1, 7},
  };
  for (const auto& c : cases) {
    auto result = createPluralRule(c.key);
    ASSERT_TRUE(result.ok()) << c.key << ": " << *result.error;
    EXPECT_EQ(result.value, (pluralRule{c.op, c.i0})) << c.key;
  }
}

TEST(CreatePluralRule, RangeSpanCanBeRecoveredFromTheOperator) {
  for (unsigned span = 0; span <= 63; ++span) {
    std::string key = "~3-" + std::to_string(3 + span);
    auto result = createPluralRule(key);
    ASSERT_TRUE(result.ok()) << key;
    unsigned op = result.value.op;
    EXPECT_TRUE((op & 7) == 6 || (op & 7) == 7) << key;
    // Undoes the packing: for span 50 the operator is 151, and 151 >> 3 = 18 plus 32 for the set
    // low bit is 50.
    EXPECT_EQ((op >> 3) + 32 * (op & 1), span) << key;
    EXPECT_EQ(result.value.i0, 3) << key;
  }
}

struct RejectedKey {
  std::string key;
  std::string message;
};

TEST(CreatePluralRule, RejectedKeysGiveTheirMessageAndAZeroRule) {
  const std::string start = "Must start with one of: ^ = < > ~";
  const std::string afterAny = "^ operator cannot have anything after it";
  const std::string number = "Operator must be followed by a number between 0 and 255";
  const std::string afterNumber = "Nothing can follow the number";
  const std::string dash = "~ operator must have a dash following the first number";
  const std::string second =
      "The second number of the ~ operator must be followed by a number between 0-63 plus the "
      "first number";
  const std::string afterSecond = "Nothing can follow the second number";
  // The first part that fails decides the message, so ~-3 lacks a number, not a dash. ~5-69 is one
  // over the span limit, and a tab does not count as a space.
  const RejectedKey cases[] = {
      {"#1", start},
      {"", start},
      {"1", start},
      {"^0", afterAny},
      {"^ x", afterAny},
      {"^\t", afterAny},
      {"=", number},
      {"=256", number},
      {"= ", number},
      {"<=", number},
      {">x", number},
      {"~-3", number},
      {"=1000", afterNumber},
      {"=1x", afterNumber},
      {"=1\t", afterNumber},
      {"<5 =", afterNumber},
      {"=\t1", number},
      {"~5", dash},
      {"~5 4", dash},
      {"~5=6", dash},
      {"~5-4", second},
      {"~5-69", second},
      {"~5-", second},
      {"~5-x", second},
      {"~5-6 7", afterSecond},
      {"~5-6x", afterSecond},
      {"~0-0000", afterSecond},
  };
  for (const auto& c : cases) {
    auto result = createPluralRule(c.key);
    // ASSERT rather than EXPECT, since the next line dereferences the error.
    ASSERT_FALSE(result.ok()) << c.key;
    EXPECT_EQ(*result.error, c.message) << c.key;
    EXPECT_EQ(result.value, pluralRule{}) << c.key;
  }
}

}  // namespace
}  // namespace zavrin::compiler
