/*
 * Feeds small sets of (key, text) members to the value compiler and compares errors, warnings,
 * rules, embedded IDs and compiled bytes with hand-written expectations. The fixture holds a
 * dictionary of two namespaces and one entry; both outlive a single compile, so a default-language
 * compile leaves its declared variables in the entry for the test to inspect, while other
 * languages are checked against whatever the test put there. Members are string views, so the
 * strings behind them must live until the compile returns; results own their strings. Member kinds
 * and type names are tested without the fixture, by calling their functions directly.
 */
#include "compiler/translation_values.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "compiler/plural_rule.h"

namespace zavrin::compiler {

using model::languageDict;
using model::namespace_;
using model::pluralRule;
using model::TransIndex;
using model::translationIDNameAndVars;
using model::translationIDVar;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Expected records contain zero bytes and bytes above 0x7F, so they are built number by number. A
// C string would end at the first zero, and a hex escape in a literal would swallow any hex digits
// that follow it.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Main holds Welcome (0) and Other (1); Shared holds Other (2) and Far, whose index shows
// the byte order of embedded records.
languageDict makeDict() {
  languageDict dict;
  // Adds one namespace to both the ordered name list and the map, which have to agree on its
  // index.
  auto add = [&](const std::string& name,
                 std::initializer_list<std::pair<std::string, TransIndex>> ids) {
    namespace_ ns;
    ns.name = name;
    // Read before the name is appended, so the index is the position the name is about to take: 0
    // for Main, 1 for Shared.
    ns.index = dict.namespacesInOrder.size();
    for (const auto& [id, index] : ids) ns.ids[id] = index;
    dict.namespacesInOrder.push_back(name);
    dict.namespaces[name] = std::move(ns);
  };
  add("Main", {{"Welcome", 0}, {"Other", 1}});
  // The four bytes of Far's index all differ, so a record that starts with 0x0D and ends with 0x0A
  // can only be little-endian. Shared.Other has the same ID name as Main.Other but index 2, which
  // shows which namespace a reference was resolved in.
  add("Shared", {{"Other", 2}, {"Far", 0x0A0B0C0D}});
  return dict;
}

// GoogleTest builds a new fixture for each test, so nothing leaks between tests. Within one test,
// entry_ carries over from compile to compile.
class TranslationValues : public ::testing::Test {
 protected:
  // Compiles in namespace Main, so a reference without a namespace resolves there. With isDefault
  // the entry's variables are cleared and refilled; without it they are only read. No language is
  // passed, so category keys are not judged by CLDR rules.
  CompiledValue compile(const std::vector<ValueMember>& members, bool isDefault = true,
                        bool allowBigStrings = false) {
    return addTranslationIDFromTextFile(members, "Main", dict_, entry_,
                                        CompileOptions{allowBigStrings}, isDefault);
  }

  // One "^" variant with the usual declarations: Count (1, Floating), Name (2, String),
  // When (3, DateTime), n (4, Integer).
  CompiledValue compileWithDeclarations(std::string_view text) {
    // The variant stands between the declarations on purpose: When and n are declared after the
    // text that uses them, which works only because all members are read before any text is
    // compiled. Indexes start at 1 because PluralCount holds 0. The mixed letter case of the types
    // is also part of the check.
    return compile({{"Count", "Floating"},
                    {"Name", "sTrInG"},
                    {"^", text},
                    {"When", "datetime"},
                    {"n", "INTEGER"}});
  }

  // Tests may add namespaces to it before they compile; the compiler itself only reads it.
  languageDict dict_ = makeDict();
  translationIDNameAndVars entry_{"Welcome", {}};
};

// Source text and the exact bytes it must become. Both are std::string because either may hold
// zero bytes, as the expected result of \x00 does.
struct TextCase {
  std::string text;
  std::string compiled;
};

TEST_F(TranslationValues, PlainStringIsOneCatchAllVariantWithItsText) {
  auto value = compile({{"^", "Hello"}});
  EXPECT_THAT(value.errors, IsEmpty());
  EXPECT_THAT(value.warnings, IsEmpty());
  EXPECT_THAT(value.texts, ElementsAre("Hello"));
  // A value-initialized rule is the catch-all that "^" stands for.
  EXPECT_THAT(value.rules, ElementsAre(pluralRule{}));
  EXPECT_THAT(value.embeddedTIDs, IsEmpty());
  // PluralCount is usable in every value but is implied, so it does not show up among the recorded
  // variables.
  EXPECT_THAT(entry_.vars, IsEmpty());
}

TEST_F(TranslationValues, VariableUsesBecomeRecordsWithFlagsWidthPrecisionAndSpecifier) {
  // The flag byte has the type in its low four bits and one bit per option above: 0x80 for a
  // leading 0, 0x40 for -, 0x20 for a precision, 0x10 for a width. So "- 0 8 . 2" on Count (type
  // 8) gives 0xF8, then width 8 and precision 2. A lone 0 is just the flag (0x82), but 00 is the
  // flag plus a width of 0 (0x92, 0). Spaces are allowed after the dot but not before it, where
  // the text stays literal. A specifier on a type other than DateTime is dropped here without an
  // error.
  const TextCase cases[] = {
      {"Hi {{.Name}}!", "Hi " + bytes({0xFF, 2, 1}) + "!"},
      {"{{. Count | - 0 8 . 2 }}", bytes({0xFF, 1, 0xF8, 8, 2})},
      {"{{ .Count}}", "{{ .Count}}"},
      {"{{.Count}", "{{.Count}"},
      {"{{.n|0}}", bytes({0xFF, 4, 0x82})},
      {"{{.n|00}}", bytes({0xFF, 4, 0x92, 0})},
      {"{{.n|007}}", bytes({0xFF, 4, 0x92, 7})},
      {"{{.n|-}}", bytes({0xFF, 4, 0x42})},
      {"{{.n|.3}}", bytes({0xFF, 4, 0x22, 3})},
      {"{{.n|12.0}}", bytes({0xFF, 4, 0x32, 12, 0})},
      {"{{.n|255.255}}", bytes({0xFF, 4, 0x32, 255, 255})},
      {"{{.n|}}", bytes({0xFF, 4, 2})},
      {"{{.When!%Y-%m-%d}}", bytes({0xFF, 3, 0x0A, 8}) + "%Y-%m-%d"},
      {"{{.When | 5 ! %H }}", bytes({0xFF, 3, 0x1A, 5, 2}) + "%H"},
      {"{{.Name!x}}", bytes({0xFF, 2, 1})},
      {"{{.PluralCount}}", bytes({0xFF, 0, 0x0C})},
      {"{{.Count}}{{.Name}}", bytes({0xFF, 1, 8, 0xFF, 2, 1})},
      {"{{{.n}}}", "{" + bytes({0xFF, 4, 2}) + "}"},
  };
  for (const auto& c : cases) {
    auto value = compileWithDeclarations(c.text);
    EXPECT_THAT(value.errors, IsEmpty()) << c.text;
    EXPECT_THAT(value.texts, ElementsAre(c.compiled)) << c.text;
  }
}

TEST_F(TranslationValues, DateTimeSpecifierOf255BytesFitsItsLengthByte) {
  // The largest length a single byte can state; the error cases below use 256 bytes, one more, and
  // expect a refusal.
  std::string specifier(255, 'Y');
  auto value = compileWithDeclarations("{{.When!" + specifier + "}}");
  EXPECT_THAT(value.errors, IsEmpty());
  EXPECT_THAT(value.texts, ElementsAre(bytes({0xFF, 3, 0x0A, 255}) + specifier));
}

TEST_F(TranslationValues, EscapesAreResolvedInLiteralText) {
  const TextCase cases[] = {
      {"\\u00e9", "\xC3\xA9"},
      {"\\u00e9a", "\xE0\xBA\x9A"},  // five digits: U+0E9A
      {"\\U01F600", "\xF0\x9F\x98\x80"},
      {"\\u41", "A"},
      {"\\ue000", "\xEE\x80\x80"},
      {"\\x41\\X4a", "AJ"},
      {"\\x00", std::string(1, '\0')},
      {"\\xfe", "\xFE"},
      {"\\q", "\\q"},
      {"\\x4", "\\x4"},
      {"\\u4", "\\u4"},
      {"end\\", "end\\"},
      {"\\\\n", "\\n"},
      {"\\a\\b\\f\\n\\r\\t\\v\\N\\T", "\a\b\f\n\r\t\v\n\t"},
      {"\\x7b\\x7b.n}}", "{{.n}}"},  // braces from escapes never form a variable use
      {"\\x7b\\x7b*Other}}", bytes({0xFF, 0, 0x0E, 1, 0, 0, 0})},
      {"\\{{.n}}", "\\" + bytes({0xFF, 4, 2})},
  };
  for (const auto& c : cases) {
    auto value = compileWithDeclarations(c.text);
    EXPECT_THAT(value.errors, IsEmpty()) << c.text;
    EXPECT_THAT(value.texts, ElementsAre(c.compiled)) << c.text;
  }
}

TEST_F(TranslationValues, EmbeddedTranslationsBecomeSevenByteRecordsListedOnce) {
  // Both variants feed one list of embedded IDs. The first text names Far, then Main.Other; the
  // second adds only Shared.Other, although it uses all three. Spaces around the namespace, the
  // dot and the ID are accepted.
  auto value = compile({{"=1", "{{*Shared.Far}} {{*Other}}"},
                        {"^", "{{* Other }}{{* Shared . Other}}{{*Shared.Far}}"}});
  EXPECT_THAT(value.errors, IsEmpty());
  std::string far = bytes({0xFF, 0, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A});
  std::string other = bytes({0xFF, 0, 0x0E, 1, 0, 0, 0});
  std::string sharedOther = bytes({0xFF, 0, 0x0E, 2, 0, 0, 0});
  EXPECT_THAT(value.texts, ElementsAre(far + " " + other, other + sharedOther + far));
  EXPECT_THAT(value.embeddedTIDs, ElementsAre(0x0A0B0C0Du, 1u, 2u));
}

TEST_F(TranslationValues, ManyEmbeddedTranslationsAreListedOnceInFirstOrder) {
  // Enters the map only and not the ordered name list; references are found by the map key.
  namespace_& many = dict_.namespaces["Many"];
  for (TransIndex k = 0; k < 50; ++k) many.ids["e" + std::to_string(k)] = 100 + k;
  std::string first, second;
  std::vector<TransIndex> expected;
  // Counts down, so the expected order 149 to 100 is the reverse of the index order. A list that
  // was sorted by index instead of kept in order of appearance would fail.
  for (int k = 49; k >= 0; --k) {
    first += "{{*Many.e" + std::to_string(k) + "}}";
    expected.push_back(100 + static_cast<TransIndex>(k));
  }
  for (int k = 0; k < 50; k += 2) second += "{{*Many.e" + std::to_string(k) + "}}";
  second += "{{*Other}}";
  expected.push_back(1);
  // The second variant repeats references already seen, first the even ones and then the whole
  // first text, so only Main.Other (1) is new and it must come last.
  auto value = compile({{"^", first}, {"=1", second + first}});
  EXPECT_THAT(value.errors, IsEmpty());
  EXPECT_EQ(value.embeddedTIDs, expected);
  // The next value starts with nothing seen.
  EXPECT_THAT(compile({{"^", "{{*Many.e7}}"}}).embeddedTIDs, ElementsAre(107u));
}

// The bytes of a variable record can look like an escape (index 0x5C is a backslash, and
// the flag byte 0x42 a "B") or like an embedded reference (index and flag 0x7B are braces,
// width 0x2A a star); the later passes must leave them alone.
TEST_F(TranslationValues, RecordsPassTheLaterPassesUnchanged) {
  std::vector<std::string> names;
  std::vector<ValueMember> members;
  // All names are stored before any member views them. Growing the vector later would move the
  // short strings, whose characters may lie inside the string objects, and leave the views
  // dangling.
  for (int k = 1; k <= 123; ++k) names.push_back("v" + std::to_string(k));
  for (int k = 1; k <= 123; ++k) {
    members.emplace_back(names[k - 1], k == 123 ? "Currency" : k == 100 ? "DateTime" : "Integer");
  }
  members.emplace_back("=1", "{{.v92|-}}");
  // With type 11 (Currency), the flags for -, width and precision make 0x7B. The record's bytes
  // after 0xFF then read "{{*A", and the literal "}}" behind them completes what looks like a
  // reference to an ID named A.
  members.emplace_back("=2", "{{.v123|-42.65}}}}");
  // The specifier is the 10 bytes between the exclamation mark and the closing braces: an
  // unresolved \n followed by "{{*Other". Neither later pass may touch it, because its length byte
  // is already written.
  members.emplace_back("=3", "{{.v100!\\n{{*Other}}");
  auto value = compile(members);
  EXPECT_THAT(value.errors, IsEmpty());
  EXPECT_THAT(value.embeddedTIDs, IsEmpty());
  EXPECT_THAT(value.texts,
              ElementsAre(bytes({0xFF, 92, 0x42}), bytes({0xFF, 123, 0x7B, 42, 65}) + "}}",
                          bytes({0xFF, 100, 0x0A, 10}) + "\\n{{*Other"));
  EXPECT_EQ(entry_.vars.size(), 123u);
}

// Expected messages, in order, and the text that is still produced despite them.
struct ErrorCase {
  std::string text;
  std::vector<std::string> errors;
  std::string compiled;
};

TEST_F(TranslationValues, TextErrorsCarryRuleAndUsePrefixesAndLeaveTheRestCompiled) {
  // One byte longer than a DateTime specifier may be.
  const std::string x(256, 'x');
  // A faulty use still leaves a record, reduced to what was valid. An unknown variable becomes
  // index 0 with type 0 and keeps its flags (0x40 for -). A width of 256 loses all flags, while
  // -1.00000999 keeps the minus and width 1 (0x52, 1) and loses only the precision. A DateTime
  // without a usable specifier gets no length byte. Bad escapes and unresolved references vanish
  // from the text. Var #n counts the uses within one text, the good ones too, so Nmae after Name
  // is #2.
  const ErrorCase cases[] = {
      {"Hi {{.Name}} {{.Nmae}}",
       {"Rule #1 Var #2 \u201CNmae\u201D: Unknown variable found"},
       "Hi " + bytes({0xFF, 2, 1, ' ', 0xFF, 0, 0})},
      {"{{.Nmae|-}}",
       {"Rule #1 Var #1 \u201CNmae\u201D: Unknown variable found"},
       bytes({0xFF, 0, 0x40})},
      {"{{.n|5.}}",
       {"Rule #1 Var #1 \u201Cn\u201D: Flags \u201C5.\u201D are invalid"},
       bytes({0xFF, 4, 2})},
      {"{{.n|-x}}",
       {"Rule #1 Var #1 \u201Cn\u201D: Flags \u201C-x\u201D are invalid"},
       bytes({0xFF, 4, 2})},
      {"{{.n|256}}",
       {"Rule #1 Var #1 \u201Cn\u201D: The width (256) cannot be greater than 255"},
       bytes({0xFF, 4, 2})},
      {"{{.n|-1.00000999}}",
       {"Rule #1 Var #1 \u201Cn\u201D: The precision (999) cannot be greater than 255"},
       bytes({0xFF, 4, 0x52, 1})},
      {"{{.When}}",
       {"Rule #1 Var #1 \u201CWhen\u201D: This variable type (DateTime) requires a specifier (a "
        "value after an exclamation mark)"},
       bytes({0xFF, 3, 0x0A})},
      {"{{.When ! }}",
       {"Rule #1 Var #1 \u201CWhen\u201D: This variable type (DateTime) requires a specifier (a "
        "value after an exclamation mark)"},
       bytes({0xFF, 3, 0x0A})},
      {"{{.When!" + x + "}}",
       {"Rule #1 Var #1 \u201CWhen\u201D: This variable type (DateTime) specifier cannot be "
        "more than 255 bytes"},
       bytes({0xFF, 3, 0x0A})},
      {"a\\XfFb", {"Rule #1 Cannot use \\xFF as it is a special character in this library"}, "ab"},
      {"\\u110000", {"Rule #1 Invalid unicode character found. Is >unicode.MaxRune: 0x110000"}, ""},
      {"\\uD800!", {"Rule #1 Invalid unicode character found: 0xD800"}, "!"},
      {"\\udfff", {"Rule #1 Invalid unicode character found: 0xdfff"}, ""},
      {"<{{*Missing}}>",
       {"Rule #1 Invalid Translation ID in namespace for specifier Main.Missing"},
       "<>"},
      {"{{*Nope.Other}}", {"Rule #1 Invalid namespace for specifier Nope.Other"}, ""},
      {"a\xFF"
       "b\xFF",
       {"Rule #1 Invalid byte 0xFF found: it is a special character in this library"},
       "ab"},
      // Removing the raw byte joins the braces into a reference, which is then checked.
      {"{\xFF{*Missing}}",
       {"Rule #1 Invalid byte 0xFF found: it is a special character in this library",
        "Rule #1 Invalid Translation ID in namespace for specifier Main.Missing"},
       ""},
      // Errors come pass by pass: variable uses, then escapes, then embedded references.
      {"{{*Missing}}\\xff{{.Nmae}}\\ud800",
       {"Rule #1 Var #1 \u201CNmae\u201D: Unknown variable found",
        "Rule #1 Cannot use \\xFF as it is a special character in this library",
        "Rule #1 Invalid unicode character found: 0xd800",
        "Rule #1 Invalid Translation ID in namespace for specifier Main.Missing"},
       bytes({0xFF, 0, 0})},
  };
  for (const auto& c : cases) {
    auto value = compileWithDeclarations(c.text);
    // Compares the whole list, so the order of the messages is tested along with their wording.
    EXPECT_EQ(value.errors, c.errors) << c.text;
    EXPECT_THAT(value.texts, ElementsAre(c.compiled)) << c.text;
  }
}

TEST_F(TranslationValues, VariantsKeepDocumentOrderAndAreNumberedInErrors) {
  // The refused "=x" takes no rule number, so the text of "~2-4" is Rule #2 in messages. The
  // variable c is used by the first variant before the member that declares it.
  auto value = compile({{"=1", "one {{.c}}"},
                        {"=x", "dropped"},
                        {"\\note", "ignored"},
                        {"~2-4", "few {{.bad}}"},
                        {"c", "Integer"},
                        {"^", "many"}});
  EXPECT_THAT(value.errors,
              ElementsAre("\u201C=x\u201D: Operator must be followed by a number between 0 and 255",
                          "Rule #2 Var #1 \u201Cbad\u201D: Unknown variable found"));
  EXPECT_THAT(value.rules, ElementsAre(pluralRule{1, 1}, pluralRule{0x16, 2}, pluralRule{0, 0}));
  EXPECT_THAT(value.texts,
              ElementsAre("one " + bytes({0xFF, 1, 2}), "few " + bytes({0xFF, 0, 0}), "many"));
}

// Category keys are rules among the others: in document order, numbered with them, and
// counted toward the 255.
TEST_F(TranslationValues, CategoryKeysAreVariantsAmongTheComparisons) {
  // Mixing cardinal and ordinal keys is reported once and without a rule number, ahead of the text
  // errors, because keys are all read before the texts are compiled. The ordinal variant is still
  // kept as the third rule, which makes "other" Rule #4.
  auto value = compile({{"one", "{{.Nmae}} file"},
                        {"=0", "none"},
                        {"ordinal-one", "x"},
                        {"other", "{{.Bad}} files"}});
  EXPECT_THAT(value.errors,
              ElementsAre("Cardinal and ordinal categories cannot be mixed in one translation: "
                          "\u201Cone\u201D and \u201Cordinal-one\u201D",
                          "Rule #1 Var #1 \u201CNmae\u201D: Unknown variable found",
                          "Rule #4 Var #1 \u201CBad\u201D: Unknown variable found"));
  EXPECT_THAT(value.rules, ElementsAre(pluralRule{kOpCardinal, 1}, pluralRule{kOpEqual, 0},
                                       pluralRule{kOpOrdinal, 1}, pluralRule{kOpCardinal, 5}));

  // Repeating "=1" is no error, so 255 copies fill the limit exactly and the category key added
  // next is the one refused.
  std::vector<ValueMember> members(255, ValueMember{"=1", "t"});
  members.emplace_back("other", "t");
  EXPECT_THAT(compile(members).errors, ElementsAre("Cannot have more than 255 plural rules"));
}

// Which members are variants, notes and declarations; a cardinal category key is a variant
// but where its text names a type.
TEST(MemberKinds, CategoryKeysDeclareOnlyWithATypeName) {
  // Category keys must match exactly, so "One", "ones" and "ordinal-" are declarations. The text
  // matters only for a cardinal category key: "=1" and "ordinal-one" stay variants even when the
  // text is String.
  const struct {
    std::string_view key;
    std::string_view text;
    MemberKind kind;
  } cases[] = {
      {"one", "Eine Datei", MemberKind::Rule},
      {"one", "String", MemberKind::Declaration},
      {"other", "integer", MemberKind::Declaration},
      {"few", "\u017Ftr\u0131ng", MemberKind::Declaration},  // upper-cases to STRING
      {"many", "StaticTranslation", MemberKind::Declaration},
      {"zero", "String ", MemberKind::Rule},  // not trimmed: no type name
      {"two", "", MemberKind::Rule},
      {"ordinal-one", "String", MemberKind::Rule},
      {"One", "x", MemberKind::Declaration},
      {"ones", "x", MemberKind::Declaration},
      {"ordinal-", "x", MemberKind::Declaration},
      {"=1", "String", MemberKind::Rule},
      {"\\one", "x", MemberKind::Note},
      {"", "x", MemberKind::Declaration},
  };
  for (const auto& c : cases) EXPECT_EQ(memberKindOf(c.key, c.text), c.kind) << c.key;
}

TEST_F(TranslationValues, DeclarationsAreCheckedInOrderAndRecordedForTheDefaultLanguage) {
  // Names are limited to 255 bytes: longName is one over, maxName just fits.
  const std::string longName(256, 'a');
  const std::string maxName(255, 'b');
  // The members pass through the checks in turn: name pattern, length, duplicates, type. The
  // repeated Größe is refused as a duplicate although its type is valid, and the first declaration
  // stands. Type names are not trimmed, so " String" fails. The concatenated text is a temporary
  // that lives until this statement ends, which is long enough because the result holds its own
  // strings.
  auto value = compile({{"", "String"},
                        {"a-b", "String"},
                        {longName, "String"},
                        {"PluralCount", "Integer"},
                        {"Größe", "HexUpper"},
                        {"Größe", "Integer"},
                        {"t", "Strin"},
                        {"u", " String"},
                        {"w", "StaticTranslation"},
                        {maxName, "variabletranslation"},
                        {"^", "{{.Größe}}{{." + maxName + "}}"}});
  EXPECT_THAT(
      value.errors,
      ElementsAre("\u201C\u201D is not a valid variable name",
                  "\u201Ca-b\u201D is not a valid variable name",
                  "\u201C" + longName + "\u201D variable name cannot be longer than 255 bytes",
                  "\u201CPluralCount\u201D was declared more than once",
                  "\u201CGröße\u201D was declared more than once",
                  "\u201Ct\u201D has an invalid variable type \u201CStrin\u201D",
                  "\u201Cu\u201D has an invalid variable type \u201C String\u201D",
                  "\u201Cw\u201D has an invalid variable type \u201CStaticTranslation\u201D"));
  // Rejected declarations take no index.
  EXPECT_THAT(entry_.vars,
              ElementsAre(translationIDVar{"Größe", 6}, translationIDVar{maxName, 15}));
  // Größe is variable 1 of type 6 and the long name variable 2 of type 15; the eight refused
  // members in front of and between them left no gaps.
  EXPECT_THAT(value.texts, ElementsAre(bytes({0xFF, 1, 6, 0xFF, 2, 15})));
  EXPECT_THAT(value.warnings, IsEmpty());
}

TEST_F(TranslationValues, DeclarationsOnlyYieldNoVariants) {
  // Both runs share entry_, so the second one finds the variable a already there.
  for (int run = 0; run < 2; ++run) {  // compiling again does not declare twice
    auto value = compile({{"a", "Integer"}, {"\\c", "comment"}});
    EXPECT_THAT(value.errors, IsEmpty());
    EXPECT_THAT(value.texts, IsEmpty());
    EXPECT_THAT(value.rules, IsEmpty());
    EXPECT_THAT(entry_.vars, ElementsAre(translationIDVar{"a", 2}));
  }
}

// Values compiled on many workers at once give what they give one at a time.
TEST_F(TranslationValues, ConcurrentCompilesMatchSequentialOnes) {
  // The views point at string literals, so every worker can read the same members without any
  // lifetime concern. The values cover plain text, all three passes and several kinds of error.
  const std::vector<std::vector<ValueMember>> values = {
      {{"^", "plain"}},
      {{"n", "Integer"}, {"=1", "{{.n|-3}} \\u00e9"}, {"^", "{{*Other}}{{.bad}}"}},
      {{"w", "DateTime"}, {"^", "{{.w!%H}}\\x41{{*Shared.Far}}"}},
      {{"bad-name", "String"}, {"=x", "t"}, {"^", "a\\xff{{*Missing}}"}},
  };
  constexpr size_t kCopies = 64;
  std::vector<CompiledValue> expected;
  // One entry per compile, sized up front. A default-language compile writes to its entry, so
  // sharing one between workers would be a data race.
  std::vector<translationIDNameAndVars> entries(values.size() * kCopies);
  // The sequential results serve as the reference, each made with a new entry.
  for (const auto& members : values) {
    translationIDNameAndVars entry;
    expected.push_back(
        addTranslationIDFromTextFile(members, "Main", dict_, entry, CompileOptions{}, true));
  }
  std::vector<CompiledValue> results(entries.size());
  // Task k writes only results[k] and entries[k] and shares the dictionary and the members for
  // reading. The modulo runs the 4 values in turn, 64 times each, so different values are likely
  // to be compiled side by side.
  tbb::parallel_for(size_t{0}, entries.size(), [&](size_t k) {
    results[k] = addTranslationIDFromTextFile(values[k % values.size()], "Main", dict_, entries[k],
                                              CompileOptions{}, true);
  });
  for (size_t k = 0; k < results.size(); ++k) {
    const CompiledValue& want = expected[k % values.size()];
    EXPECT_EQ(results[k].texts, want.texts) << k;
    EXPECT_EQ(results[k].errors, want.errors) << k;
    EXPECT_EQ(results[k].rules, want.rules) << k;
    EXPECT_EQ(results[k].embeddedTIDs, want.embeddedTIDs) << k;
  }
}

TEST_F(TranslationValues, AtMost255VariantsAreKeptAndInvalidKeysDoNotCount) {
  std::vector<ValueMember> members;
  members.emplace_back("=x", "bad");
  // Of these 256, the last one goes over the limit and raises the error. The "^" added further
  // down is dropped in silence, since the limit is reported once, but the invalid "=y" is still
  // reported.
  for (int k = 0; k < 256; ++k) members.emplace_back("^", "t");
  members.emplace_back("=y", "bad");
  members.emplace_back("^", "t");
  auto value = compile(members);
  EXPECT_EQ(value.rules.size(), 255u);
  EXPECT_EQ(value.texts.size(), 255u);
  const std::string number = "Operator must be followed by a number between 0 and 255";
  EXPECT_THAT(value.errors,
              ElementsAre("\u201C=x\u201D: " + number, "Cannot have more than 255 plural rules",
                          "\u201C=y\u201D: " + number));
}

TEST_F(TranslationValues, AtMost255DeclarationsAreCheckedCountingRejectedOnes) {
  std::vector<std::string> names;
  // Filled completely before the members take views of the names, as growing the vector could move
  // them.
  for (int k = 0; k < 300; ++k) names.push_back("v" + std::to_string(k));
  std::vector<ValueMember> members;
  // Refused, yet it counts as declaration 1. That leaves numbers 2 to 255 for v0 to v253, so 254
  // variables are recorded; v254 is number 256 and raises the limit error, once for all that
  // follow.
  members.emplace_back("bad-name", "Integer");
  for (const auto& name : names) members.emplace_back(name, "Integer");
  auto value = compile(members);
  EXPECT_THAT(value.errors, ElementsAre("\u201Cbad-name\u201D is not a valid variable name",
                                        "Cannot have more than 255 variables"));
  // Fatal on failure, because back() on an empty vector would be undefined.
  ASSERT_EQ(entry_.vars.size(), 254u);
  EXPECT_EQ(entry_.vars.back().name, "v253");
}

TEST_F(TranslationValues, OtherLanguagesCheckTheirDeclarationsAgainstTheDefault) {
  // Type 1 is String and type 2 is Integer, so the default language declares Name as variable 1
  // and Count as variable 2.
  entry_.vars = {{"Name", 1}, {"Count", 2}};
  const auto original = entry_.vars;
  struct Case {
    std::vector<ValueMember> members;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
  };
  // Declarations are compared with the default by position, so swapping two gives two warnings
  // even though the names and types are the same set. The count in the last warning includes
  // refused declarations: with "bad name" it is 3, yet Count still matches as accepted variable 2.
  // A text may use only what its own language declares, which is why Name is unknown in the second
  // case.
  const Case cases[] = {
      {{{"Name", "string"}, {"Count", "Integer"}, {"^", "{{.Count}}"}}, {}, {}},
      {{{"^", "{{.Name}}"}},
       {"Number of variables (0) does not match the default language (2)"},
       {"Rule #1 Var #1 \u201CName\u201D: Unknown variable found"}},
      {{{"Count", "Integer"}, {"Name", "String"}},
       {"Variable #1 does not match the default language",
        "Variable #2 does not match the default language"},
       {}},
      {{{"Name", "String"}, {"Count", "Floating"}, {"Extra", "Bool"}},
       {"Variable #2 does not match the default language",
        "Variable #3 does not exist in the default language",
        "Number of variables (3) does not match the default language (2)"},
       {}},
      {{{"Name", "String"}, {"bad name", "Integer"}, {"Count", "Integer"}},
       {"Number of variables (3) does not match the default language (2)"},
       {"\u201Cbad name\u201D is not a valid variable name"}},
  };
  for (const auto& c : cases) {
    auto value = compile(c.members, /*isDefault=*/false);
    EXPECT_EQ(value.warnings, c.warnings);
    EXPECT_EQ(value.errors, c.errors);
    // Compiling another language must leave the default's variables untouched, whatever its own
    // declarations say.
    EXPECT_EQ(entry_.vars, original);
  }
  // The compiled text follows the language's own declarations.
  auto value = compile({{"Count", "Integer"}, {"Name", "String"}, {"^", "{{.Name}}"}}, false);
  // Name is variable 1 in the default language but 2 here, and the record carries 2.
  EXPECT_THAT(value.texts, ElementsAre(bytes({0xFF, 2, 1})));
}

TEST_F(TranslationValues, CompiledTextsAreLimitedTo65535BytesUnlessBigStringsAreAllowed) {
  struct Case {
    std::string text;
    bool big;
    bool tooLong;
  };
  // The limit applies to the compiled size: 65534 letters plus a two-character \n are 65536 bytes
  // of source but compile to 65535 and pass, while one letter more is refused.
  const Case cases[] = {
      {std::string(65535, 'a'), false, false},
      {std::string(65536, 'a'), false, true},
      {std::string(65536, 'a'), true, false},
      {std::string(65535, 'a') + "\\n", false, true},
      {std::string(65534, 'a') + "\\n", false, false},  // measured after escapes
  };
  for (const auto& c : cases) {
    // The short "^" variant comes first, so the text under test is Rule #2 and its neighbour shows
    // that other texts are unaffected.
    auto value = compile({{"^", "x"}, {"=1", c.text}}, true, c.big);
    if (c.tooLong) {
      EXPECT_THAT(value.errors, ElementsAre("Rule #2 is too long"));
      // A text that is too long is replaced by an empty one and its rule stays, so texts and rules
      // still match by position.
      EXPECT_THAT(value.texts, ElementsAre("x", ""));
    } else {
      EXPECT_THAT(value.errors, IsEmpty());
      // The bool adds 1, raising the cap to 65536 for the big case. Elsewhere the cap of 65535
      // turns the source length of the escape case, 65536, into its compiled length.
      EXPECT_EQ(value.texts.at(1).size(), std::min<size_t>(c.text.size(), 65535 + c.big));
    }
    EXPECT_EQ(value.rules.size(), 2u);
  }
}

TEST(VariableTypes, NamesMatchInAnyLetterCase) {
  for (size_t v = 0; v < kVariableTypeNames.size(); ++v) {
    std::string lower(kVariableTypeNames[v]);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The position in the name table is the type's value, so looking up a name must return its own
    // index.
    EXPECT_EQ(variableTypeFromName(lower), v) << lower;
    EXPECT_EQ(variableTypeFromName(kVariableTypeNames[v]), v);
  }
  EXPECT_EQ(kVariableTypeNames[kTypeDateTime], "DateTime");
  EXPECT_EQ(kVariableTypeNames[kTypeIntegerWithSymbols], "IntegerWithSymbols");
  EXPECT_EQ(kVariableTypeNames[kTypeStaticTranslation], "StaticTranslation");
  // The long s and the dotless i upper-case to S and I.
  EXPECT_EQ(variableTypeFromName("\u017Ftr\u0131ng"), 1);
  // Prefixes, trailing spaces, longer words and near misses are no type names; the whole name has
  // to match.
  for (std::string_view bad : {"", "Str", "String ", "Integers", "Ströng"}) {
    EXPECT_EQ(variableTypeFromName(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace zavrin::compiler
