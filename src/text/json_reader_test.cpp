/*
 * Feeds small JSON documents to fromJsonFile and checks either the tree that comes back or the
 * exact error text. Accepted input is compared as the one-line dump that tree() makes, which puts
 * failures into the same string, so one table can hold both outcomes. Tests of errors alone read
 * parsed.error directly, because line and column are part of what they pin down. The second
 * argument of fromJsonFile switches the tolerance for trailing commas, and the UTF-8 test runs
 * with both settings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/text_tree_dump.h"
#include "text/text_file.h"

namespace zavrin::text {
namespace {

using test_support::dumpTree;
using ::testing::HasSubstr;

// The tree of a JSON text, or "ERROR: " and the message.
std::string tree(const std::string& json, bool allowTrailingComma = false) {
  auto parsed = fromJsonFile(json, allowTrailingComma);
  if (!parsed.ok()) return "ERROR: " + *parsed.error;
  // The dump is a string of its own, finished before `parsed`, which owns the document, goes out
  // of scope.
  return dumpTree(parsed.value->top());
}

TEST(JsonReader, BuildsTheOrderedTree) {
  // The fields are std::string because two rows are concatenated at run time: "1" and 310 zeros
  // make 1e310, above the largest double of about 1.8e308.
  struct Case {
    std::string json;
    std::string tree;
  };
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"b": 1, "a": 2, "b": 3})", "{b: 1, a: 2, b: 3}"},
      {R"({"ns": {"id": "Hello", "p": {"one": "x"}}, "e": {}})",
       "{ns: {id: Hello, p: {one: x}}, e: {}}"},
      {R"({"t": true, "f": false, "n": null, "list": [1, "a", {}]})",
       "{t: true, f: false, n: null, list: [1, a, {}]}"},
      // numbers keep their source text
      {R"({"a": 1.50, "b": 1.0, "c": -0, "d": 1e3, "e": 1E+03, "f": 12345678901234567890123})",
       "{a: 1.50, b: 1.0, c: -0, d: 1e3, e: 1E+03, f: 12345678901234567890123}"},
      // also beyond the range of a double
      {R"({"a": 1e400, "b": -1E+400, "c": 1e-400, "d": 0.5e99999999999, "e": [2]})",
       "{a: 1e400, b: -1E+400, c: 1e-400, d: 0.5e99999999999, e: [2]}"},
      {"[1" + std::string(310, '0') + ".5]", "[1" + std::string(310, '0') + ".5]"},
      {"-" + std::string(311, '9'), "-" + std::string(311, '9')},
      // escapes are resolved in names and texts
      {R"({"k\u00e9y": "tab\there \"q\" \ud83d\ude00 \/"})",
       "{k\xC3\xA9y: tab\there \"q\" \xF0\x9F\x98\x80 /}"},
      // a top level that is not an object is no parse error
      {"[1, 2]", "[1, 2]"},
      {"\"text\"", "text"},
      {" \n 12 \n", "12"},
      {"\xEF\xBB\xBF{\"a\": 1}", "{a: 1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(tree(c.json), c.tree) << c.json;
}

TEST(JsonReader, EscapedNulStaysInsideTheText) {
  // The raw literal holds the six characters of the escape, not a NUL, so the conversion to
  // std::string does not cut the input short.
  auto parsed = fromJsonFile(R"({"a": "x\u0000y"})", false);
  ASSERT_TRUE(parsed.ok());
  // The length 3 is explicit because a view built from the bare literal would end at the NUL and
  // hold just "x".
  EXPECT_EQ(parsed.value->top().getObject()->getValue("a")->getString(),
            std::string_view("x\0y", 3));
}

TEST(JsonReader, ReportsErrorsWithLineAndColumn) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Columns are 1-based and count characters, not bytes: in the row with two é the x is at column
  // 8, though it is the tenth byte. A lone low surrogate is reported just past the string's
  // closing quote (column 15), a broken pair at its backslash (column 8).
  const Case cases[] = {
      {"", "Error parsing JSON File: The document is empty at line 1, column 1"},
      {"{\n  \"a\": 1\n  \"b\": 2\n}",
       "Error parsing JSON File: Missing a comma or '}' after an object member at line 3, "
       "column 3"},
      {"{\"\xC3\xA9\xC3\xA9\": x}", "Error parsing JSON File: Invalid value at line 1, column 8"},
      {"{\"a\": 1} 2",
       "Error parsing JSON File: The document root must not be followed by other values at line "
       "1, column 10"},
      {"{\"a\": \"\\uDC00\"}",
       "Error parsing JSON File: Invalid escape: a lone UTF-16 surrogate at line 1, column 15"},
      {"{\"a\": 1, \"b\": \"\\\\ \\udfff\"}",
       "Error parsing JSON File: Invalid escape: a lone UTF-16 surrogate at line 1, column 26"},
      {"{\"a\": \"\\uD800x\"}",
       "Error parsing JSON File: The surrogate pair in string is invalid at line 1, column 8"},
      // malformed numbers, whatever their size
      {"[-]", "Error parsing JSON File: Invalid value at line 1, column 3"},
      {"[1.e3]", "Error parsing JSON File: Miss fraction part in number at line 1, column 4"},
      {"[1e400e]",
       "Error parsing JSON File: Missing a comma or ']' after an array element at line 1, "
       "column 7"},
      {"[1E+]", "Error parsing JSON File: Miss exponent in number at line 1, column 5"},
      {"[01]",
       "Error parsing JSON File: Missing a comma or ']' after an array element at line 1, "
       "column 3"},
  };
  for (const Case& c : cases) {
    auto parsed = fromJsonFile(c.json, false);
    // An ASSERT, since the next line dereferences the error, which a successful parse would not
    // provide.
    ASSERT_FALSE(parsed.ok()) << c.json;
    EXPECT_EQ(*parsed.error, c.message) << c.json;
  }
  // Eight characters, a line feed and the NUL make 10. Without the length the string would stop
  // before the NUL and parse without error.
  auto nul = fromJsonFile(std::string("{\"a\": 1}\n\0", 10), false);
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(*nul.error, "Error parsing JSON File: Invalid value (a NUL byte) at line 2, column 1");
}

TEST(JsonReader, RejectsInvalidUtf8OnTheRawBytes) {
  for (bool trailing : {false, true}) {
    // In order: a byte that UTF-8 never uses, an overlong "/", an encoded surrogate, and a bad
    // byte outside any string, right where a trailing comma is looked for.
    for (const char* bytes : {"{\"a\": \"\xFF\"}", "{\"a\": \"\xC0\xAF\"}",
                              "{\"a\": \"\xED\xA0\x80\"}", "{\"a\": 1,\n\xFF}"}) {
      auto parsed = fromJsonFile(bytes, trailing);
      ASSERT_FALSE(parsed.ok());
      EXPECT_EQ(*parsed.error, "File is not utf8 valid") << testing::PrintToString(bytes);
    }
  }
}

TEST(JsonReader, RemovesTrailingCommasBeforeALineBreakAndBrace) {
  struct Case {
    const char* json;
    const char* tree;  // with trailing commas allowed
  };
  const Case cases[] = {
      {"{\"a\": 1,\n}", "{a: 1}"},
      {"{\"a\": {\"b\": 2,\r\n\t  },\n \"c\": 3,\n\n}", "{a: {b: 2}, c: 3}"},
      {"{\"a\": 1,\n  \n}", "{a: 1}"},
      // not touched: the brace on the same line, a bracket, no brace at all
      {"{\"a\": 1, }",
       "ERROR: Error parsing JSON File: Missing a name for object member at "
       "line 1, column 10"},
      {"{\"a\": [1,\n]}", "ERROR: Error parsing JSON File: Invalid value at line 2, column 1"},
      // places are those of the file as written, also after the line breaks a comma took
      {"{\"a\": 1,\n}\n{",
       "ERROR: Error parsing JSON File: The document root must not be "
       "followed by other values at line 3, column 1"},
      {"{\"a\": {\"b\": 1,\n\n\n},\n \"c\": 2\n \"d\": 3}",
       "ERROR: Error parsing JSON File: Missing a comma or '}' after an object member at line 6, "
       "column 2"},

  };
  for (const Case& c : cases) EXPECT_EQ(tree(c.json, true), c.tree) << c.json;
  // The first row's input again with the tolerance off: the comma stays, and the brace is met
  // where a name is due.
  EXPECT_THAT(tree("{\"a\": 1,\n}", false), HasSubstr("Missing a name for object member"));
}

TEST(JsonReader, StopsDeepNesting) {
  // The brackets balance, so depth is the sole reason to refuse; the 1001st "[" is at column 1001.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(tree(deep),
            "ERROR: Error parsing JSON File: Objects and arrays nested deeper than "
            "1000 levels at line 1, column 1001");
  // These objects are never closed, so the depth error has to come before the end of the input is
  // reached.
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_THAT(tree(objects), HasSubstr("nested deeper than 1000 levels"));
  // Exactly 1000 levels still pass, which fixes the limit as inclusive. It is separate from
  // kMaxJsonDepth, the 200 levels declared beside parseJson.
  const std::string fine = std::string(1000, '[') + std::string(1000, ']');
  EXPECT_TRUE(fromJsonFile(fine, false).ok());
}

}  // namespace
}  // namespace zavrin::text
