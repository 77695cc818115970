/*
 * Tests the settings record from both sides: its JSON form, through encoding and decoding, and the
 * check that validates the default language and the directories. The JSON tests work on strings
 * alone, while the directory tests use real directories below a temporary root. Many cases start
 * from a default record and change only what they are about, so the defaults are part of what is
 * expected.
 */
#include "execute/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "text/json_value.h"

namespace zavrin::execute {

using text::Error;
using text::quoteJson;

namespace {

namespace fs = std::filesystem;

// Spelled out by hand rather than built from the record, so that a changed default, key order or
// indent is noticed. It also serves as decoder input further down.
const char kDefaultFile[] =
    "{\n"
    "\t\"DefaultLanguage\": \"en-US\",\n"
    "\t\"InputPath\": \"translations\",\n"
    "\t\"GoOutputPath\": \"const\",\n"
    "\t\"CompiledOutputPath\": \"compiled\",\n"
    "\t\"GoDictHeader\": \"//goland:noinspection NonAsciiCharacters,GoSnakeCaseUsage\",\n"
    "\t\"CompressCompiled\": true,\n"
    "\t\"AllowBigStrings\": false,\n"
    "\t\"AllowJSONTrailingComma\": false\n"
    "}\n";

TEST(SettingsFileTest, EncodesDefaultsByteForByte) {
  EXPECT_EQ(encodeSettingsFile(ProcessSettings{}), kDefaultFile);
}

TEST(SettingsFileTest, EncodingEscapesStringsAndRoundTrips) {
  ProcessSettings s;
  s.InputPath = "a\"b\\c\n<&>\x01\xE2\x80\xA8é";
  s.AllowBigStrings = true;
  s.OutputCompiled = false;  // never written
  std::string encoded = encodeSettingsFile(s);
  // The key and the trailing comma are part of the searched text, so the match covers the complete
  // value.
  EXPECT_NE(encoded.find(R"("InputPath": "a\"b\\c\n\u003c\u0026\u003e\u0001\u2028é",)"),
            std::string::npos)
      << encoded;
  EXPECT_EQ(encoded.find("OutputCompiled"), std::string::npos);
  // Starts from the defaults, so the two values checked below can only have come from the encoded
  // text.
  ProcessSettings back;
  ASSERT_EQ(decodeSettingsFile(encoded, back), std::nullopt);
  EXPECT_EQ(back.InputPath, s.InputPath);
  EXPECT_TRUE(back.AllowBigStrings);
}

// Each case states its JSON and a function that applies the expected difference to a default
// record. An empty function therefore means that the input must change nothing.
TEST(SettingsFileTest, DecodesByTheKeyRules) {
  struct Case {
    const char* what;
    const char* json;
    void (*change)(ProcessSettings&);  // the expected difference from the defaults
  };
  const Case cases[] = {
      {"empty object keeps defaults", "{}", [](ProcessSettings&) {}},
      {"top-level null keeps defaults", " null\n", [](ProcessSettings&) {}},
      {"the created file gives the defaults", kDefaultFile, [](ProcessSettings&) {}},
      {"exact keys", R"({"InputPath": "in", "CompressCompiled": false})",
       [](ProcessSettings& s) {
         s.InputPath = "in";
         s.CompressCompiled = false;
       }},
      {"keys ignoring case", R"({"inputpath": "in", "ALLOWJSONTRAILINGCOMMA": true})",
       [](ProcessSettings& s) {
         s.InputPath = "in";
         s.AllowJSONTrailingComma = true;
       }},
      {"long s and Kelvin sign fold",
       "{\"AllowBigStrings\": true, \"compre\xC5\xBFsCompiled\": false}",
       [](ProcessSettings& s) {
         s.AllowBigStrings = true;
         // The long s (bytes C5 BF) folds to a plain s and, with the s after it, gives the double
         // s of the field name.
         s.CompressCompiled = false;
       }},
      {"later duplicate wins, exact or folded", R"({"InputPath": "a", "inputPATH": "b"})",
       [](ProcessSettings& s) { s.InputPath = "b"; }},
      {"null keeps the field", R"({"InputPath": null, "CompressCompiled": null})",
       [](ProcessSettings&) {}},
      {"flag-only settings are ignored",
       R"({"OutputCompiled": false, "OutputGoDictionary": false, "IgnoreTimestamps": true})",
       [](ProcessSettings&) {}},
      {"unknown keys of any kind are ignored",
       R"({"Other": [1, {"x": [true, null, -0.5e+3]}], "n": 12, "GoDictHeader": "h"})",
       [](ProcessSettings& s) { s.GoDictHeader = "h"; }},
      {"escapes decode", R"({"DefaultLanguage": "\u0066r\t\/\ud83d\ude00"})",
       [](ProcessSettings& s) { s.DefaultLanguage = "fr\t/\xF0\x9F\x98\x80"; }},
      {"invalid UTF-8 and lone surrogates become U+FFFD", "{\"InputPath\": \"a\xFF\\ud800\"}",
       [](ProcessSettings& s) { s.InputPath = "a\xEF\xBF\xBD\xEF\xBF\xBD"; }},
  };
  for (const auto& c : cases) {
    ProcessSettings got;
    ASSERT_EQ(decodeSettingsFile(c.json, got), std::nullopt) << c.what;
    ProcessSettings want;
    c.change(want);
    // Comparing the encoded texts covers the eight fields the file holds in one step. The three
    // flag-only settings are missing from that text, so they are checked separately on the next
    // line.
    EXPECT_EQ(encodeSettingsFile(got), encodeSettingsFile(want)) << c.what;
    EXPECT_TRUE(got.OutputCompiled && got.OutputGoDictionary && !got.IgnoreTimestamps) << c.what;
  }
}

// Covers two stages of failure: text that does not parse, reported with a zero-based byte offset
// where a character is at fault, and valid JSON whose value has the wrong kind. In "{"a": 01}" the
// number ends after the leading 0, so the 1 at offset 7 is the unexpected character. Kind errors
// name the field as the record spells it, even when the key was written in another case.
TEST(SettingsFileTest, RejectsWrongKindsAndInvalidJson) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"InputPath": 3})", "the value of “InputPath” is a number, but must be a string"},
      {R"({"compresscompiled": "yes"})",
       "the value of “CompressCompiled” is a string, but must be a boolean"},
      {R"({"DefaultLanguage": ["en"]})",
       "the value of “DefaultLanguage” is an array, but must be a string"},
      {R"({"AllowBigStrings": {}})",
       "the value of “AllowBigStrings” is an object, but must be a boolean"},
      {R"({"AllowBigStrings": 1e400})",
       "the value of “AllowBigStrings” is a number, but must be a boolean"},
      {"[]", "the settings must be a JSON object, not an array"},
      {"12", "the settings must be a JSON object, not a number"},
      {"\"x\"", "the settings must be a JSON object, not a string"},
      {"", "unexpected end of JSON input"},
      {"{\"InputPath\": \"a\"", "unexpected end of JSON input"},
      {"{} {}", "invalid character '{' after the top-level value at offset 3"},
      {"{\"a\": 01}", "invalid character '1' after object key:value pair at offset 7"},
      {"{\"a\": \"x\ny\"}", "invalid character '\\x0a' in string literal at offset 8"},
      {"{\"a\",}", "invalid character ',' after object key at offset 4"},
      {"{\"a\": tru}", "invalid character '}' in literal at offset 9"},
      {"{\"a\": 1,}",
       "invalid character '}' looking for the beginning of an object key string at offset 8"},
      {"\xEF\xBB\xBF{}",
       "invalid character '\\xef' looking for the beginning of a value at offset 0"},
  };
  for (const auto& c : cases) {
    ProcessSettings s;
    // A value that differs from the default, so that a record reset to its defaults would be told
    // apart from one left alone.
    s.InputPath = "kept";
    EXPECT_EQ(decodeSettingsFile(c.json, s), c.error) << c.json;
    EXPECT_EQ(s.InputPath, "kept") << c.json;
  }
}

TEST(SettingsFileTest, DeepNestingIsAnErrorNotACrash) {
  // The brackets balance, so depth is the only thing wrong with this text. The key is unknown, yet
  // the error still comes, because parsing finishes before keys are looked up.
  std::string deep = "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  ProcessSettings s;
  auto error = decodeSettingsFile(deep, s);
  ASSERT_TRUE(error.has_value());
  // Matches only the start of the message, which leaves the limit itself out of the test.
  EXPECT_NE(error->find("nesting deeper than"), std::string::npos) << *error;
  // Fifty levels stay within the limit, and the value is then ignored because its key names no
  // field.
  std::string fine = "{\"x\": " + std::string(50, '[') + std::string(50, ']') + "}";
  EXPECT_EQ(decodeSettingsFile(fine, s), std::nullopt);
}

// Gives each test its own temporary directory, since GoogleTest creates a new fixture object per
// test.
class CheckSettingsTest : public ::testing::Test {
 protected:
  // Returns the path without a trailing slash, so that tests can see the check add one. Calling it
  // again for an existing directory is fine, which the loop over identifiers relies on.
  std::string mkdir(const std::string& name) {
    fs::create_directories(root_ + name);
    return root_ + name;
  }
  // Must stay declared before root_, which is initialised from it; members are initialised in
  // declaration order.
  zavrin::test_support::TempDir temp_{"zavrin-settings"};
  std::string root_ = temp_.pathWithSlash();
};

TEST_F(CheckSettingsTest, AllDirectoriesPresentPassAndPathsGetASlash) {
  ProcessSettings s;
  s.InputPath = mkdir("in");
  // Already ends in a slash, which must not be doubled.
  s.GoOutputPath = mkdir("go") + "/";
  s.CompiledOutputPath = mkdir("out");
  // Identifiers are accepted in any letter case, and the check leaves the spelling as given.
  s.DefaultLanguage = "EN-us";
  EXPECT_EQ(s.checkSettings(), std::nullopt);
  EXPECT_EQ(s.InputPath, root_ + "in/");
  EXPECT_EQ(s.GoOutputPath, root_ + "go/");
  EXPECT_EQ(s.CompiledOutputPath, root_ + "out/");
  EXPECT_EQ(s.DefaultLanguage, "EN-us");
  EXPECT_EQ(s.checkSettings(), std::nullopt) << "a second check changes nothing";
  EXPECT_EQ(s.InputPath, root_ + "in/");
}

TEST_F(CheckSettingsTest, ListsEveryMissingDirectoryInOrder) {
  // Both outputs are on by default, so all three paths are checked, in the order input, Go,
  // compiled.
  ProcessSettings s;
  s.InputPath = root_ + "translations";
  s.GoOutputPath = root_ + "const";
  s.CompiledOutputPath = root_ + "compiled";
  EXPECT_EQ(s.checkSettings(), "Directory “Input path” at “" + root_ +
                                   "translations/” could not be opened: No such file or directory\n"
                                   "Directory “Go dictionary path” at “" +
                                   root_ +
                                   "const/” could not be opened: No such file or directory\n"
                                   "Directory “Compiled output path” at “" +
                                   root_ +
                                   "compiled/” could not be opened: No such file or directory");
}

TEST_F(CheckSettingsTest, RegularFileIsNotADirectory) {
  // The temporary stream is closed at the end of this statement, so the file exists before the
  // check runs.
  std::ofstream(root_ + "file") << "x";
  ProcessSettings s;
  s.InputPath = root_ + "file";
  s.OutputGoDictionary = false;
  s.OutputCompiled = false;
  // The message shows the path with the slash added, although looking it up in that form fails;
  // the file is recognised by a second lookup without the slash.
  EXPECT_EQ(s.checkSettings(), "Tried to read directory “Input path” at “" + root_ +
                                   "file/” but it is not a directory");
}

TEST_F(CheckSettingsTest, PathsWithANulByteAreRefused) {
  // The part before the NUL byte exists: cut there, each path would pass.
  const std::string in = mkdir("in");
  ProcessSettings s;
  // The explicit length is needed because a plain literal would end at the NUL byte.
  s.InputPath = in + std::string("\0x", 2);
  // Here the NUL byte is the last character, so a slash is still appended after it: the message
  // shows "/\x00/".
  s.GoOutputPath = in + std::string("/\0", 2);
  s.CompiledOutputPath = in;
  EXPECT_EQ(s.checkSettings(),
            "Directory “Input path” at “" + in +
                "\\x00x/” could not be opened: A path cannot hold a NUL byte\n"
                "Directory “Go dictionary path” at “" +
                in + "/\\x00/” could not be opened: A path cannot hold a NUL byte");
  // A refused path is stored in normalised form too, with the NUL byte kept.
  EXPECT_EQ(s.InputPath, in + std::string("\0x/", 3));

  // The same from the settings file, where JSON writes the byte as an escape.
  ProcessSettings fromFile;
  ASSERT_EQ(decodeSettingsFile(R"({"CompiledOutputPath": "out\u0000x"})", fromFile), std::nullopt);
  fromFile.InputPath = in;
  fromFile.OutputGoDictionary = false;
  EXPECT_EQ(fromFile.checkSettings(),
            "Directory “Compiled output path” at “out\\x00x/” could not be opened: A path cannot "
            "hold a NUL byte");
}

TEST_F(CheckSettingsTest, OutputsThatAreOffAreNotChecked) {
  ProcessSettings s;
  s.InputPath = mkdir("in");
  s.OutputGoDictionary = false;
  s.OutputCompiled = false;
  // A missing directory would be an error if its output were on. The Go path is left exactly as
  // given, without even a slash.
  s.GoOutputPath = root_ + "missing-go";
  s.CompiledOutputPath = root_ + "missing-compiled";
  EXPECT_EQ(s.checkSettings(), std::nullopt);
  EXPECT_EQ(s.GoOutputPath, root_ + "missing-go");
  // Compiled files are still looked up there, so that path is normalised anyway.
  EXPECT_EQ(s.CompiledOutputPath, root_ + "missing-compiled/");
}

// The Kelvin sign in the fourth case counts as a letter because it folds to k, whereas é in the
// last one does not.
TEST_F(CheckSettingsTest, DefaultLanguageIdentifier) {
  struct Case {
    const char* id;
    bool valid;
  };
  const Case cases[] = {
      {"en", true},       {"EN-us", true},      {"zho-HAN", true}, {"\xE2\x84\xAAo", true},
      {"english", false}, {"e", false},         {"en_US", false},  {"en-usa1", false},
      {"en-", false},     {"", false},          {"en-u", false},   {"-en", false},
      {"en-us-x", false}, {"\xC3\xA9n", false},
  };
  for (const auto& c : cases) {
    ProcessSettings s;
    s.DefaultLanguage = c.id;
    s.InputPath = mkdir("in");
    s.OutputGoDictionary = false;
    s.OutputCompiled = false;
    // Stays empty for a valid identifier, which equals the check's "no error" result.
    Error want;
    if (!c.valid) want = std::string("Invalid default language identifier: ") + c.id;
    EXPECT_EQ(s.checkSettings(), want) << c.id;
  }
}

// An empty path gets the slash like any other, and the root directory exists, so the check passes.
TEST_F(CheckSettingsTest, EmptyPathBecomesRoot) {
  ProcessSettings s;
  s.InputPath = "";
  s.OutputGoDictionary = false;
  s.OutputCompiled = false;
  EXPECT_EQ(s.checkSettings(), std::nullopt);
  EXPECT_EQ(s.InputPath, "/");
}

TEST(JsonQuoteTest, EscapesLikeTheSettingsFile) {
  EXPECT_EQ(quoteJson("plain/é"), "\"plain/é\"");
  EXPECT_EQ(quoteJson("\t\r\x1f\x7f\xFF\xE2\x80\xA9"), "\"\\t\\r\\u001f\x7f\\ufffd\\u2029\"");
}

}  // namespace
}  // namespace zavrin::execute
