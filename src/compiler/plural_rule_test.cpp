/*
 * Checks the parser of plural-rule keys against fixed lists of accepted and refused keys, then
 * against a table of stored codes read from a data file. For each table row the meaning column is
 * evaluated by holds, a small interpreter that works from words and numbers and not from the
 * stored bytes, so it can contradict the code under test. The same rows are then fed to the lint's
 * reachability check, which must agree with that interpreter about which counts a rule covers.
 */
#include "compiler/plural_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/lint_checks.h"
#include "support/tsv.h"

namespace zavrin::compiler {

using model::PluralCategory;
using model::PluralKind;
using model::pluralRule;

namespace {

struct AcceptedKey {
  std::string key;
  uint8_t op;
  uint8_t i0;
};

// Covers optional spaces, leading zeros and the limits of each number. The range codes follow 6 +
// (1 if the span is 32 or more) + 8 * (span mod 32): "~2-4" has span 2, so 6 + 16 = 0x16, and "~
// 10 - 42 " has span 32, so 7.
TEST(CreatePluralRule, AcceptedKeysGiveTheirTwoBytes) {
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
    // The streamed text is evaluated just when the assertion fails, which is when there is an
    // error to dereference.
    ASSERT_TRUE(result.ok()) << c.key << ": " << *result.error;
    EXPECT_EQ(result.value, (pluralRule{c.op, c.i0})) << c.key;
  }
}

// Goes through all 64 spans, including the step from 31 to 32 where bit 0 takes over and the upper
// bits start again at 0. The span is decoded by hand here, so a mistake shared by the encoder and
// rangeSpanOf would still show.
TEST(CreatePluralRule, RangeSpanCanBeRecoveredFromTheOperator) {
  for (unsigned span = 0; span <= 63; ++span) {
    std::string key = "~3-" + std::to_string(3 + span);
    auto result = createPluralRule(key);
    ASSERT_TRUE(result.ok()) << key;
    unsigned op = result.value.op;
    EXPECT_TRUE((op & 7) == 6 || (op & 7) == 7) << key;
    EXPECT_EQ((op >> 3) + 32 * (op & 1), span) << key;
    EXPECT_EQ(result.value.i0, 3) << key;
  }
}

struct RejectedKey {
  std::string key;
  std::string message;
};

// The messages are spelled out again because the parser's constants sit in an unnamed namespace;
// changing a text there means changing it here too.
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
  // Several keys fix which check reports first: "=256" is a number out of range, while "=1000" is
  // read as 100 with a digit left over, and "~0-0000" likewise fails after its second number. Tabs
  // are refused because a space is the one character skipped.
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
    ASSERT_FALSE(result.ok()) << c.key;
    EXPECT_EQ(*result.error, c.message) << c.key;
    EXPECT_EQ(result.value, pluralRule{}) << c.key;
  }
}

// One row of the table of stored codes both test suites read.
struct CodeRow {
  std::string key;
  pluralRule rule;
  std::string meaning;  // "equal 5", "cardinal few", ...
  // The row's line in the data file, used in failure messages.
  int line = 0;
};

std::vector<CodeRow> codeTable() {
  std::vector<CodeRow> rows;
  for (const test_support::TsvRow& row :
       test_support::readTsv(std::string(ZAVRIN_TEST_DATA) + "/plural-rule-codes.tsv")) {
    EXPECT_EQ(row.fields.size(), 4u) << "line " << row.line;
    // The expectation above records the failure without stopping, so a malformed row is skipped
    // here before its fields are indexed.
    if (row.fields.size() != 4) continue;
    rows.push_back(CodeRow{row.fields[0],
                           pluralRule{static_cast<uint8_t>(std::stoi(row.fields[1])),
                                      static_cast<uint8_t>(std::stoi(row.fields[2]))},
                           row.fields[3], row.line});
  }
  return rows;
}

// What a row's meaning says of `count`: whether the rule holds, or nothing for a category
// other than "other", whose counts depend on the language.
std::optional<bool> holds(const std::string& meaning, long count) {
  std::istringstream in(meaning);
  std::string word;
  in >> word;
  if (word == "always") return true;
  if (word == "cardinal" || word == "ordinal") {
    std::string category;
    in >> category;
    // The explicit optional type is needed because true and std::nullopt have no common type for
    // the conditional.
    return category == "other" ? std::optional<bool>(true) : std::nullopt;
  }
  long a = 0;
  // b stays 0 for meanings with a single number; just "range" uses it.
  long b = 0;
  in >> a >> b;
  if (word == "equal") return count == a;
  if (word == "less") return count < a;
  if (word == "less-equal") return count <= a;
  if (word == "greater") return count > a;
  if (word == "greater-equal") return count >= a;
  if (word == "range") return count >= a && count <= b;
  ADD_FAILURE() << "unknown meaning " << meaning;
  return false;
}

TEST(PluralRuleCodes, EveryKeyOfTheTableParsesToItsCode) {
  const std::vector<CodeRow> rows = codeTable();
  // An empty table would let the loop below pass without checking anything.
  ASSERT_FALSE(rows.empty());
  // Marks which category keys the table lists, indexed by kind and then category, so the kinds
  // must be numbered 0 and 1.
  bool categories[2][model::kPluralCategoryCount] = {};
  for (const CodeRow& row : rows) {
    auto parsed = createPluralRule(row.key);
    ASSERT_TRUE(parsed.ok()) << row.key << ": " << *parsed.error;
    EXPECT_EQ(parsed.value, row.rule) << "line " << row.line << ": " << row.key;
    // The helpers that read a code agree with the meaning.
    const bool category = row.meaning.starts_with("cardinal") || row.meaning.starts_with("ordinal");
    EXPECT_EQ(categoryKindOf(row.rule).has_value(), category) << row.key;
    // No comparison holds for both -7 and 1000, since the highest count a range reaches is 255 +
    // 63 = 318; two probes are therefore enough to recognise "always". An empty answer compares
    // unequal to true.
    EXPECT_EQ(holdsForEveryCount(row.rule), holds(row.meaning, -7) == true &&
                                                holds(row.meaning, 1000) == true)
        << row.key;
    if (category) {
      const PluralKind kind = *categoryKindOf(row.rule);
      EXPECT_EQ(kind == PluralKind::Ordinal, row.meaning.starts_with("ordinal")) << row.key;
      EXPECT_EQ(categoryKey(kind, categoryOf(row.rule)), row.key);
      categories[static_cast<int>(kind)][row.rule.i0] = true;
    } else if ((row.rule.op & 7) >= kOpRange) {
      long a = 0;
      long b = 0;
      // Drops the word "range" and the space after it, leaving the two numbers.
      std::istringstream(row.meaning.substr(6)) >> a >> b;
      EXPECT_EQ(static_cast<long>(rangeSpanOf(row.rule)), b - a) << row.key;
    }
  }
  for (const auto& kind : categories)
    for (bool listed : kind) EXPECT_TRUE(listed) << "every category key has a row";
}

// The lint's never-chosen check reads every code as the table means it: "=n" after a rule is
// never chosen exactly when the rule holds for n in every language.
TEST(PluralRuleCodes, TheLintReadsEveryCodeAsTheTableMeansIt) {
  for (const CodeRow& row : codeTable()) {
    // These are all the numbers i0 can store, so every possible "=n" is probed.
    for (long n = 0; n <= 255; ++n) {
      const pluralRule probe{kOpEqual, static_cast<uint8_t>(n)};
      const std::vector<pluralRule> rules{row.rule, probe};
      const bool covered = lint::unreachableRules(rules)[1] != lint::kChosen;
      // For a category other than "other" holds gives no value, which is not equal to true, so the
      // probe must remain choosable after it.
      EXPECT_EQ(covered, holds(row.meaning, n) == true) << row.key << " then =" << n;
    }
    // A rule after it that holds for counts above 255 and below 0.
    for (const pluralRule probe : {pluralRule{kOpGreater, 255}, pluralRule{kOpLess, 0}}) {
      // One far count stands for the whole probe: "~250-300" holds for 256 but not for 100000, so
      // it must not hide ">255", whereas ">10" holds for 100000 and does.
      const long count = probe.op == kOpGreater ? 100000 : -100000;
      const std::vector<pluralRule> rules{row.rule, probe};
      EXPECT_EQ(lint::unreachableRules(rules)[1] != lint::kChosen, holds(row.meaning, count) == true)
          << row.key << " then op " << int(probe.op);
    }
  }
}

}  // namespace
}  // namespace zavrin::compiler
