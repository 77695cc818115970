/*
 * Checks that reading a variable file into a dictionary and writing it again gives the same bytes,
 * and that bad input ends in the expected errors. The tests start from a small dictionary that has
 * IDs but no variables, and feed the reader from memory. The writer's output is collected in a
 * string for comparison. The failure cases also look at hasVarsLoaded or at the sink, which must
 * stay unchanged.
 */
#include "format/variable_file.h"

#include <gtest/gtest.h>

namespace zavrin::format {

using model::languageDict;
using model::MemorySource;
using model::namespace_;
using model::StringSink;
using model::translationIDNameAndVars;
using text::messageOf;

namespace {

// The dictionary Main {A, Bc} as read from its dictionary file (no variables yet).
languageDict mainDict() {
  // idsInOrder stays empty here, because the reader builds it from `ids`.
  languageDict d;
  namespace_ ns;
  ns.name = "Main";
  ns.ids = {{"A", 0}, {"Bc", 1}};
  d.namespacesInOrder = {"Main"};
  d.namespaces["Main"] = ns;
  return d;
}

// 12 bytes: the magic, 0 variables for A, 1 for Bc, then length 5, type 2 and the name. The length
// is given because a zero byte would end the string, and the literal is split because the C of
// Count would be read as part of the hex escape.
const std::string kExample(
    "VTR\x00\x01\x05\x02"
    "Count",
    12);

TEST(VariableFile, ReadsTheExampleAndWritesItBack) {
  languageDict d = mainDict();
  MemorySource src(kExample);
  ASSERT_FALSE(fromCompiledVarFile(d, src));
  EXPECT_TRUE(d.hasVarsLoaded);
  const auto& order = d.namespaces.at("Main").idsInOrder;
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], (translationIDNameAndVars{"A", {}}));
  EXPECT_EQ(order[1], (translationIDNameAndVars{"Bc", {{"Count", 2}}}));

  StringSink out;
  ASSERT_FALSE(toCompiledVarFile(d, out));
  EXPECT_EQ(out.bytes(), kExample);

  // Extra bytes after the last variable are ignored.
  languageDict again = mainDict();
  std::string longer = kExample + "more";
  MemorySource src2(longer);
  EXPECT_FALSE(fromCompiledVarFile(again, src2));
}

TEST(VariableFile, IdsWithoutVariablesGiveOneZeroByteEach) {
  languageDict d = mainDict();
  d.namespaces["Main"].idsInOrder = {{"A", {}}, {"Bc", {}}};
  d.hasVarsLoaded = true;
  StringSink out;
  ASSERT_FALSE(toCompiledVarFile(d, out));
  EXPECT_EQ(out.bytes(), std::string("VTR\0\0", 5));
}

TEST(VariableFile, ReaderAndWriterMessages) {
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {"VT", "Could not read header"},
      {"VTX\x00\x00", "Header invalid"},
      {std::string("VTR\x00", 4), "File ended early"},
      {std::string("VTR\x00\x01\x05\x02"
                   "Cou",
                   10),
       "File ended early"},
      {std::string("VTR\x00\x01\x05", 6), "File ended early"},
  };
  // The inputs stop in the magic, before the count of Bc, inside a name and between length and
  // type.
  for (const Case& c : cases) {
    languageDict d = mainDict();
    MemorySource src(c.file);
    EXPECT_EQ(messageOf(fromCompiledVarFile(d, src)), c.message) << c.file;
    EXPECT_FALSE(d.hasVarsLoaded);
  }

  languageDict noVars = mainDict();
  StringSink out;
  EXPECT_EQ(toCompiledVarFile(noVars, out),
            "Can only write variable dictionary if the given dictionary has the variables");
  EXPECT_TRUE(out.bytes().empty());
}

TEST(VariableFile, IndexOutsideTheNamespaceIsAnErrorNotACrash) {
  languageDict d = mainDict();
  // Main has base 0 and 2 slots, so index 9 must be refused before a name is stored there.
  d.namespaces["Main"].ids["Bc"] = 9;
  MemorySource src(kExample);
  EXPECT_TRUE(fromCompiledVarFile(d, src).has_value());
}

}  // namespace
}  // namespace zavrin::format
