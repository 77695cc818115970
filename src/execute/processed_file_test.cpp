/*
 * Checks the flag-name table and the exact text of rendered flag tables. A helper builds lists
 * from pairs of identifier and flags, and the expected lines are written out in full, so a change
 * in width, column choice or row order shows up as a failure.
 */
#include "execute/processed_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zavrin::execute {
namespace {

using ::testing::ElementsAre;

// Uses the identifier both as map key and as the record's own name, since the key decides the row
// order while the record's name is what gets printed. A repeated identifier would keep the last
// flags.
ProcessedFileList makeList(std::initializer_list<std::pair<std::string, ProcessedFileFlag>> rows) {
  ProcessedFileList list;
  for (const auto& [identifier, flags] : rows) {
    auto file = std::make_shared<ProcessedFile>();
    file->LangIdentifier = identifier;
    file->Flags = flags;
    list[identifier] = file;
  }
  return list;
}

TEST(FlagNamesTest, AscendingSingleBitsWithFourByteShortNames) {
  // Doubles after each entry, so 13 entries must run from 1 to 4096 with no gap or swap.
  ProcessedFileFlag expected = 1;
  for (const auto& entry : ProcessedFileFlagNames) {
    EXPECT_EQ(entry.Flag, expected) << entry.Name;
    expected <<= 1;
  }
  EXPECT_EQ(ProcessedFileFlagNames[0].Name, "UNUSED");
  EXPECT_EQ(std::string(ProcessedFileFlagNames[0].ShortName.data(), 4), "    ");
  EXPECT_EQ(ProcessedFileFlagNames[8].Name, "Load_Compiled");
  EXPECT_EQ(std::string(ProcessedFileFlagNames[8].ShortName.data(), 4), "LoCo");
  EXPECT_EQ(ProcessedFileFlagNames[12].Name, "OutputSuccess_GoDictionaries");
}

TEST(CreateFlagTableTest, RendersOnlyPresentFlagsInIdentifierOrder) {
  // Given out of order on purpose: the map sorts the rows to de, en-US, fr. The values 1, 4, 128
  // and 512 occur in no row, which leaves nine of the thirteen columns.
  auto list = makeList({
      {"en-US", 2 | 8 | 64 | 1024 | 2048 | 4096},
      {"fr", 2 | 256},
      {"de", 16 | 32},
  });
  EXPECT_THAT(
      CreateFlagTable(list),
      ElementsAre("|     |Su|De|Lo|Lo|Lo|Lo|Ou|Ou|Ou|", "|     |LD|fa|NA|NF|YA|Co|CL|CD|GD|",
                  "|de   |  |  |* |* |  |  |  |  |  |", "|en-US|* |* |  |  |* |  |* |* |* |",
                  "|fr   |* |  |  |  |  |* |  |  |  |"));
}

TEST(CreateFlagTableTest, EdgeCases) {
  struct Case {
    const char* what;
    ProcessedFileList list;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one-character identifiers keep a name field two wide",
       makeList({{"a", Load_JSON}, {"b", 0}}),
       {"|  |Lo|", "|  |JS|", "|a |* |", "|b |  |"}},
      {"the error column has a blank second header",
       makeList({{"fr", Error_DuringProcessing | Load_NotFound}}),
       {"|  |Lo|Er|", "|  |NF|  |", "|fr|* |* |"}},
      {"only Load_NotAttempted gives a single column",
       makeList({{"fr", Load_NotAttempted}, {"de", Load_NotAttempted}}),
       {"|  |Lo|", "|  |NA|", "|de|* |", "|fr|* |"}},
      {"no flags at all gives no columns", makeList({{"xyz", 0}}), {"|   |", "|   |", "|xyz|"}},
      {"an empty list gives only the headers", makeList({}), {"|  |", "|  |"}},
      {"the UNUSED column has a blank header",
       makeList({{"it", UNUSED}}),
       {"|  |  |", "|  |  |", "|it|* |"}},
      {"an identifier from a file (a fallback named in it) has its control characters "
       "escaped, and the name field is as wide as the escaped name",
       makeList({{"de\x1b[2J", Load_NotFound}, {"fr", Load_JSON}}),
       {"|         |Lo|Lo|", "|         |NF|JS|", "|de\\x1b[2J|* |  |", "|fr       |  |* |"}},
  };
  // The index-free loop reports a failing case by its description and still runs the others.
  for (const auto& c : cases) {
    EXPECT_EQ(CreateFlagTable(c.list), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace zavrin::execute
