/*
 * Holds the hand-written group readers to the regular expressions they stand in for. Each sample
 * is matched by the calling thread's own pattern, and the captures are compared with what the
 * reader finds in the same text. A change to a pattern or to a reader alone shows up here as a
 * mismatch.
 */
#include "translate/text_patterns.h"

#include <gtest/gtest.h>

#include <string>

namespace zavrin::translate {
namespace {

std::string_view view(const re2::StringPiece& piece) {
  return {piece.data(), piece.size()};
}

// The groups read from the bounds of a match must be the ones RE2 captures.
TEST(TextPatterns, VariableUseGroupsAgreeWithTheCapturesOfThePattern) {
  // Samples with a line feed take the reader's RE2 branch, the others its scan. In "{{.a|x!y!z}}"
  // the first "!" divides: flags "x", specifier "y!z".
  const std::string uses[] = {
      "{{.a}}",
      "{{. a }}",
      "{{.a|}}",
      "{{.a|x}}",
      "{{.a | - 0 8 . 2 }}",
      "{{.a!}}",
      "{{.a ! %Y }}",
      "{{.a|5!x}}",
      "{{.a|!x}}",
      "{{.a| !}}",
      "{{.a|x !y}}",
      "{{.a|x!y!z}}",
      "{{.a!x!y}}",
      "{{.a!x|y}}",
      "{{.a|x|y}}",
      "{{.a|x ! }}",
      "{{.a|  x  y  }}",
      "{{.Größe|\t-3\r}}",
      "{{.a|é!ü}}",
      "{{.a|x}}}",
      "{{.a\n|\nx\n!\ny\n}}",
      "{{.a|x\n!y}}",
      "{{.a|x!\ny}}",
      "{{.a!\n}}",
      "{{.a|x!y\n}}",
      "{{.a|!\n}}",
      "{{.a|\f!\f}}",
      "{{.a|\f}}",
      "{{.a| }}",
      "{{.a | \t }}",
      "{{.a_1|!!}}",
  };
  const RE2& re = textPatterns().variableUse;
  for (const std::string& use : uses) {
    re2::StringPiece m[4];
    // Anchored at both ends, because the readers expect exactly one whole match without
    // surrounding text.
    ASSERT_TRUE(re.Match(use, 0, use.size(), RE2::ANCHOR_BOTH, m, 4)) << use;
    VariableUseGroups g = variableUseGroups(use);
    EXPECT_EQ(g.name, view(m[1])) << use;
    EXPECT_EQ(g.flags, view(m[2])) << use;
    EXPECT_EQ(g.specifier, view(m[3])) << use;
    // A group that took no part has null data, which separates "{{.a}}" from "{{.a!}}", whose
    // specifier is present but empty.
    EXPECT_EQ(g.hasSpecifier, m[3].data() != nullptr) << use;
  }
}

TEST(TextPatterns, EmbeddedGroupsAgreeWithTheCapturesOfThePattern) {
  const std::string refs[] = {"{{*a}}",         "{{* a }}",       "{{*a.b}}", "{{* a . b }}",
                              "{{*a\n.\nb\n}}", "{{*Größe.x_1}}", "{{*a }}",  "{{*a.\tb}}"};
  const RE2& re = textPatterns().embedded;
  for (const std::string& ref : refs) {
    re2::StringPiece m[3];
    ASSERT_TRUE(re.Match(ref, 0, ref.size(), RE2::ANCHOR_BOTH, m, 3)) << ref;
    EmbeddedGroups g = embeddedGroups(ref);
    EXPECT_EQ(g.first, view(m[1])) << ref;
    EXPECT_EQ(g.second, view(m[2])) << ref;
    EXPECT_EQ(g.hasSecond, m[2].data() != nullptr) << ref;
  }
}

}  // namespace
}  // namespace zavrin::translate
