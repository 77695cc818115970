/*
 * Parses small YAML and JSON texts and checks what the map and item views return for them. Most
 * tests run one loop over both formats, with the expected values in a table, so that a difference
 * between the formats shows up as a difference between two rows. The parsed documents are locals
 * of each test and outlive the views taken from them.
 */
#include "text/text_file.h"

#include <gtest/gtest.h>

#include <string>

namespace zavrin::text {
namespace {

// JSON is parsed without the trailing-comma rewrite. The error is read only when the expectation
// fails, since the streamed message is not evaluated otherwise.
std::unique_ptr<TextDocument> parse(TreeSyntax format, const std::string& text) {
  auto parsed = format == TreeSyntax::YAML ? fromYamlFile(text) : fromJsonFile(text, false);
  EXPECT_TRUE(parsed.ok()) << *parsed.error;
  return std::move(parsed.value);
}

// The map returned is a view, so the caller keeps the document alive while using it.
tpMap topMap(const TextDocument& document) {
  EXPECT_EQ(document.top().getName(), "TOP");
  auto map = document.top().getObject();
  EXPECT_TRUE(map);
  return *map;
}

// The marker text lets a mapping or sequence fail as an ordinary string mismatch instead of
// reading an empty optional.
std::string valueOf(const tpItem& item) {
  auto text = item.getString();
  return text ? std::string(*text) : "<not a string>";
}

// The same duplicated key in both formats: YAML getValue finds the first pair, JSON the
// last member; toMap keeps the later in both; toOrdered sees both.
TEST(TextFile, DuplicateKeysFollowEachFormatsRule) {
  const auto yaml =
      parse(TreeSyntax::YAML, "Settings: {A: first}\nns: {}\nSettings: {A: second}\n");
  const auto json = parse(TreeSyntax::JSON,
                          R"({"Settings": {"A": "first"}, "ns": {}, "Settings": {"A": "second"}})");
  // The rows refer to the documents and do not own them; the two pointers above keep them alive
  // through the loop.
  struct Case {
    const TextDocument& document;
    const char* fromGetValue;
  };
  for (const Case& c : {Case{*yaml, "first"}, Case{*json, "second"}}) {
    const tpMap top = topMap(c.document);
    EXPECT_EQ(top.getLength(), 3u);
    const auto settings = top.getValue("Settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(valueOf(*settings->getObject()->getValue("A")), c.fromGetValue);

    const auto map = top.toMap();
    // Three entries share two names, so the second Settings replaces the first in its slot.
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(valueOf(*map.at("Settings").getObject()->getValue("A")), "second");

    const auto ordered = top.toOrdered();
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0].getName(), "Settings");
    EXPECT_EQ(ordered[1].getName(), "ns");
    EXPECT_EQ(ordered[2].getName(), "Settings");
    EXPECT_EQ(valueOf(*ordered[2].getObject()->getValue("A")), "second");
  }
}

TEST(TextFile, YamlGetValueMatchesOnlyStringKeys) {
  // Four kinds of key: an integer, a boolean, a quoted string and a null. The integer and the
  // string have the same text, "1".
  const auto document = parse(TreeSyntax::YAML, "1: int\nyes: bool\n'1': str\n~: nothing\n");
  const tpMap top = topMap(*document);
  EXPECT_EQ(valueOf(*top.getValue("1")), "str");
  // The key yes resolves to a boolean with the text "Yes". The lookup skips it because it is not a
  // string, although toMap below does find it under that text.
  EXPECT_FALSE(top.getValue("Yes"));
  EXPECT_EQ(valueOf(*top.getValue("")), "nothing");  // a null key reads as ''
  // toMap keys by text form, later wins: the string '1' replaces the integer 1.
  EXPECT_EQ(valueOf(top.toMap().at("1")), "str");
  EXPECT_EQ(valueOf(top.toMap().at("Yes")), "bool");
  // The first entry is the integer key, still present in document order although the map dropped
  // it.
  EXPECT_EQ(top.toOrdered()[0].getName(), "1");

  // With no string key '1' to fall through to, the integer key alone gives no match.
  const auto onlyInt = parse(TreeSyntax::YAML, "1: int\n");
  EXPECT_FALSE(topMap(*onlyInt).getValue("1"));
}

TEST(TextFile, ValuesReadAsTextOrMappingPerFormat) {
  const auto yaml = parse(TreeSyntax::YAML,
                          "Settings:\n  LanguageName: yes\n  Version: 1.0\n  Empty: ~\n"
                          "ns: {}\nlist: [1]\n");
  const auto json = parse(TreeSyntax::JSON,
                          R"({"Settings": {"LanguageName": true, "Version": 1.0, "Empty": null},
                              "ns": {}, "list": [1]})");
  struct Case {
    const TextDocument& document;
    const char* name;
    const char* version;
    const char* empty;
  };
  // YAML scalars read in their resolved form: yes becomes "Yes", 1.0 becomes "1" and ~ becomes
  // empty text. JSON ones keep their spelling.
  for (const Case& c : {Case{*yaml, "Yes", "1", ""}, Case{*json, "true", "1.0", "null"}}) {
    const tpMap top = topMap(c.document);
    const tpMap settings = *top.getValue("Settings")->getObject();
    EXPECT_EQ(valueOf(*settings.getValue("LanguageName")), c.name);
    EXPECT_EQ(valueOf(*settings.getValue("Version")), c.version);
    EXPECT_EQ(valueOf(*settings.getValue("Empty")), c.empty);
    EXPECT_FALSE(settings.getValue("LanguageName")->getObject());

    // An empty mapping is still a mapping: the optional holds a view of length 0, which differs
    // from the empty optional a scalar gives.
    const tpItem ns = *top.getValue("ns");
    ASSERT_TRUE(ns.getObject());
    EXPECT_EQ(ns.getObject()->getLength(), 0u);
    EXPECT_FALSE(ns.getString());

    // A sequence is neither scalar nor mapping, so both getters return nothing.
    const tpItem list = *top.getValue("list");
    EXPECT_FALSE(list.getString());
    EXPECT_FALSE(list.getObject());
    EXPECT_FALSE(top.getValue("absent"));
  }
}

TEST(TextFile, GetSettingReportsMissingNonStringAndBlank) {
  const auto yaml =
      parse(TreeSyntax::YAML, "Lang: yes\nSpace: ' '\nEmpty: ''\nNil: ~\nMap: {a: b}\nList: [1]\n");
  const auto json = parse(TreeSyntax::JSON,
                          R"({"Lang": true, "Space": " ", "Empty": "", "Nil": null,
                              "Map": {"a": "b"}, "List": [1]})");
  struct Case {
    const TextDocument& document;
    const char* name;
    const char* value;  // or the error
  };
  // The formats part ways on Lang and on Nil, where the YAML null is blank and the JSON null is
  // the ordinary text "null".
  const Case cases[] = {
      {*yaml, "Lang", "Yes"},
      {*yaml, "Space", " "},
      {*yaml, "Empty", "Settings.Empty is blank"},
      {*yaml, "Nil", "Settings.Nil is blank"},
      {*yaml, "Map", "Settings.Map is not a string"},
      {*yaml, "List", "Settings.List is not a string"},
      {*yaml, "Absent", "Settings.Absent is missing"},
      {*json, "Lang", "true"},
      {*json, "Space", " "},
      {*json, "Empty", "Settings.Empty is blank"},
      {*json, "Nil", "null"},
      {*json, "Map", "Settings.Map is not a string"},
      {*json, "List", "Settings.List is not a string"},
      {*json, "Absent", "Settings.Absent is missing"},
  };
  for (const Case& c : cases) {
    // The top mapping stands in for the settings here: getSetting searches whatever mapping it is
    // given, and "Settings." is just a fixed prefix of its errors.
    const Result<std::string> setting = getSetting(topMap(c.document), c.name);
    EXPECT_EQ(setting.ok() ? setting.value : *setting.error, c.value) << c.name;
  }
}

}  // namespace
}  // namespace zavrin::text
