#include "model/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zavrin::model {
namespace {

// The variables of an ID are its record of the variable dictionary file, count first, and
// read back in order by iteration and by index; one more than a byte can count is refused.
TEST(IdVariables, HoldTheFileRecordAndRefuseWhatItCannotCount) {
  IdVariables vars;
  EXPECT_TRUE(vars.empty());
  EXPECT_EQ(vars.record(), "");
  EXPECT_EQ(vars.begin(), vars.end());
  ASSERT_TRUE(vars.push_back("Count", 2));
  ASSERT_TRUE(vars.push_back(translationIDVar{"", 7}));
  ASSERT_TRUE(vars.push_back("Größe", 6));
  EXPECT_EQ(vars.record(), std::string("\x03\x05\x02"
                                       "Count\x00\x07\x07\x06Gr\xC3\xB6\xC3\x9F"
                                       "e",
                                       19));
  EXPECT_EQ(vars.size(), 3u);
  EXPECT_EQ(vars[1], (VariableView{"", 7}));
  EXPECT_EQ(vars.back(), (translationIDVar{"Größe", 6}));
  std::vector<VariableView> seen(vars.begin(), vars.end());
  EXPECT_EQ(seen, (std::vector<VariableView>{{"Count", 2}, {"", 7}, {"Größe", 6}}));
  EXPECT_EQ(IdVariables::fromRecord(vars.record()), vars);
  EXPECT_EQ(vars, (IdVariables{{"Count", 2}, {"", 7}, {"Größe", 6}}));
  EXPECT_EQ(IdVariables::fromRecord(std::string(1, '\0')), IdVariables{});

  EXPECT_FALSE(vars.push_back(std::string(256, 'n'), 1));
  EXPECT_TRUE(vars.push_back(std::string(255, 'n'), 1));
  while (vars.size() < 255) ASSERT_TRUE(vars.push_back("v", 1));
  EXPECT_FALSE(vars.push_back("w", 1));
  EXPECT_EQ(vars.size(), 255u);
  EXPECT_EQ(vars.back(), (VariableView{"v", 1}));
  EXPECT_EQ(vars[3].name.size(), 255u);
  vars.clear();
  EXPECT_EQ(vars, IdVariables{});
}

}  // namespace
}  // namespace zavrin::model
