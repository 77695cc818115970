// Places of names and scalars in parsed YAML and JSON trees, as diagnostics report them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/diagnostic.h"
#include "text/text_file.h"

namespace zavrin::text {
namespace {

// Follows a path of names from the top; the last step is the entry itself.
const TextEntry* find(const TextDocument& document, const std::vector<std::string>& path) {
  const TextEntry* entry = &document.top().entry();
  for (const std::string& name : path) {
    const TextEntry* next = nullptr;
    for (uint32_t i = 0; i < entry->value.count; ++i) {
      if (entry->value.entries()[i].name() == name) next = entry->value.entries() + i;
    }
    if (next == nullptr) return nullptr;
    entry = next;
  }
  return entry;
}

struct Place {
  std::vector<std::string> path;
  bool value;  // the value's text; otherwise the name
  uint32_t line;
  uint32_t column;
};

void expectPlaces(const TextDocument& document, const std::vector<Place>& places,
                  const std::string& label) {
  std::vector<const char*> pointers;
  for (const Place& p : places) {
    const TextEntry* entry = find(document, p.path);
    ASSERT_NE(entry, nullptr) << label << " " << p.path.back();
    pointers.push_back(p.value ? static_cast<const char*>(entry->value.data) : entry->nameData);
  }
  const std::vector<LineColumn> at = document.locate(pointers);
  for (size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(at[i].line, places[i].line) << label << " " << places[i].path.back();
    EXPECT_EQ(at[i].column, places[i].column) << label << " " << places[i].path.back();
  }
}

TEST(SourcePlaces, YamlNamesAndScalarsOfEveryStyle) {
  const std::string yaml =
      "\xEF\xBB\xBFSettings:\n"  // a byte order mark takes no column
      "  LanguageName: Deutsch\n"
      "Main:\n"
      "  Plain: Hallo Welt\n"
      "  \"Quoted\": 'it''s'\n"        // single quotes doubled: a copy
      "  Escaped: \"Zeile\\nzwei\"\n"  // an escape: a copy
      "  Block: |\n"
      "    eins\n"
      "    zwei\n"
      "  Empty:\n"
      "  Bool: on\n"
      "  Zahl: 0x1F\n"
      "  Grüße: ñandú\n"  // columns count code points
      "  Plural:\n"
      "    =1: ein Ding\n";
  auto parsed = fromYamlFile(yaml);
  ASSERT_TRUE(parsed.ok()) << *parsed.error;
  expectPlaces(*parsed.value,
               {{{"Settings"}, false, 1, 1},
                {{"Settings", "LanguageName"}, true, 2, 17},
                {{"Main", "Plain"}, false, 4, 3},
                {{"Main", "Plain"}, true, 4, 10},
                {{"Main", "Quoted"}, false, 5, 3},
                {{"Main", "Quoted"}, true, 5, 13},
                {{"Main", "Escaped"}, true, 6, 12},
                {{"Main", "Block"}, true, 7, 10},
                {{"Main", "Empty"}, false, 10, 3},
                {{"Main", "Bool"}, true, 11, 9},
                {{"Main", "Zahl"}, true, 12, 9},
                {{"Main", "Grüße"}, true, 13, 10},
                {{"Main", "Plural", "=1"}, false, 15, 5},
                {{"Main", "Plural", "=1"}, true, 15, 9}},
               "yaml");
  // Something that is no text of the tree has no place.
  const char* elsewhere[] = {"Main", nullptr};
  for (const LineColumn& at : parsed.value->locate(elsewhere)) EXPECT_EQ(at.line, 0u);
}

// Each reader's own line breaks: a YAML place agrees with libyaml's errors in the same
// file, a JSON place with the JSON reader's.
TEST(SourcePlaces, LinesEndWhereTheReaderEndsThem) {
  struct Case {
    const char* name;
    std::string lineBreak;
  } cases[] = {{"LF", "\n"},          {"CR", "\r"},           {"CR LF", "\r\n"},
               {"NEL", "\xC2\x85"}, {"LS", "\xE2\x80\xA8"}, {"PS", "\xE2\x80\xA9"}};
  for (const Case& c : cases) {
    const std::string& b = c.lineBreak;
    const std::string yaml = "Main:" + b + "  A: x" + b + b + "  B: 'y'" + b;
    auto parsed = fromYamlFile(yaml);
    ASSERT_TRUE(parsed.ok()) << c.name << ": " << *parsed.error;
    expectPlaces(*parsed.value, {{{"Main", "A"}, false, 2, 3}, {{"Main", "B"}, true, 4, 6}},
                 c.name);
    auto broken = fromYamlFile(yaml + "  C: \"z" + b);
    ASSERT_FALSE(broken.ok()) << c.name;
    const std::optional<LineColumn> at = lastLineColumn(*broken.error);
    ASSERT_TRUE(at) << *broken.error;
    EXPECT_EQ(at->line, 6u) << c.name << ": " << *broken.error;
  }
  // JSON ends a line at LF only (a CR takes a column), in its places as in its errors.
  const std::string json = "{\"Main\":\r{\"A\": \"x\",\n\"B\":\r\"y\"}}";
  auto parsed = fromJsonFile(json, false);
  ASSERT_TRUE(parsed.ok()) << *parsed.error;
  expectPlaces(*parsed.value, {{{"Main", "A"}, false, 1, 11}, {{"Main", "B"}, true, 2, 6}},
               "json");
  auto broken = fromJsonFile(json.substr(0, json.size() - 2) + ",\r]", false);
  ASSERT_FALSE(broken.ok());
  EXPECT_THAT(*broken.error, ::testing::EndsWith("at line 2, column 11"));
}

// A place inside a text that follows a quote character is that byte; only a text's first
// byte after its opening quote is placed at the quote.
TEST(SourcePlaces, PlacesInsideATextNextToAQuoteAreExact) {
  const std::string yaml =
      "Main:\n"
      "  A: Er sagte \"{{ .Name }}\" und '{.Name}'\n"
      "  B: '\"{.Name}'\n"
      "  C: \"'x'\"\n";
  auto parsed = fromYamlFile(yaml);
  ASSERT_TRUE(parsed.ok()) << *parsed.error;
  const TextDocument& document = *parsed.value;
  const auto text = [&](const char* id) {
    return static_cast<const char*>(find(document, {"Main", id})->value.data);
  };
  const char* places[] = {text("A") + 10, text("A") + 28, text("B") + 1, text("B"),
                          text("C") + 1};
  const std::vector<LineColumn> at = document.locate(places);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {2, 16}, {2, 34}, {3, 8}, {3, 6}, {4, 8}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::make_pair(at[i].line, at[i].column), expected[i]) << "place " << i;
  }

  const std::string json = "{\"Main\": {\"A\": \"sagte '{.Name}'\"}}";
  auto parsedJson = fromJsonFile(json, false);
  ASSERT_TRUE(parsedJson.ok()) << *parsedJson.error;
  const char* inside[] = {static_cast<const char*>(find(*parsedJson.value, {"Main", "A"})->value.data) +
                          7};
  const LineColumn place = parsedJson.value->locate(inside)[0];
  EXPECT_EQ(place.column, 24u);
}

TEST(SourcePlaces, YamlParsedInPiecesKeepsFilePlaces) {
  // Large enough to be parsed in pieces; the last namespace lies far into the file.
  std::string yaml = "Settings:\n  LanguageName: x\n";
  for (int ns = 0; ns < 40; ++ns) {
    yaml += "N" + std::to_string(ns) + ":\n";
    for (int id = 0; id < 200; ++id)
      yaml += "  I" + std::to_string(id) + ": \"text number " + std::to_string(id) + "\\t\"\n";
  }
  yaml += "Last:\n  Key: on\n";
  const uint32_t lines = static_cast<uint32_t>(std::count(yaml.begin(), yaml.end(), '\n'));
  auto parsed = fromYamlFile(yaml);
  ASSERT_TRUE(parsed.ok()) << *parsed.error;
  expectPlaces(*parsed.value,
               {{{"N39", "I5"}, true, 2 + 39 * 201 + 1 + 6, 7},
                {{"Last"}, false, lines - 1, 1},
                {{"Last", "Key"}, true, lines, 8}},
               "pieces");
}

TEST(SourcePlaces, JsonNamesAndValuesAlsoAfterTrailingCommas) {
  const std::string json =
      "{\n"
      "  \"Settings\": {\"LanguageName\": \"Deutsch\",\n"
      "  },\n"
      "  \"Main\": {\n"
      "    \"Plain\": \"Hallo\",\n"
      "    \"Esc\\u0061ped\": \"Zeile\\nzwei\",\n"
      "    \"\": 1.50, \"Flag\": true, \"Nothing\": null,\n"
      "    \"Grüße\": \"ñ\", \"After\": \"x\",\n"
      "    \"Last\": \"y\",\n"
      "  }, \"Tail\": {}\n"
      "}\n";
  {
    const bool commas = true;
    auto parsed = fromJsonFile(json, commas);
    ASSERT_TRUE(parsed.ok()) << *parsed.error;
    expectPlaces(*parsed.value,
                 {{{"Settings", "LanguageName"}, true, 2, 32},
                  {{"Main"}, false, 4, 3},
                  {{"Main", "Plain"}, false, 5, 5},
                  {{"Main", "Plain"}, true, 5, 14},
                  {{"Main", "Escaped"}, false, 6, 5},
                  {{"Main", "Escaped"}, true, 6, 21},
                  {{"Main", ""}, false, 7, 5},
                  {{"Main", ""}, true, 7, 9},
                  {{"Main", "Flag"}, true, 7, 23},
                  {{"Main", "Nothing"}, true, 7, 40},
                  {{"Main", "After"}, true, 8, 28},
                  {{"Main", "Last"}, true, 9, 13},
                  {{"Tail"}, false, 10, 6}},
                 "json");
  }
}

}  // namespace
}  // namespace zavrin::text
