/*
 * Feeds small YAML texts through the parser into fromTextFile and pins what comes out: the numbers
 * given to namespaces and translation IDs, the hash and the exact error messages. The tests go
 * through build(), which returns the dictionary together with its messages. The two tables of name
 * checks pair a text with the full list of messages expected, so an extra, missing or reordered
 * message fails too.
 */
#include "compiler/dictionary_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text/text_file.h"

namespace zavrin::compiler {

using model::languageDict;
using model::namespace_;
using model::translationIDNameAndVars;
using model::translationIDs;
using text::fromYamlFile;
using text::TextDocument;

namespace {

// Everything one run produced. The parsed document is kept beside the dictionary and lives as long
// as the result is in use.
struct Built {
  std::unique_ptr<TextDocument> document;
  languageDict dict;
  std::vector<std::string> errors;
};

Built build(std::string yaml) {
  Built b;
  // The checks here are EXPECT_ ones because ASSERT_ returns without a value, which a function
  // returning Built cannot do. A failed parse therefore runs on, and the conditions on `document`
  // and `top` below keep it from dereferencing nothing.
  auto parsed = fromYamlFile(std::move(yaml));
  EXPECT_TRUE(parsed.ok()) << parsed.error.value_or("");
  b.document = std::move(parsed.value);
  if (!b.document) return b;
  auto top = b.document->top().getObject();
  EXPECT_TRUE(top.has_value());
  b.dict.hasVarsLoaded = true;
  if (top) b.errors = fromTextFile(b.dict, *top);
  return b;
}

using Errors = std::vector<std::string>;

TEST(DictionaryBuilder, NumbersIdsDenselyAcrossNamespacesInFileOrder) {
  // A gives its IDs 0 and 1. Empty takes namespace index 1 but no ID number, so B goes on at 2 and
  // 3. Settings must not show up among the namespaces.
  Built b = build(
      "Settings: {LanguageName: English}\n"
      "A: {X: x, U: u}\n"
      "Empty: {}\n"
      "B: {Z: z, X: x2}\n");
  ASSERT_EQ(b.errors, Errors{});
  EXPECT_EQ(b.dict.namespacesInOrder, (std::vector<std::string>{"A", "Empty", "B"}));
  const namespace_& a = b.dict.namespaces.at("A");
  const namespace_& empty = b.dict.namespaces.at("Empty");
  const namespace_& bb = b.dict.namespaces.at("B");
  EXPECT_EQ(a.index, 0u);
  EXPECT_EQ(empty.index, 1u);
  EXPECT_EQ(bb.index, 2u);
  EXPECT_EQ(a.ids, (translationIDs{{"X", 0}, {"U", 1}}));
  EXPECT_TRUE(empty.ids.empty());
  EXPECT_EQ(bb.ids, (translationIDs{{"Z", 2}, {"X", 3}}));  // an ID name may repeat elsewhere
  ASSERT_EQ(bb.idsInOrder.size(), 2u);
  EXPECT_EQ(bb.idsInOrder[0], (translationIDNameAndVars{"Z", {}}));
  EXPECT_EQ(bb.idsInOrder[1].name, "X");
  EXPECT_EQ(b.dict.numTranslations(), 4u);
  EXPECT_EQ(b.dict.firstIndexOf(bb), 2u);
  EXPECT_EQ(b.dict.hash.size(), 20u);
}

TEST(DictionaryBuilder, HashFollowsTheNamesAndTheirOrder) {
  Built first = build("A: {X: x, U: u}\n");
  // Only the texts and the Settings entry differ from `first`, so neither may enter the hash.
  // `swapped` has the same names in the other order, which gives X and U other numbers and must
  // change it.
  Built same = build("Settings: {}\nA: {X: other, U: texts}\n");
  Built swapped = build("A: {U: u, X: x}\n");
  EXPECT_EQ(first.dict.hash, same.dict.hash);
  EXPECT_NE(first.dict.hash, swapped.dict.hash);
}

TEST(DictionaryBuilder, NamespaceNameChecks) {
  const std::string ns255(255, 'n');
  const std::string ns256(256, 'n');
  struct Case {
    std::string yaml;
    Errors errors;
  } cases[] = {
      {"1abc: {X: x}\n", {"Namespace “1abc” cannot start with a digit"}},
      {"my-ns: {X: x}\n",
       {"Namespace “my-ns” can only contain alphanumeric and underscore characters"}},
      {"Üns: {X: x}\n",
       {"Namespace “Üns” can only contain alphanumeric and underscore characters"}},
      {"\"\": {X: x}\n", {"Namespace “” can only contain alphanumeric and underscore characters"}},
      {"? " + ns255 + "\n: {X: x}\n", {}},
      {"? " + ns256 + "\n: {X: x}\n",
       {"Namespace “" + ns256 + "” cannot be longer than 255 bytes"}},
      {"A: text\nB: {X: x}\n", {"Namespace “A” is not a dictionary"}},
      // The second A is reported and its entries are not looked at.
      {"A: {X: x}\nA: {lower: x}\n", {"Namespace “A” used more than once"}},
      // A rejected namespace takes no index and its entries are not looked at.
      {"a-b: {lower: x}\nB: {X: x}\n",
       {"Namespace “a-b” can only contain alphanumeric and underscore characters"}},
  };
  for (const Case& c : cases) {
    Built b = build(c.yaml);
    EXPECT_EQ(b.errors, c.errors) << c.yaml.substr(0, 40);
  }
  // a-b comes first, yet B gets index 0 and U number 0: only accepted names are numbered, which
  // keeps the numbers dense.
  Built rejected = build("a-b: {X: x}\nB: {U: u}\n");
  EXPECT_EQ(rejected.dict.namespaces.at("B").index, 0u);
  EXPECT_EQ(rejected.dict.namespaces.at("B").ids.at("U"), 0u);
}

TEST(DictionaryBuilder, TranslationIdNameChecks) {
  // One upper case letter plus 65,534 more makes 65,535 bytes, the longest accepted name; the next
  // one has 65,536 and is refused.
  const std::string id65535 = "I" + std::string(65534, 'd');
  const std::string id65536 = "I" + std::string(65535, 'd');
  struct Case {
    std::string yaml;
    Errors errors;
  } cases[] = {
      {"A: {lower: x}\n", {"A.lower: Must start with an upper case character (A-Z)"}},
      {"A: {\"\": x}\n", {"A.: Must start with an upper case character (A-Z)"}},
      {"A: {Öl: x}\n", {"A.Öl: Must start with an upper case character (A-Z)"}},
      {"A: {Aöß_9٣: x}\n", {}},
      {"A: {A-B: x}\n",
       {"A.A-B: Can only contain unicode letters, unicode numbers, and underscores"}},
      // A line feed in a name would break the message's line: it is escaped like any
      // other control character.
      {"A: {\"A\\n\": x}\n",
       {"A.A\\x0a: Can only contain unicode letters, unicode numbers, and underscores"}},
      {"A: {A€: x}\n",
       {"A.A€: Can only contain unicode letters, unicode numbers, and underscores"}},
      // Keys this long need the explicit key form.
      {"A:\n  ? " + id65535 + "\n  : x\n", {}},
      {"A:\n  ? " + id65536 + "\n  : x\n", {"A." + id65536 + ": Must be smaller than 64KB"}},
      // Every problem is reported, in file order.
      {"A: {X: x, x: x, X: y}\nB: {U: u, U: z}\n",
       {"A.x: Must start with an upper case character (A-Z)", "A.X: Used more than once",
        "B.U: Used more than once"}},
  };
  for (const Case& c : cases) {
    Built b = build(c.yaml);
    EXPECT_EQ(b.errors, c.errors) << c.yaml.substr(0, 40);
  }
}

TEST(DictionaryBuilder, RejectedIdsTakeNoNumber) {
  // The first X keeps number 0. The repeated X and bad are reported without using up a number, so
  // U follows with 1 and Z with 2.
  Built b = build("A: {X: x, X: again, bad: x, U: u}\nB: {Z: z}\n");
  EXPECT_EQ(b.errors.size(), 2u);
  EXPECT_EQ(b.dict.namespaces.at("A").ids, (translationIDs{{"X", 0}, {"U", 1}}));
  EXPECT_EQ(b.dict.namespaces.at("B").ids.at("Z"), 2u);
}

TEST(DictionaryBuilder, RefusesADictionaryWithoutTranslationIds) {
  // Three ways to end up with no ID: only Settings, a namespace without entries, and an empty
  // mapping.
  for (const char* yaml : {"Settings: {LanguageName: English}\n", "A: {}\n", "{}\n"}) {
    Built b = build(yaml);
    EXPECT_EQ(b.errors, Errors{"The default language must define at least one translation ID"})
        << yaml;
  }
  // Name errors already explain an empty dictionary; no second message then.
  EXPECT_EQ(build("a-b: {X: x}\n").errors.size(), 1u);
}

TEST(DictionaryBuilder, TooManyNamespacesStopsAtTheSoftCap) {
  std::string yaml;
  // N0 to N1000 are 1,001 valid namespaces, one over the cap. The badly named one after them still
  // gets its message, and gets it first, so the count is reported after the names have been gone
  // through.
  for (int k = 0; k < 1001; ++k) yaml += "N" + std::to_string(k) + ": {X: x}\n";
  yaml += "bad-name: {}\n";
  Built b = build(yaml);
  ASSERT_EQ(b.errors.size(), 2u);
  EXPECT_EQ(b.errors[0],
            "Namespace “bad-name” can only contain alphanumeric and underscore characters");
  EXPECT_EQ(b.errors[1], "Num Namespaces cannot be larger than 1,000");
  // The dictionary refused for its size is left without a hash.
  EXPECT_TRUE(b.dict.hash.empty());
}

}  // namespace
}  // namespace zavrin::compiler
