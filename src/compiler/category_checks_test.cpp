#include "compiler/category_checks.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/language_assembly.h"
#include "compiler/plural_rule.h"
#include "text/text_file.h"

namespace zavrin::compiler {

using model::Language;
using model::languageDict;
using model::pluralRule;
using text::fromYamlFile;
using text::TextDocument;

namespace {

// One message as "error|warning code line:column: text".
struct Seen {
  std::string text;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) { return out << s.text; }
using Seens = std::vector<Seen>;

struct Compiled {
  std::unique_ptr<TextDocument> document;
  Language lang;
  Assembly assembly;

  Seens messages() const {
    Seens out;
    const auto add = [&](const char* kind, const Message& m) {
      const char* place = m.where;
      const text::LineColumn at = document->locate(std::span(&place, 1))[0];
      out.push_back(Seen{std::string(kind) + " " + std::string(text::codeName(m.code)) + " " +
                         std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                         m.text});
    };
    for (const Message& m : assembly.errors) add("error", m);
    for (const Message& m : assembly.warnings) add("warning", m);
    return out;
  }
  std::vector<pluralRule> rules() const {
    std::vector<pluralRule> out;
    for (size_t r = 0; r + 1 < lang.rules.size(); ++r) out.push_back(lang.rules[r].rule);
    return out;
  }
};

// The default language `identifier` with the namespaces `body`.
std::unique_ptr<Compiled> compile(const std::string& identifier, const std::string& body,
                                  std::shared_ptr<languageDict> dict = nullptr) {
  auto c = std::make_unique<Compiled>();
  auto parsed = fromYamlFile("Settings: {LanguageIdentifier: " + identifier +
                             ", LanguageName: L, MissingPluralRule: other}\n" + body);
  EXPECT_TRUE(parsed.ok()) << parsed.error.value_or("");
  c->document = std::move(parsed.value);
  if (c->document)
    c->assembly = assembleLanguage(c->lang, c->document->top(), std::move(dict), CompileOptions{},
                                   c->document.get());
  return c;
}

constexpr uint8_t C = kOpCardinal;
constexpr uint8_t O = kOpOrdinal;

TEST(CategoryKeys, AreVariantsCheckedAgainstTheLanguagesCategories) {
  struct Case {
    std::string language;
    std::string files;  // the value of Main.Files, on line 3 from column 10
    Seens expected;
    std::vector<pluralRule> rules;
  } cases[] = {
      {"en-US", "{one: One file, other: Files}", {}, {{C, 1}, {C, 5}}},
      // Exact counts before the categories; comparisons mix with them in document order.
      {"en-US", "{\"=0\": None, one: One, \"~2-4\": Few, other: Files}", {},
       {{1, 0}, {C, 1}, {22, 2}, {C, 5}}},
      {"en-US",
       "{few: x, one: y, other: z}",
       {{"warning unknown-category 3:11: Main.Files: “few” is not a plural category of en-US "
         "(its categories: one, other)"}},
       {{C, 3}, {C, 1}, {C, 5}}},
      {"en-US",
       "{one: y}",
       {{"warning missing-category 3:3: Main.Files: no variant for “other” (0, 2, 100) of "
         "en-US: add one for each (an “other” or “^” variant takes every count left)"}},
       {{C, 1}}},
      {"pl",
       "{one: plik, few: pliki}",
       {{"warning missing-category 3:3: Main.Files: no variant for “many” (0, 5, 100), “other” "
         "(0.1, 1.5) of pl: add one for each (an “other” or “^” variant takes every count "
         "left)"}},
       {{C, 1}, {C, 3}}},
      // "^" takes every count the categories leave.
      {"pl", "{one: plik, few: pliki, \"^\": plików}", {}, {{C, 1}, {C, 3}, {0, 0}}},
      {"pl", "{one: plik, few: pliki, many: plików, other: pliku}", {},
       {{C, 1}, {C, 3}, {C, 4}, {C, 5}}},
      {"ar", "{zero: a, one: b, two: c, few: d, many: e, other: f}", {},
       {{C, 0}, {C, 1}, {C, 2}, {C, 3}, {C, 4}, {C, 5}}},
      // A category of finitely many whole counts, each taken by a comparison, needs no
      // variant: "=0" is all of Arabic "zero". Negative counts fall in their number's
      // category: "=1" leaves -1 to "one", "<2" takes it.
      {"ar",
       "{\"=0\": a, one: b, two: c, few: d}",
       {{"warning missing-category 3:3: Main.Files: no variant for “many” (11, 12, 111), “other” "
         "(100, 101) of ar: add one for each (an “other” or “^” variant takes every count left)"}},
       {{1, 0}, {C, 1}, {C, 2}, {C, 3}}},
      {"ar",
       "{zero: a, \"=1\": b, two: c, few: d, many: e}",
       {{"warning missing-category 3:3: Main.Files: no variant for “one” (1), “other” (100, 101) "
         "of ar: add one for each (an “other” or “^” variant takes every count left)"}},
       {{C, 0}, {1, 1}, {C, 2}, {C, 3}, {C, 4}}},
      {"ar",
       "{zero: a, two: c, few: d, many: e, \"<2\": b}",
       {{"warning missing-category 3:3: Main.Files: no variant for “other” (100, 101) of ar: add "
         "one for each (an “other” or “^” variant takes every count left)"}},
       {{C, 0}, {C, 2}, {C, 3}, {C, 4}, {2, 2}}},
      // A region or script takes the rules of its CLDR parent, and is named as written.
      {"de-AT",
       "{few: x, other: y}",
       {{"warning unknown-category 3:11: Main.Files: “few” is not a plural category of de-AT "
         "(its categories: one, other)"}},
       {{C, 3}, {C, 5}}},
      {"zh-Hant-TW",
       "{one: x, other: y}",
       {{"warning unknown-category 3:11: Main.Files: “one” is not a plural category of "
         "zh-Hant-TW (its categories: other); for the count 1 write “=1”"}},
       {{C, 1}, {C, 5}}},
      {"ja", "{other: x}", {}, {{C, 5}}},
      // Ordinals.
      {"en",
       "{ordinal-one: st, ordinal-two: nd, ordinal-few: rd, ordinal-other: th}",
       {},
       {{O, 1}, {O, 2}, {O, 3}, {O, 5}}},
      // zero, one and two are often meant for their one count: the comparison key is named.
      {"en-US",
       "{zero: No files, one: One file, other: Files}",
       {{"warning unknown-category 3:11: Main.Files: “zero” is not a plural category of en-US "
         "(its categories: one, other); for the count 0 write “=0”"}},
       {{C, 0}, {C, 1}, {C, 5}}},
      {"de",
       "{ordinal-one: erste, ordinal-other: x}",
       {{"warning unknown-category 3:11: Main.Files: “ordinal-one” is not an ordinal category "
         "of de (its ordinal categories: ordinal-other); for the count 1 write “=1”"}},
       {{O, 1}, {O, 5}}},
      {"en",
       "{ordinal-many: x, ordinal-other: y}",
       {{"warning unknown-category 3:11: Main.Files: “ordinal-many” is not an ordinal category "
         "of en (its ordinal categories: ordinal-one, ordinal-two, ordinal-few, ordinal-other)"}},
       {{O, 4}, {O, 5}}},
      {"en",
       "{ordinal-one: st, \"=2\": nd}",
       {{"warning missing-category 3:3: Main.Files: no variant for “ordinal-two” (2, 22, 102), "
         "“ordinal-few” (3, 23, 103), “ordinal-other” (0, 4, 100) of en: add one for each (an "
         "“ordinal-other” or “^” variant takes every count left)"}},
       {{O, 1}, {1, 2}}},
      // An ordinal key is no variable name: a type name is its text.
      {"en", "{ordinal-other: String}", {}, {{O, 5}}},
      // One kind per translation; the error names the first key of each kind.
      {"en",
       "{one: a, ordinal-one: b, other: c, ordinal-two: d}",
       {{"error category-mix 3:19: Main.Files: Cardinal and ordinal categories cannot be mixed "
         "in one translation: “one” and “ordinal-one”"}},
       {{C, 1}, {O, 1}, {C, 5}, {O, 2}}},
      // A category key whose text is a type name declares a variable, as it always did.
      {"en",
       "{one: String, \"^\": \"{{.one}}\"}",
       {{"warning category-declaration 3:11: Main.Files: “one” is a plural category; it declares "
         "a variable of type “String” here: give the variable another name to keep it, or a text "
         "to make it a variant (the text “String” itself is written “\\x53tring”)"}},
       {{0, 0}}},
      // Which the escape makes a variant of the text "String".
      {"en", "{one: \\x53tring, other: x}", {}, {{C, 1}, {C, 5}}},
      {"en", "{one: DATETIME, other: x}",
       {{"warning category-declaration 3:11: Main.Files: “one” is a plural category; it declares "
         "a variable of type “DateTime” here: give the variable another name to keep it, or a "
         "text to make it a variant (the text “DATETIME” itself is written “\\x44ATETIME”)"}},
       {{C, 5}}},
      {"en", "{other: StaticTranslation, \"^\": x}",
       {{"error invalid-type 3:18: Main.Files: “other” has an invalid variable type "
         "“StaticTranslation”"}},
       {{0, 0}}},
      // Any other text makes it a variant: this failed as a declaration of an invalid type.
      {"de", "{one: Eine Datei, other: \"{{.PluralCount}} Dateien\"}", {}, {{C, 1}, {C, 5}}},
  };
  for (const Case& c : cases) {
    auto compiled = compile(c.language, "Main:\n  Files: " + c.files + "\n");
    EXPECT_EQ(compiled->messages(), c.expected) << c.language << " " << c.files;
    if (compiled->assembly.errors.empty()) {
      EXPECT_EQ(compiled->rules(), c.rules) << c.language << " " << c.files;
    }
  }
}

TEST(CategoryKeys, ALanguageWithoutRulesIsToldOnceWhichKeysAreNeverChosen) {
  const std::string body =
      "Main:\n"
      "  A: {\"=1\": x, other: y}\n"
      "  B: {few: x, one: y, other: z}\n"
      "  C: {one: x, \"^\": y}\n"
      "  D: {ordinal-two: x, ordinal-other: y}\n";
  EXPECT_EQ(compile("qaa", body)->messages(),
            (Seens{{"warning no-plural-rules 4:7: CLDR 48.2.0 has no plural or ordinal rules for "
                    "qaa: every count takes “other” or “ordinal-other”, and variants keyed “one”, "
                    "“few” or “ordinal-two” are never chosen; use comparison keys such as “=1” for "
                    "them"}}));
  // CLDR has cardinal rules for Najdi Arabic but no ordinal ones: only the ordinal keys are
  // reported.
  EXPECT_EQ(compile("ars", "Main:\n  A: {ordinal-one: x, ordinal-other: y}\n  B: {few: x, other: y}\n")
                ->messages(),
            (Seens{{"warning no-plural-rules 3:7: CLDR 48.2.0 has no ordinal rules for ars: every "
                    "count takes “ordinal-other”, and variants keyed “ordinal-one” are never "
                    "chosen; use comparison keys such as “=1” for them"}}));
  // Only "other" and comparisons: nothing to tell.
  EXPECT_EQ(compile("qaa", "Main:\n  A: {\"=1\": x, other: y}\n")->messages(), Seens{});

  // Without "other" or "^" no variant holds for the counts the comparisons leave.
  EXPECT_EQ(compile("qaa", "Main:\n  A: {\"=0\": none, one: x, few: y}\n")->messages(),
            (Seens{{"warning missing-category 3:3: Main.A: no variant for “other” (every count) of "
                    "qaa: add one for each (an “other” or “^” variant takes every count left)"},
                   {"warning no-plural-rules 3:19: CLDR 48.2.0 has no plural rules for qaa: every "
                    "count takes “other”, and variants keyed “one” or “few” are never chosen; use "
                    "comparison keys such as “=1” for them"}}));
  EXPECT_EQ(compile("ars", "Main:\n  A: {ordinal-one: x}\n")->messages(),
            (Seens{{"warning missing-category 3:3: Main.A: no variant for “ordinal-other” (every "
                    "count) of ars: add one for each (an “ordinal-other” or “^” variant takes "
                    "every count left)"},
                   {"warning no-plural-rules 3:7: CLDR 48.2.0 has no ordinal rules for ars: every "
                    "count takes “ordinal-other”, and variants keyed “ordinal-one” are never "
                    "chosen; use comparison keys such as “=1” for them"}}));

  // Placed at the first such key in the file, whichever translation the dictionary lists
  // first.
  auto english = compile("en", "Main:\n  A: x\n  B: y\n  C: z\n");
  ASSERT_TRUE(english->assembly.errors.empty());
  EXPECT_EQ(compile("qaa",
                    "Main:\n  C: {\"^\": x, few: y}\n  B: {\"^\": x, one: y}\n  A: {\"^\": x, "
                    "many: y}\n",
                    english->lang.dict)
                ->messages(),
            (Seens{{"warning no-plural-rules 3:15: CLDR 48.2.0 has no plural rules for qaa: every "
                    "count takes “other”, and variants keyed “one”, “few” or “many” are never "
                    "chosen; use comparison keys such as “=1” for them"}}));
}

// Another language is checked by its own rules, and its category keys are its own: no
// variable is declared by them, so the default language's count of variables still matches.
TEST(CategoryKeys, AnotherLanguageIsCheckedByItsOwnRules) {
  auto english = compile("en", "Main:\n  Files: {one: One file, other: Files}\n");
  ASSERT_TRUE(english->assembly.errors.empty());
  auto russian = compile("ru", "Main:\n  Files: {one: файл, few: файла, many: файлов}\n",
                         english->lang.dict);
  EXPECT_EQ(russian->messages(),
            (Seens{{"warning missing-category 3:3: Main.Files: no variant for “other” (0.1, "
                    "1.5) of ru: add one for each (an “other” or “^” variant takes every "
                    "count left)"}}));
}

}  // namespace
}  // namespace zavrin::compiler
