// Rendering compiled texts into Go comments, the content of one generated file, and the
// Go name checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "go/go_source.h"
#include "go/go_writer.h"
#include "support/hand_built_language.h"

namespace zavrin::go {

using model::Language;
using model::namespace_;
using model::translationIDNameAndVars;

namespace {

using test_support::buildDefaultLanguage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Takes numbers so that zero bytes and bytes above 0x7F can be listed without ending the string or
// running into a following hex digit.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

// Renders as if inside namespace Main. The variables come from `entry` and not from the language,
// whose Card has none, so the records in the tests use 1 for Count, 2 for When and 3 for Name.
class RenderTest : public ::testing::Test {
 protected:
  // Main: Hello (0), Card (1); Other: Shared (2).
  std::unique_ptr<Language> lang = buildDefaultLanguage(
      {{"Main", {{"Hello", "Hello"}, {"Card", "x"}}}, {"Other", {{"Shared", "y"}}}});
  translationIDNameAndVars entry{
      "Card", {{"Count", 8}, {"When", 10}, {"Name", 1}}};  // Floating, DateTime, String

  std::string render(const std::string& text, CommentKind kind = CommentKind::Line) {
    return getTranslationWithVarsAsString(entry, text, *lang->dict, "Main", kind);
  }
};

TEST_F(RenderTest, LiteralBytesAndEscapes) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"Hello world", "Hello world"},
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {bytes({7, 8, 11, 12}), "\\a\\b\\v\\f"},
      {bytes({0, 1, 0x1f, 0x7f}), "\\x00\\x01\\x1f\x7f"},
      {"back\\n", "back\\\\n"},    // a backslash before n is doubled
      {"two\\\\", "two\\\\\\\\"},  // two backslashes become four
      {"\\x41 \\u00e9", "\\\\x41 \\\\u00e9"},
      {"\\q \\N \\", "\\q \\N \\"},                              // other backslashes are copied
      {"caf\xC3\xA9 \xE2\x80\xAE", "caf\xC3\xA9 \xE2\x80\xAE"},  // valid UTF-8 is kept
      {"\x80", "\\x80"},                                         // a lone continuation byte
      {"end\xC3", "end\\xc3"},                                   // a sequence cut short
      {"\xC0\x80", "\\xc0\\x80"},                                // overlong form
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                       // surrogate
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},              // above U+10FFFF
      {"\xEF\xBB\xBF"
       "BOM",
       "\\ufeffBOM"},
      {"a */ b", "a */ b"},  // harmless in a line comment
  };
  // The hex escapes are in lower case and 0x7F passes unchanged. In the invalid sequences each
  // byte is escaped on its own, because decoding starts again one byte later.
  for (const Case& c : cases) EXPECT_EQ(render(c.text), c.want) << c.want;
}

TEST_F(RenderTest, BlockCommentNeverClosesEarly) {
  EXPECT_EQ(render("a */ b **/ /* c", CommentKind::Block), "a *\\/ b **\\/ /* c");
  // The "*" and "/" may meet across a backslash that is copied or a record.
  EXPECT_EQ(render("*" + bytes({0xFF, 0, 0x0C}) + "/", CommentKind::Block), "*{{.PluralCount}}/");
}

TEST_F(RenderTest, VariableRecords) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {bytes({0xFF, 0, 0x0C}), "{{.PluralCount}}"},
      {"Hi " + bytes({0xFF, 3, 1}) + "!", "Hi {{.Name}}!"},
      {bytes({0xFF, 1, 0xF8, 8, 2}), "{{.Count|-08.2}}"},
      {bytes({0xFF, 1, 0x88}), "{{.Count|0}}"},
      {bytes({0xFF, 1, 0x98, 0}), "{{.Count|00}}"},
      {bytes({0xFF, 1, 0x28, 3}), "{{.Count|.3}}"},
      {bytes({0xFF, 2, 0x0A, 8}) + "%Y-%m-%d", "{{.When!%Y-%m-%d}}"},
      {bytes({0xFF, 2, 0x1A, 4, 2}) + "\n*", "{{.When|4!\\n*}}"},
      {bytes({0xFF, 4, 1}), "{{.ERROR_BAD_VAR_INDEX}}"},
  };
  // In the third case the bytes after the flags are width 8 and precision 2. The fifth has the
  // zero flag and a width of 0, which gives "00". For When, the byte before the specifier is its
  // length: 8 for %Y-%m-%d, and 2 for a newline and a star, after a width of 4. Index 4 is one
  // more than the entry has.
  for (const Case& c : cases) EXPECT_EQ(render(c.text), c.want) << c.want;
}

TEST_F(RenderTest, EmbeddedTranslations) {
  EXPECT_EQ(render(bytes({0xFF, 0, 0x0E, 0, 0, 0, 0})), "{{*Hello}}");
  // The index takes four bytes, lowest first, so this is 2. The full stop after it shows that the
  // record ends where it should.
  EXPECT_EQ(render(bytes({0xFF, 0, 0x0E, 2, 0, 0, 0}) + "."), "{{*Other.Shared}}.");
  // The bytes 0, 1, 0, 0 make 256, far above the three IDs of the dictionary.
  EXPECT_EQ(render(bytes({0xFF, 0, 0x0E, 0, 1, 0, 0})), "{{*NOT_FOUND}}");
}

TEST_F(RenderTest, RecordsCutShort) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"a" + bytes({0xFF}), "a{{.STRING_ENDED_EARLY|STRING_ENDED_EARLY}}"},
      {bytes({0xFF, 1}), "{{.Count|STRING_ENDED_EARLY}}"},
      {bytes({0xFF, 1, 0x38, 5}), "{{.Count|5.STRING_ENDED_EARLY}}"},
      {bytes({0xFF, 2, 0x0A}), "{{.When!STRING_ENDED_EARLY}}"},
      {bytes({0xFF, 2, 0x0A, 5, 'a'}), "{{.When!STRING_ENDED_EARLY}}"},
      {bytes({0xFF, 0, 0x0E, 1, 0}), "{{*STRING_ENDED_EARLY}}"},
  };
  // A lone 0xFF lacks both index and flags and gives two placeholders. In the third case the width
  // 5 is there but the precision is not. In the fifth the length promises 5 bytes and one follows,
  // so the partial specifier is dropped. The last has two of the four index bytes.
  for (const Case& c : cases) EXPECT_EQ(render(c.text), c.want) << c.want;
}

// True when `s` decodes as UTF-8 the way Go's source reader accepts it.
bool goAcceptsInComment(std::string_view s) {
  // Decodes by hand instead of calling the helper the renderer uses, so that a mistake in one is
  // not repeated in the other. Control bytes count as failures too, because the renderer must have
  // escaped them.
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x20) return false;
    if (b < 0x80) {
      ++i;
      continue;
    }
    const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // The length above is only a guess from the first byte. Continuation bytes and bytes from 0xF8
    // on are refused here, as is a sequence running past the end.
    if (b < 0xC0 || b >= 0xF8 || s.size() - i < len) return false;
    // Keeps the payload bits of the first byte: for length 2 the mask is 0x1F. C3 A9 gives 3, then
    // 3 * 64 + 0x29 = 0xE9.
    uint32_t cp = b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      const unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    // Smallest code point for each length, with the length as index. C0 80 decodes to 0, below
    // 0x80, and so is refused as overlong.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000) || cp == 0xFEFF) {
      return false;
    }
    i += len;
  }
  return true;
}

TEST_F(RenderTest, AnyBytesGiveASafeBlockComment) {
  // Every string of up to four bytes from a pool of record, escape, comment and UTF-8 bytes.
  const std::string pool = bytes({'*', '/', '\\', 'n', 0xFF, 0x00, 0x01, 0x02, 0x0A, 0x0E, 0x30,
                                  0xC3, 0xED, 0xEF, 0xBB, 0xBF, 0xA0});
  // One string shared by all levels: each adds a byte, descends and removes it again.
  std::string text;
  // A lambda cannot name itself, so it gets itself as `self`. It must return void for the ASSERT
  // macros, which leave only the current call when they fail.
  auto visit = [&](auto&& self, size_t depth) -> void {
    // The prefix is the one a generated comment has, so a pair formed with the text before it
    // would show up as well.
    const std::string out = "/*X = " + render(text, CommentKind::Block);
    ASSERT_TRUE(goAcceptsInComment(out)) << out;
    ASSERT_EQ(out.find("*/"), std::string::npos) << out;
    // With 17 bytes in the pool this visits 1 + 17 + 289 + 4913 + 83521 = 88741 strings. Checking
    // comes before the return, so those of length four are included.
    if (depth == 4) return;
    for (char c : pool) {
      text.push_back(c);
      self(self, depth + 1);
      text.pop_back();
    }
  };
  visit(visit, 0);
}

TEST(GoFileContentTest, WorkedExample) {
  auto lang =
      buildDefaultLanguage({{"Main",
                             {{"Hello", "Hello world"},
                              {"Welcome", "Welcome " + bytes({0xFF, 1, 1}) + "!", {{"Name", 1}}},
                              {"Items", bytes({0xFF, 0, 0x0C}) + " items"}}}});
  const namespace_& ns = lang->dict->namespaces.at("Main");
  // Only the first constant has a type and a value. Go repeats that expression for the ones below,
  // so Welcome becomes 1 and Items 2. Welcome gets a block comment because it has a variable, the
  // others a line comment.
  EXPECT_EQ(createGoFileContent(ns, *lang, "// header\n"),
            "package Main\n\nimport \"" + std::string(kTranslatePackageImportPath) +
                "\"\n\n// header\nconst (\n"
                "\t//Hello = Hello world\n"
                "\tHello translate.TransIndex = iota + 0\n\n"
                "\t/*Welcome = Welcome {{.Name}}!\n"
                "\tVariableOrder = Name[String]*/\n"
                "\tWelcome\n\n"
                "\t//Items = {{.PluralCount}} items\n"
                "\tItems\n"
                ")\n");
}

TEST(GoFileContentTest, LaterNamespaceStartsAtItsFirstIndex) {
  auto lang = buildDefaultLanguage(
      {{"A", {{"X", "x"}, {"Y", "y"}}}, {"B", {{"Z", "z", {{"V*/", 2}, {"W", 10}}}}}});
  std::string out;
  createGoFileConstants(lang->dict->namespaces.at("B"), *lang, out);
  EXPECT_EQ(out,
            "\t/*Z = z\n\tVariableOrder = V*\\/[Integer], W[DateTime]*/\n"
            "\tZ translate.TransIndex = iota + 2\n");
}

TEST(GoFileContentTest, EmptyNamespaceImportsBlank) {
  auto lang = buildDefaultLanguage({{"Empty", {}}});
  EXPECT_EQ(createGoFileContent(lang->dict->namespaces.at("Empty"), *lang, ""),
            "package Empty\n\nimport _ \"" + std::string(kTranslatePackageImportPath) +
                "\"\n\nconst (\n)\n");
}

TEST(GoNamesTest, PackageNames) {
  // Func passes because keywords are compared with their case, and so does a package called
  // translate.
  for (const char* ok : {"Main", "ns_2", "_x", "translate", "Func"}) {
    EXPECT_THAT(checkGoPackageName(ok), IsEmpty()) << ok;
  }
  struct Case {
    const char* name;
    const char* reason;
  } bad[] = {
      {"func", "it is a Go keyword"},
      {"type", "it is a Go keyword"},
      {"_", "it is the blank identifier"},
      {"main", "package main is reserved for Go programs"},
      {"1abc", "it is not a Go identifier of ASCII letters, digits and underscores"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "it is not a Go identifier of ASCII letters, digits and underscores"},
      {"", "it is not a Go identifier of ASCII letters, digits and underscores"},
  };
  for (const Case& c : bad) {
    // The empty name and names with letters outside ASCII fail the identifier check, which comes
    // before the checks for keywords and main.
    EXPECT_THAT(checkGoPackageName(c.name),
                ElementsAre(std::string("Namespace “") + c.name +
                            "” cannot be a Go package name: " + c.reason));
  }
}

TEST(GoNamesTest, ConstantNames) {
  namespace_ ns;
  ns.name = "Main";
  // D9 A3 is a decimal digit of another script and passes. C2 B2, a superscript two, and E2 85 A0,
  // a Roman numeral, are numbers but not decimal digits and are refused.
  for (const char* id : {"Ok", "A\xC3\xB6\xC3\x9F_9", "X\xD9\xA3", "X\xC2\xB2", "X\xE2\x85\xA0",
                         "lower", "", "Ok", "Bad\xFF"}) {
    ns.idsInOrder.push_back({id, {}});
  }
  // Errors come in the order of the IDs, and of the two Ok only the second is reported. For the
  // last ID the prefix holds the raw byte while the quoted character is escaped.
  EXPECT_THAT(
      checkGoConstantNames(ns),
      ElementsAre(
          "Main.X\xC2\xB2: Cannot be a Go constant name: “\xC2\xB2” is not a letter, a decimal "
          "digit or an underscore",
          "Main.X\xE2\x85\xA0: Cannot be a Go constant name: “\xE2\x85\xA0” is not a letter, a "
          "decimal digit or an underscore",
          "Main.lower: Cannot be a Go constant name: must start with an upper case character (A-Z)",
          "Main.: Cannot be a Go constant name: must start with an upper case character (A-Z)",
          "Main.Ok: Used more than once",
          "Main.Bad\xFF: Cannot be a Go constant name: “\\xff” is not a letter, a decimal digit "
          "or an underscore"));
}

}  // namespace
}  // namespace zavrin::go
