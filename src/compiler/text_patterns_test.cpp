/*
 * Holds the hand-written matchers and group readers to the answers of the RE2 patterns they stand
 * in for. The tests run tables of texts through both sides and take RE2's result as the expected
 * one, so a new case is usually just one more text. The group readers assume a whole match and
 * their tables hold only matching texts, while the matcher, search, flag and name tables mix in
 * texts that must be refused. Two expectations are written out by hand: whether a quick matcher
 * may decide alone, and the final list of uses found in order.
 */
#include "compiler/text_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/rule_text.h"

namespace zavrin::compiler {
namespace {

// A group that took no part in a match has null data and size zero, so it compares equal to an
// empty view here; presence has to be checked apart, through data().
std::string_view view(const re2::StringPiece& piece) {
  return {piece.data(), piece.size()};
}

// The groups read from the bounds of a match must be the ones RE2 captures.
TEST(TextPatterns, VariableUseGroupsAgreeWithTheCapturesOfThePattern) {
  // The first "!" ends the flags, so "{{.a|x!y!z}}" gives flags "x" and specifier "y!z", while in
  // "{{.a!x|y}}" the bar belongs to the specifier "x|y". In "{{.a|x}}}" the last two braces close
  // the use and the flags are "x}". Entries with a line feed take the reader's RE2 branch.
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
  const RE2& re = textPatterns().variableUse();
  for (const std::string& use : uses) {
    re2::StringPiece m[4];
    ASSERT_TRUE(re.Match(use, 0, use.size(), RE2::ANCHOR_BOTH, m, 4)) << use;
    VariableUseGroups g = variableUseGroups(use);
    EXPECT_EQ(g.name, view(m[1])) << use;
    EXPECT_EQ(g.flags, view(m[2])) << use;
    EXPECT_EQ(g.specifier, view(m[3])) << use;
    // "{{.a!}}" has a specifier that is present but empty, which the text alone cannot tell from
    // an absent one.
    EXPECT_EQ(g.hasSpecifier, m[3].data() != nullptr) << use;
  }
}

TEST(TextPatterns, EmbeddedGroupsAgreeWithTheCapturesOfThePattern) {
  // Unlike variable uses, references with line feeds are also read by hand, as white space around
  // the names.
  const std::string refs[] = {"{{*a}}",         "{{* a }}",       "{{*a.b}}", "{{* a . b }}",
                              "{{*a\n.\nb\n}}", "{{*Größe.x_1}}", "{{*a }}",  "{{*a.\tb}}"};
  const RE2& re = textPatterns().embedded();
  for (const std::string& ref : refs) {
    re2::StringPiece m[3];
    ASSERT_TRUE(re.Match(ref, 0, ref.size(), RE2::ANCHOR_BOTH, m, 3)) << ref;
    EmbeddedGroups g = embeddedGroups(ref);
    EXPECT_EQ(g.first, view(m[1])) << ref;
    EXPECT_EQ(g.second, view(m[2])) << ref;
    EXPECT_EQ(g.hasSecond, m[2].data() != nullptr) << ref;
  }
}

// The hand matchers must decide as RE2 does, anchored at the marker, wherever they decide.
TEST(TextPatterns, QuickMatchersAgreeWithThePatterns) {
  struct Case {
    const RE2& (TextPatterns::*pattern)() const;
    QuickMatch (*quick)(std::string_view, size_t);
    std::string text;
    bool decided;  // whether the hand matcher may decide without RE2
  };
  const auto use = &TextPatterns::variableUse;
  const auto emb = &TextPatterns::embedded;
  const auto esc = &TextPatterns::escape;
  // A lone brace does not close a use: "{{.a|}x}}" matches with flags "}x", but "{{.a}x}}" is
  // refused because a brace follows the name. Escapes stop at their digit limit: "\xABC" ends at
  // 4, and "\U0001F600AB" at 8 after six digits.
  const Case cases[] = {
      {use, quickVariableUse, "{{.a}} tail", true},
      {use, quickVariableUse, "{{. a_1 }}}}", true},
      {use, quickVariableUse, "{{.a|05}}", true},
      {use, quickVariableUse, "{{.a | x ! %Y }} {{.b}}", true},
      {use, quickVariableUse, "{{.a!%Y-%m}}", true},
      {use, quickVariableUse, "{{.a|}x}}", true},
      {use, quickVariableUse, "{{.a}x}}", true},
      {use, quickVariableUse, "{{.a b}}", true},
      {use, quickVariableUse, "{{.}}", true},
      {use, quickVariableUse, "{{.-a}}", true},
      {use, quickVariableUse, "{{.a", false},
      {use, quickVariableUse, "{{.a\n}}", false},
      {use, quickVariableUse, "{{.a|x\n}}", false},
      {use, quickVariableUse, "{{.Größe}}", false},
      {use, quickVariableUse, "{{.a!é}}", false},
      {emb, quickEmbedded, "{{*a}}", true},
      {emb, quickEmbedded, "{{* a . b }}}", true},
      {emb, quickEmbedded, "{{*a.}}", true},
      {emb, quickEmbedded, "{{*.b}}", true},
      {emb, quickEmbedded, "{{*a.b.c}}", true},
      {emb, quickEmbedded, "{{*a b}}", true},
      {emb, quickEmbedded, "{{*a\n}}", false},
      {emb, quickEmbedded, "{{*Größe}}", false},
      {emb, quickEmbedded, "{{*a", false},
      {esc, quickEscape, "\\n", true},
      {esc, quickEscape, "\\N", true},
      {esc, quickEscape, "\\\\", true},
      {esc, quickEscape, "\\q", true},
      {esc, quickEscape, "\\", true},
      {esc, quickEscape, "\\x4", true},
      {esc, quickEscape, "\\X4fz", true},
      {esc, quickEscape, "\\xABC", true},
      {esc, quickEscape, "\\u0", true},
      {esc, quickEscape, "\\u00e9x", true},
      {esc, quickEscape, "\\U0001F600AB", true},
  };
  for (const Case& c : cases) {
    const QuickMatch quick = c.quick(c.text, 0);
    // Checked in both directions: an Unsure on a plain text would still give right results through
    // RE2, but would lose the shortcut.
    EXPECT_EQ(quick.result != QuickResult::Unsure, c.decided) << c.text;
    if (quick.result == QuickResult::Unsure) continue;
    re2::StringPiece m;
    // Anchored only at the start, since a match may end before the text does: "{{.a}} tail" ends
    // at 6.
    const bool matched =
        (textPatterns().*c.pattern)().Match(c.text, 0, c.text.size(), RE2::ANCHOR_START, &m, 1);
    EXPECT_EQ(quick.result == QuickResult::Match, matched) << c.text;
    if (matched && quick.result == QuickResult::Match) {
      EXPECT_EQ(quick.end, m.size()) << c.text;
    }
  }
}

// The flag text read by hand must fit where the pattern does and give its groups.
// The search for a use tries each "{{." anchored and, after a bounded number of refusals,
// hands the rest to one unanchored search: whichever does the work, the match found is the
// leftmost one, as an unanchored search from the start finds it.
TEST(TextPatterns, SearchForAUseFindsTheLeftmostMatchWhicheverWayItSearches) {
  const auto repeated = [](std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  // The repeated piece opens a use that its line feed keeps from matching, so these runs pile up
  // refusals before the real use. Without the line feed, the first marker matches right through to
  // the final braces.
  const std::vector<std::string> texts = {
      "",
      "no use",
      "{{.a}}",
      repeated("{{.a|x\ny ", 15) + "{{.B}} and {{.C|5}}",
      repeated("{{.a|x\ny ", 16) + "{{.B}}",
      repeated("{{.a|x\ny ", 17) + "{{.B!%Y}} after",
      repeated("{{.a|x\ny ", 40) + "{{ .B}} {{.C|x\n}}",
      repeated("{{.a|x\ny ", 40),
      repeated("{{.a|x ", 40) + "}}",
      repeated("{{.a!x\ny ", 30) + "{{.B|x!y}}",
  };
  const RE2& re = textPatterns().variableUse();
  for (const std::string& text : texts) {
    // Gives at most seven starts per text, some inside a marker or piece; the added 1 keeps the
    // step above zero for short texts.
    for (size_t from = 0; from <= text.size(); from += 1 + text.size() / 7) {
      re2::StringPiece found;
      const bool matched =
          matchAtMarker(&TextPatterns::variableUse, quickVariableUse, text, from, "{{.", found);
      re2::StringPiece expected;
      const bool expectedMatch = re.Match(re2::StringPiece(text), from, text.size(),
                                          RE2::UNANCHORED, &expected, 1);
      ASSERT_EQ(matched, expectedMatch) << text << " from " << from;
      if (matched) {
        // Equal bytes could come from another place in the text, so the offset is compared too.
        EXPECT_EQ(found.data() - text.data(), expected.data() - text.data()) << text;
        EXPECT_EQ(view(found), view(expected)) << text;
      }
    }
  }
  // Every use of a text, in order.
  std::vector<std::string> uses;
  // The searched text is a temporary that dies after this statement, so the uses are copied into
  // strings.
  forEachVariableUse(repeated("{{.a|x\ny ", 20) + "{{.B}} {{.C|2}}",
                     [&](std::string_view use) { uses.emplace_back(use); });
  EXPECT_EQ(uses, (std::vector<std::string>{"{{.B}}", "{{.C|2}}"}));
}

TEST(TextPatterns, FlagTextAgreesWithTheCapturesOfThePattern) {
  // A leading zero is taken before the width: "012345678" fits as zero plus eight digits, while
  // "123456789" has one digit too many. "\v5" is refused because \s in RE2 leaves out the vertical
  // tab.
  const std::string texts[] = {
      "", "-", "0", "-0", "00", "05", "5", "-05", "0 5", "- 0 5", " -05 ", "12345678",
      "123456789", "012345678", "0123456789", ".2", "5.2", "5.", ".", "5 . 2", "-0 8 . 2 \t",
      "5.123456789", "5.12345678", "..2", "5.2.", "x", "-x", "--5", "0-5", "5 5", "\f5\r",
      "\v5", "5.2 x", "é", "0.0", "00000000", "000000000", " ", "-.", "\n-\n0\n1\n.\n2\n",
  };
  const RE2& re = textPatterns().flagText();
  for (const std::string& text : texts) {
    re2::StringPiece m[5];
    const bool matched = re.Match(text, 0, text.size(), RE2::ANCHOR_BOTH, m, 5);
    FlagGroups g;
    ASSERT_EQ(readFlagText(text, g), matched) << text;
    // A refused text can leave groups partly filled, as "5." does with its width, so they are not
    // compared.
    if (!matched) continue;
    // The minus and zero groups take part in any match, if only with nothing, so emptiness rather
    // than null data shows absence.
    EXPECT_EQ(g.minus, !m[1].empty()) << text;
    EXPECT_EQ(g.zero, !m[2].empty()) << text;
    EXPECT_EQ(g.width, view(m[3])) << text;
    EXPECT_EQ(g.precision, view(m[4])) << text;
  }
}

TEST(TextPatterns, VariableNamesAgreeWithThePattern) {
  // "é-" reaches the pattern through its non-ASCII letter and is refused there; "a-b" is refused
  // by the ASCII loop.
  for (const char* name : {"a", "A_1", "_", "Größe", "名前", "", "a-b", "a b", "é-"}) {
    EXPECT_EQ(isVariableName(name), RE2::FullMatch(name, textPatterns().variableName())) << name;
  }
}

}  // namespace
}  // namespace zavrin::compiler
