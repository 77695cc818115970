/*
 * Checks the names in the code table for uniqueness, spelling and lookup by code, and the search
 * for a place in a parse error against sample messages.
 */
#include "text/diagnostic.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zavrin::text {
namespace {

TEST(DiagnosticCodes, NamesAreDistinctLowerCaseWordsWithDashes) {
  std::set<std::string_view> seen;
  for (const DiagnosticCodeInfo& info : diagnosticCodes()) {
    // insert reports false for a name already in the set, so a repeated name fails here.
    EXPECT_TRUE(seen.insert(info.name).second) << info.name;
    EXPECT_EQ(codeName(info.code), info.name);
    EXPECT_FALSE(info.summary.empty()) << info.name;
    for (char c : info.name)
      EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-' || (c >= '0' && c <= '9')) << info.name;
  }
  // The loop compares the table only with itself; these literals pin two of the spellings that
  // tools match on.
  EXPECT_EQ(codeName(DiagnosticCode::Missing), "missing");
  EXPECT_EQ(codeName(DiagnosticCode::YamlSyntax), "yaml-syntax");
}

TEST(DiagnosticCodes, ParseErrorPlaceIsTheLastOneNamed) {
  struct Case {
    const char* message;
    uint32_t line;  // 0: none
    uint32_t column;
  };
  const Case cases[] = {
      {"Error parsing YAML File: while parsing a flow sequence at line 1, column 11: did not "
       "find expected ',' or ']' at line 3, column 1",
       3, 1},
      {"Error parsing JSON File: Invalid value at line 12, column 40", 12, 40},
      {"a second document starts at line 4, column 1; a translation file holds one document", 4, 1},
      {"File is not utf8 valid", 0, 0},
      {"at line x, column 3", 0, 0},
  };
  for (const Case& c : cases) {
    const auto at = lastLineColumn(c.message);
    EXPECT_EQ(at.value_or(LineColumn{}).line, c.line) << c.message;
    EXPECT_EQ(at.value_or(LineColumn{}).column, c.column) << c.message;
  }
}

}  // namespace
}  // namespace zavrin::text
