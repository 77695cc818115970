/*
 * Feeds short YAML texts to fromYamlFile and compares the dumped tree, or the whole error message,
 * with the expected string. Table-driven tests cover scalars, tags, aliases, merge keys and error
 * positions, while texts built in loops reach the limits on alias expansion, nesting depth and
 * piece size. Small inputs stay below the 128 KiB cut and so go through one pass; the last test
 * crosses that size and uses the one-pass result as its reference. The tests share constant tables
 * and two helpers but no mutable state, so they can run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/text_tree_dump.h"
#include "text/text_file.h"

namespace zavrin::text {
namespace {

using test_support::dumpTree;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The tree of a YAML text, or "ERROR: " and the message.
std::string tree(const std::string& yaml) {
  // The document owns the bytes its texts are views into, so the dump is made while `parsed` is
  // still alive.
  auto parsed = fromYamlFile(yaml);
  if (!parsed.ok()) return "ERROR: " + *parsed.error;
  return dumpTree(parsed.value->top());
}

// A text that parses yields "no error", so a case that unexpectedly succeeds shows up as a plain
// mismatch.
std::string errorOf(const std::string& yaml) {
  auto parsed = fromYamlFile(yaml);
  return parsed.ok() ? std::string("no error") : *parsed.error;
}

struct TreeCase {
  const char* name;
  const char* yaml;
  // In the dump, "#" marks a key that is not a string: `1: a` gives `#1: a` but `'2': d` gives `2:
  // d`. A null key counts as a string and has no mark. Values carry no mark, so a number and its
  // quoted form look alike.
  const char* tree;
};

// The in-place cases test the step from character marks to bytes. With the byte order mark and "é"
// in front, the opening quote is character 3 but byte 7, so the text starts at byte 8. Among the
// escapes, `'x'''` decodes to `x'`, which equals the first bytes after the quote and stays a view,
// while `é\t` decodes to a real tab, differs from its source and is copied.
const TreeCase kTreeCases[] = {
    {"empty file", "", "{}"},
    {"only a comment", "# nothing\n", "{}"},
    {"only null", "~\n", "{}"},
    {"explicit empty document", "---\n...\n", "{}"},
    {"order kept", "b: 1\na: 2\nc: 3\n", "{b: 1, a: 2, c: 3}"},
    {"duplicates kept in order", "a: 1\nb: 2\na: 3\n", "{a: 1, b: 2, a: 3}"},
    {"nested mappings", "ns:\n  id: Hello\n  other:\n    one: x\n",
     "{ns: {id: Hello, other: {one: x}}}"},
    {"empty nested mapping", "ns: {}\n", "{ns: {}}"},
    {"sequence values", "list: [a, 1, {k: v}]\n", "{list: [a, 1, {k: v}]}"},
    {"block sequence", "list:\n  - a\n  - b\n", "{list: [a, b]}"},
    {"plain scalars resolve", "a: yes\nb: 0x1F\nc: 1.50\nd: ~\ne: 1e3\n",
     "{a: Yes, b: 31, c: 1.5, d: , e: 1000}"},
    {"quoted scalars stay strings", "a: 'yes'\nb: \"0x1F\"\nc: '~'\n", "{a: yes, b: 0x1F, c: ~}"},
    {"block scalars stay strings", "a: |\n  yes\nb: >-\n  12\n", "{a: yes\n, b: 12}"},
    {"keys resolve and mark non-strings", "1: a\nyes: b\n~: c\n'2': d\n1.5: e\n",
     "{#1: a, #Yes: b, : c, 2: d, #1.5: e}"},
    {"a non-scalar key has an empty name", "? [a, b]\n: v\n", "{#: v}"},
    {"double-quoted escapes", "a: \"tab\\there \\u00e9 \\U0001F600\"\n",
     "{a: tab\there \xC3\xA9 \xF0\x9F\x98\x80}"},
    {"multi-line plain scalar folds", "a: one\n  two\n", "{a: one two}"},
    // byte order mark
    {"byte order mark is skipped",
     "\xEF\xBB\xBF"
     "a: 1\n",
     "{a: 1}"},
    // texts read in place from the file's bytes, found by character positions
    {"texts after multi-byte characters",
     "\xEF\xBB\xBF\xC3\xA9: \"\xE2\x82\xAC \xF0\x9F\x98\x80\"\nb: '\xD0\xB6'\nc: x\n",
     "{\xC3\xA9: \xE2\x82\xAC \xF0\x9F\x98\x80, b: \xD0\xB6, c: x}"},
    {"quoted texts whose escapes shorten them",
     "a: 'x'''\nb: \"\\\\\\\\\"\nc: \"\xC3\xA9\\t\"\nd: e\n",
     "{a: x', b: \\\\, c: \xC3\xA9\t, d: e}"},
    {"line ends of two characters", "a: one\r\nb: \"two\"\r\nc: 'th\r\n  ree'\r\n",
     "{a: one, b: two, c: th ree}"},
    // tags
    {"!!str keeps the text", "a: !!str 0x1F\nb: !!str yes\n", "{a: 0x1F, b: yes}"},
    {"!!int and !!float read their forms", "a: !!int \"0x1F\"\nb: !!float 2\nc: !!bool 'on'\n",
     "{a: 31, b: 2, c: Yes}"},
    {"!!null gives the empty text", "a: !!null ''\n", "{a: }"},
    {"!!binary decodes to text", "a: !!binary SGVsbG8=\n? !!binary SGk=\n: b\n",
     "{a: Hello, Hi: b}"},
    {"unknown and local tags leave a string", "a: !foo 12\nb: !<tag:x.org,1:y> yes\nc: ! 12\n",
     "{a: 12, b: yes, c: 12}"},
    {"tags on collections are ignored", "a: !!map {k: v}\nb: !!seq [1]\nc: !custom {x: 1}\n",
     "{a: {k: v}, b: [1], c: {x: 1}}"},
    {"!!timestamp stays as written", "a: !!timestamp 2001-12-14\n", "{a: 2001-12-14}"},
    // anchors and aliases
    {"alias repeats a scalar", "a: &x hello\nb: *x\n", "{a: hello, b: hello}"},
    {"alias repeats a mapping", "a: &m {k: v}\nb: *m\n", "{a: {k: v}, b: {k: v}}"},
    {"alias as a key keeps its kind", "a: &k 12\n*k : v\n&s s: w\n*s : z\n",
     "{a: 12, #12: v, s: w, s: z}"},
    {"a redefined anchor names the later node", "a: &x 1\nb: &x 2\nc: *x\n", "{a: 1, b: 2, c: 2}"},
};

TEST(YamlReader, BuildsTheOrderedTree) {
  for (const TreeCase& c : kTreeCases) EXPECT_EQ(tree(c.yaml), c.tree) << c.name;
}

// Merged pairs land where the "<<" stood, minus those whose key the mapping has itself: with b =
// {x: 1, w: 2}, `<<: *b, x: 9` gives {w: 2, x: 9}. Keys are compared by text and by whether they
// are strings, so 1 and '1' both stay. Keys of one merged mapping start to block others only after
// it is done, which keeps its own duplicates.
const TreeCase kMergeCases[] = {
    {"alias merged in place", "base: &b {x: 1, w: 2}\nm:\n  a: 0\n  <<: *b\n  z: 3\n",
     "{base: {x: 1, w: 2}, m: {a: 0, x: 1, w: 2, z: 3}}"},
    {"inline mapping merged", "m:\n  <<: {x: 1}\n  w: 2\n", "{m: {x: 1, w: 2}}"},
    {"sequence merged in order", "a: &a {x: 1}\nb: &b {w: 2}\nm:\n  <<: [*a, *b]\n",
     "{a: {x: 1}, b: {w: 2}, m: {x: 1, w: 2}}"},
    {"a local key wins over a merged one after it", "b: &b {x: 1, w: 2}\nm:\n  <<: *b\n  x: 9\n",
     "{b: {x: 1, w: 2}, m: {w: 2, x: 9}}"},
    {"a local key wins over a merged one before it", "b: &b {x: 1, w: 2}\nm:\n  x: 9\n  <<: *b\n",
     "{b: {x: 1, w: 2}, m: {x: 9, w: 2}}"},
    {"an earlier mapping of the sequence wins",
     "a: &a {x: 1}\nb: &b {x: 2, w: 2}\nm: {<<: [*a, *b]}\n",
     "{a: {x: 1}, b: {x: 2, w: 2}, m: {x: 1, w: 2}}"},
    {"duplicates inside the merged mapping are kept", "b: &b {x: 1, x: 2}\nm: {<<: *b}\n",
     "{b: {x: 1, x: 2}, m: {x: 1, x: 2}}"},
    {"keys of other kinds do not collide", "b: &b {1: int}\nm: {'1': str, <<: *b}\n",
     "{b: {#1: int}, m: {1: str, #1: int}}"},
    {"merge inside a merged mapping", "a: &a {x: 1}\nb: &b {<<: *a, w: 2}\nm: {<<: *b}\n",
     "{a: {x: 1}, b: {x: 1, w: 2}, m: {x: 1, w: 2}}"},
    {"a quoted << is an ordinary key", "m: {'<<': {x: 1}}\n", "{m: {<<: {x: 1}}}"},
    {"!!merge tag", "m: {!!merge <<: {x: 1}}\n", "{m: {x: 1}}"},
    {"<< as a value is text", "m: <<\n", "{m: <<}"},
};

TEST(YamlReader, ExpandsMergeKeysInPlace) {
  for (const TreeCase& c : kMergeCases) EXPECT_EQ(tree(c.yaml), c.tree) << c.name;
}

TEST(YamlReader, ReportsErrorsWithLineAndColumn) {
  struct Case {
    const char* yaml;
    const char* message;
  };
  // Marks count from 0 and messages from 1. A scalar's mark is the start of its tag, hence column
  // 4 for `a: !!int twelve`; a bad merge is reported at the value, not at the "<<". A quoted '~'
  // is a string, so unlike a plain ~ it does not count as an empty document.
  const Case cases[] = {
      {"a: 1\n- b\n",
       "Error parsing YAML File: while parsing a block mapping at line 1, column 1: did not find "
       "expected key at line 2, column 1"},
      {"a: [1, 2\n",
       "Error parsing YAML File: while parsing a flow sequence at line 1, column 4: "
       "did not find expected ',' or ']' at line 2, column 1"},
      {"- a\n- b\n", "Error parsing YAML File: the top level is not a mapping at line 1, column 1"},
      {"just text\n",
       "Error parsing YAML File: the top level is not a mapping at line 1, column 1"},
      {"'~'\n", "Error parsing YAML File: the top level is not a mapping at line 1, column 1"},
      {"a: 1\n---\nb: 2\n",
       "Error parsing YAML File: a second document starts at line 2, column 1; a translation "
       "file holds one document"},
      {"a: *nowhere\n",
       "Error parsing YAML File: the alias “nowhere” names no anchor at line 1, "
       "column 4"},
      {"a: &r\n  b: *r\n",
       "Error parsing YAML File: the alias “r” refers to a node that contains "
       "it at line 2, column 6"},
      {"m:\n  <<: 12\n",
       "Error parsing YAML File: the value of a merge key must be a mapping or "
       "a sequence of mappings at line 2, column 7"},
      {"m:\n  <<: [{a: 1}, x]\n",
       "Error parsing YAML File: the value of a merge key must be a "
       "mapping or a sequence of mappings at line 2, column 7"},
      {"a: !!int twelve\n",
       "Error parsing YAML File: “twelve” is not a valid !!int value at line 1, column 4"},
      {"a: !!bool maybe\n",
       "Error parsing YAML File: “maybe” is not a valid !!bool value at line 1, column 4"},
      {"a: !!binary '***'\n",
       "Error parsing YAML File: the !!binary value is not valid base64 at line 1, column 4"},
      {"a: !!binary /w==\n",
       "Error parsing YAML File: the !!binary value does not decode to "
       "UTF-8 text at line 1, column 4"},
      {"a: \"\\uD800\"\n",
       "Error parsing YAML File: while parsing a quoted scalar at line 1, "
       "column 4: found invalid Unicode character escape code at line 1, "
       "column 7"},
      {"a: \x01\n",
       "Error parsing YAML File: control characters are not allowed (#1) at line 1, "
       "column 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.yaml), c.message) << c.yaml;
}

// The encoding is checked before libyaml sees the data, so this message lacks the "Error parsing
// YAML File: " prefix.
TEST(YamlReader, RejectsInvalidUtf8BeforeParsing) {
  // In turn: a byte that UTF-8 never uses, an overlong form, an encoded surrogate and a UTF-16
  // byte order mark. The last literal is split because "a" would otherwise be read as another hex
  // digit of \xFE.
  for (const char* bytes : {"a: \xFF\n", "a: \xC0\xAF\n", "a: \xED\xA0\x80\n",
                            "\xFF\xFE"
                            "a\0:\0"})
    EXPECT_EQ(errorOf(bytes), "File is not utf8 valid") << testing::PrintToString(bytes);
}

TEST(YamlReader, StopsAliasBombs) {
  // Weights count the node itself plus its contents: a0 weighs 1 + 10 = 11, a1 1 + 10 * 11 = 111,
  // and so on to 111111 for a4. The aliases in a1 to a4 add up to 123440, so the eighth alias
  // inside a5 brings the total to 1012328 and ends the parse.
  std::string yaml = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i < 12; ++i) {
    yaml += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int j = 0; j < 10; ++j) yaml += (j ? ", *a" : "*a") + std::to_string(i - 1);
    yaml += "]\n";
  }
  EXPECT_THAT(errorOf(yaml), HasSubstr("aliases expand to more than 1000000 nodes"));
}

TEST(YamlReader, SharesAliasedSubtreesWithinTheBound) {
  // Ten aliases of a mapping with a thousand entries stay well inside the bound.
  std::string yaml = "base: &b\n";
  for (int i = 0; i < 1000; ++i) yaml += "  k" + std::to_string(i) + ": v\n";
  // The base weighs 1 + 1000 keys + 1000 values = 2001, so ten aliases count 20010 of the allowed
  // 1000000.
  for (int i = 0; i < 10; ++i) yaml += "m" + std::to_string(i) + ": {<<: *b}\n";
  auto parsed = fromYamlFile(yaml);
  ASSERT_TRUE(parsed.ok()) << *parsed.error;
  const auto m9 = parsed.value->top().getObject()->getValue("m9")->getObject();
  ASSERT_TRUE(m9);
  // The merge key itself leaves no entry, so exactly the thousand spliced pairs remain.
  EXPECT_EQ(m9->getLength(), 1000u);
}

TEST(YamlReader, StopsDeepNesting) {
  // Exactly 1000 levels are accepted, so the parse reaches the end and fails only on the kind of
  // the top level.
  EXPECT_EQ(tree(std::string(1000, '[') + std::string(1000, ']')),
            "ERROR: Error parsing YAML File: the top level is not a mapping at line 1, column 1");
  // The top-level mapping takes one level, so the 1000th bracket is the one too many; after the
  // three characters of "a: " it stands at column 1003.
  EXPECT_THAT(errorOf("a: " + std::string(100000, '[') + std::string(100000, ']')),
              StartsWith("Error parsing YAML File: mappings and sequences nested deeper than 1000 "
                         "levels at line 1, column 1003"));
  // The braces are never closed, yet the depth error comes first because composing stops at the
  // 1001st opening.
  EXPECT_THAT(errorOf(std::string(200000, '{')), HasSubstr("nested deeper than 1000 levels"));
}

// Large files are parsed in pieces cut at top-level keys; a directive forbids the cuts, so
// the same body behind one must give the same tree, and errors must name the same place.
TEST(YamlReader, LargeFilesParsedInPiecesGiveWhatOnePassGives) {
  // About 128 KiB of top-level pairs, then `beforeCut` ending where the second piece (of
  // the reader's 128 KiB pieces) starts, then `afterCut`, a few more pairs and `tail`.
  const auto big = [](const std::string& beforeCut, const std::string& afterCut,
                      const std::string& tail = "") {
    // Must equal the reader's kPieceBytes, or the cut no longer falls where the cases expect it.
    const size_t cut = 128 * 1024;
    std::string yaml = "Settings:\n  LanguageIdentifier: fr\nAnchored: &shared {a: 1}\n";
    // Stopping about 4 KiB short leaves room for the filler line; without it the unsigned
    // subtraction below could wrap.
    for (int n = 0; yaml.size() + 4096 < cut; ++n) {
      yaml += "Namespace" + std::to_string(n) + ":\n";
      for (int i = 0; i < 100 && yaml.size() + 4096 < cut; ++i) {
        yaml += "  Id" + std::to_string(i) + ": \"texte numéro " + std::to_string(i) + "\"\n";
      }
    }
    // The 2 stands for "#" and the newline, so `beforeCut` ends exactly at byte `cut`. A line
    // starting with "#" is not a place to cut.
    yaml += "#" + std::string(cut - yaml.size() - beforeCut.size() - 2, 'x') + "\n";
    yaml += beforeCut + afterCut;
    for (int n = 0; n < 5; ++n) yaml += "After" + std::to_string(n) + ":\n  Id: x\n";
    return yaml + tail;
  };
  // Plain and duplicate keys are joined from the pieces. The other three need the fallback to one
  // pass: a cut inside a quoted value, an alias whose anchor lies in the first piece, and a
  // top-level merge. There "<<" starts no piece, so the cut moves to After0, and the first piece
  // alone could not know that After3 is also a key of the mapping itself.
  const std::pair<std::string, std::string> cases[] = {
      {"", "Plain: value\n"},
      {"", "Namespace3:\n  Again: a duplicate top-level key\n"},
      {"Quoted: \"a value that runs on\n", "Zafter: to a line that looks like a key\"\n"},
      {"", "Later: *shared\n"},
      {"", "<<: {After3: merged, Extra: 1}\n"},
  };
  for (const auto& [beforeCut, afterCut] : cases) {
    const std::string yaml = big(beforeCut, afterCut);
    const std::string whole = tree("%YAML 1.1\n---\n" + yaml);
    // Two equal error messages would also pass the comparison below.
    ASSERT_THAT(whole, Not(StartsWith("ERROR"))) << afterCut;
    EXPECT_TRUE(tree(yaml) == whole) << afterCut;  // trees too long to print
  }
  const std::string broken = big("", "Plain: value\n", "Bad: [unclosed\n");
  // The unclosed sequence is noticed at the end of the data, just past the last newline. A line
  // counted from the start of the second piece would be far smaller.
  const auto lines = std::count(broken.begin(), broken.end(), '\n');
  EXPECT_THAT(errorOf(broken), HasSubstr("at line " + std::to_string(lines + 1) + ", column 1"));
}

}  // namespace
}  // namespace zavrin::text
