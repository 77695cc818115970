#include "compiler/lint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "compiler/language_assembly.h"
#include "compiler/lint_checks.h"
#include "text/text_file.h"

namespace zavrin::compiler {

using model::Language;
using model::languageDict;
using model::pluralRule;
using text::DiagnosticCode;
using text::fromJsonFile;
using text::fromYamlFile;
using text::Result;
using text::TextDocument;

namespace {

const std::string kEnglish =
    "Settings: {LanguageIdentifier: en, LanguageName: English, MissingPluralRule: other}\n";
const std::string kGerman =
    "Settings: {LanguageIdentifier: de, LanguageName: Deutsch, MissingPluralRule: other}\n";
const std::string kJsonGerman =
    R"("Settings": {"LanguageIdentifier": "de", "LanguageName": "Deutsch", )"
    R"("MissingPluralRule": "other"})";

struct Finding {
  std::string code;
  std::string message;
  uint32_t line = 0;
  uint32_t column = 0;
  bool operator==(const Finding&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Finding& f) {
  return out << f.code << " " << f.line << ":" << f.column << " " << f.message;
}

using Findings = std::vector<Finding>;

bool isLintCode(DiagnosticCode code) {
  return code >= DiagnosticCode::PlainScalar && code <= DiagnosticCode::DuplicateKey;
}

// A language compiled with or without lint, its document kept for the places.
struct Linted {
  std::unique_ptr<TextDocument> document;
  Language lang;
  Assembly assembly;

  // The warnings of the lint codes, placed; `only` keeps those of one code.
  Findings findings(std::optional<DiagnosticCode> only = std::nullopt) const {
    Findings out;
    for (const Message& m : assembly.warnings) {
      if (!isLintCode(m.code) || (only && m.code != *only)) continue;
      const char* place = m.where;
      const text::LineColumn at = document->locate(std::span(&place, 1))[0];
      out.push_back(Finding{std::string(text::codeName(m.code)), m.text, at.line, at.column});
    }
    return out;
  }
  std::vector<std::string> otherWarnings() const {
    std::vector<std::string> out;
    for (const Message& m : assembly.warnings)
      if (!isLintCode(m.code)) out.push_back(m.text);
    return out;
  }
};

std::unique_ptr<Linted> compile(Result<std::unique_ptr<TextDocument>> parsed,
                                std::shared_ptr<languageDict> dict, bool lint = true,
                                const Language* defaultLanguage = nullptr) {
  auto l = std::make_unique<Linted>();
  EXPECT_TRUE(parsed.ok()) << parsed.error.value_or("");
  l->document = std::move(parsed.value);
  if (!l->document) return l;
  CompileOptions options;
  options.lint = lint;
  options.lintDefaultLanguage = defaultLanguage;
  l->assembly =
      assembleLanguage(l->lang, l->document->top(), std::move(dict), options, l->document.get());
  return l;
}

std::unique_ptr<Linted> yaml(const std::string& text, std::shared_ptr<languageDict> dict = nullptr,
                             const Language* defaultLanguage = nullptr) {
  return compile(fromYamlFile(text), std::move(dict), true, defaultLanguage);
}

std::unique_ptr<Linted> json(const std::string& text, std::shared_ptr<languageDict> dict = nullptr,
                             const Language* defaultLanguage = nullptr) {
  return compile(fromJsonFile(text, false), std::move(dict), true, defaultLanguage);
}

// The default language of the tests of other languages.
class Lint : public ::testing::Test {
 protected:
  const std::shared_ptr<languageDict>& english(const std::string& namespaces) {
    defaultLanguage_ = yaml(kEnglish + namespaces);
    EXPECT_TRUE(defaultLanguage_->assembly.errors.empty());
    return defaultLanguage_->lang.dict;
  }
  const Language* englishTexts() const { return &defaultLanguage_->lang; }

 private:
  std::unique_ptr<Linted> defaultLanguage_;
};

TEST_F(Lint, PlainYamlScalarsThatResolveToAnotherTextAreToBeQuoted) {
  struct Case {
    std::string line;  // one line of namespace Main, at line 3
    Findings expected;
  } cases[] = {
      {"  On: Switch on",
       {{"plain-scalar", "Main.Yes: The key “On” is read as the boolean “Yes”: quote it", 3, 3}}},
      {"  N: Nothing",
       {{"plain-scalar", "Main.No: The key “N” is read as the boolean “No”: quote it", 3, 3}}},
      {"  yes: Agree",
       {{"plain-scalar", "Main.Yes: The key “yes” is read as the boolean “Yes”: quote it", 3, 3}}},
      {"  Toggle: off",
       {{"plain-scalar", "Main.Toggle: “off” is read as the boolean “No”: quote it", 3, 11}}},
      {"  Toggle: Y",
       {{"plain-scalar", "Main.Toggle: “Y” is read as the boolean “Yes”: quote it", 3, 11}}},
      {"  Empty: ~",
       {{"plain-scalar", "Main.Empty: “~” is read as null, an empty text: quote it", 3, 10}}},
      {"  Empty: &e null",
       {{"plain-scalar", "Main.Empty: “null” is read as null, an empty text: quote it", 3, 10}}},
      {"  Version: 1.10",
       {{"plain-scalar", "Main.Version: “1.10” is read as the number “1.1”: quote it", 3, 12}}},
      {"  Mode: 0755",
       {{"plain-scalar", "Main.Mode: “0755” is read as the number “493”: quote it", 3, 9}}},
      {"  Files: {\"=1\": yes, \"^\": Files}",
       {{"plain-scalar", "Main.Files.=1: “yes” is read as the boolean “Yes”: quote it", 3, 17}}},
      // Written as they read, quoted, tagged, or words that stay texts.
      {"  \"On\": \"off\"", {}},
      {"  Toggle: Yes", {}},
      {"  Yes: Agree", {}},
      {"  No: Disagree", {}},
      {"  Toggle: !!bool off", {}},
      {"  Toggle: on the way", {}},
      {"  Version: 1.5", {}},
      {"  Version: '1.10'", {}},
      {"  Empty: \"\"", {}},
      {"  Empty: ", {}},
      {"  Date: 2024-01-05", {}},
  };
  for (const Case& c : cases) {
    auto l = yaml(kEnglish + "Main:\n" + c.line + "\n");
    EXPECT_EQ(l->findings(), c.expected) << c.line;
  }

  // Settings and top-level keys too, in the order of the file.
  auto l = yaml(
      "Settings:\n"
      "  LanguageIdentifier: en\n"
      "  LanguageName: yes\n"
      "  MissingPluralRule: other\n"
      "Main: {Hello: Hi}\n");
  EXPECT_EQ(l->findings(), (Findings{{"plain-scalar",
                                      "Settings.LanguageName: “yes” is read as the boolean “Yes”: "
                                      "quote it",
                                      3, 17}}));

  // In another language a null key matches no ID.
  auto de = yaml(kGerman + "Main:\n  ~: Hallo\n", l->lang.dict);
  EXPECT_EQ(de->findings(),
            (Findings{{"plain-scalar",
                       "Main.: The key “~” is read as null, an empty name: quote it", 3, 3}}));

  // JSON keys are strings and its literals keep their text.
  auto j = json(R"({"Settings": {"LanguageIdentifier": "en", "LanguageName": "English",
                  "MissingPluralRule": "other"}, "Main": {"On": "off", "Hello": null}})");
  EXPECT_EQ(j->findings(), Findings{});
}

TEST_F(Lint, PlainTextCutByACommentIsToBeQuoted) {
  struct Case {
    std::string line;
    Findings expected;
  } cases[] = {
      {"  Rank: Nummer #1 im Test",
       {{"comment-cut",
         "Main.Rank: “Nummer #1 im Test” is cut at “#”, which starts a comment: only “Nummer” is "
         "read; quote the whole text",
         3, 9}}},
      {"  Rank:\n    \"=1\": Platz   #1\n    \"^\": x",
       {{"comment-cut",
         "Main.Rank.=1: “Platz   #1” is cut at “#”, which starts a comment: only “Platz” is "
         "read; quote the whole text",
         4, 11}}},
      {"  Rank: \"Nummer #1 im Test\"", {}},
      {"  Rank: 'Nummer #1'", {}},
      {"  Rank: Nummer  # the place in the list", {}},
      {"  Rank: Nr.#1", {}},
      {"  Rank: Nummer #", {}},
  };
  for (const Case& c : cases) {
    auto l = yaml(kEnglish + "Main:\n" + c.line + "\n");
    EXPECT_EQ(l->findings(DiagnosticCode::CommentCut), c.expected) << c.line;
  }
}

TEST_F(Lint, TextsThatLookLikeVariableUsesButAreNone) {
  struct Case {
    std::string text;  // the JSON string of Main.Hello's "^" variant, which declares Name
    std::vector<std::string> messages;
    uint32_t column = 0;  // of the first finding
  } cases[] = {
      {"Hi {{.Name}!",
       {"“{{.Name}” is not a variable use, as it is not closed with “}}”: write “{{.Name}}”"},
       29},
      {"Hi {{ .Name }}",
       {"“{{ .Name }}” is not a variable use, as no space may follow “{{”: write “{{.Name}}”"},
       29},
      {"{{.Cou-nt}}",
       {"“{{.Cou-nt}}” is not a variable use, as “Cou-nt” is no name: use only letters, digits "
        "and “_”"},
       25},
      {"{{Name}}",
       {"“{{Name}}” is not a variable use: write “{{.Name}}” for a variable or “{{*Name}}” for an "
        "embedded translation"},
       25},
      {"{.Name} and {{.}}",
       {"“{.Name}” is not a variable use: write “{{.Name}}”",
        "“{{.}}” is not a variable use, as no name follows “{{.”: add the name"},
       25},
      {"See {{ *Other }}",
       {"“{{ *Other }}” is not an embedded translation, as no space may follow “{{”: write "
        "“{{*Other}}”"},
       30},
      {"{{*Other} {{.Name|5}",
       {"“{{*Other}” is not an embedded translation, as it is not closed with “}}”: write "
        "“{{*Other}}”",
        "“{{.Name|5}” is not a variable use, as it is not closed with “}}”"},
       25},
      // Real uses, references and braces that are no attempt at one.
      {"Hi {{.Name}}, {{. Name | 5 }} {{.Name!x}}", {}},
      {"{{*Other}} {{* Main . Other }}", {}},
      {"{{{.Name}}}", {}},
      {"a { b } c {{ d", {}},
  };
  for (const Case& c : cases) {
    const std::string file =
        R"({"Settings": {"LanguageIdentifier": "en", "LanguageName": "English", )"
        R"("MissingPluralRule": "other"},)"
        "\n\"Main\": {\"Hello\": {\"^\": \"" +
        c.text + "\", \"Name\": \"String\"}, \"Other\": \"o\"}}";
    auto l = json(file);
    const Findings found = l->findings(DiagnosticCode::MalformedUse);
    std::vector<std::string> messages;
    for (const Finding& f : found) {
      EXPECT_EQ(f.code, "malformed-use");
      messages.push_back(f.message.substr(std::string("Main.Hello.^: ").size()));
    }
    EXPECT_EQ(messages, c.messages) << c.text;
    if (!found.empty()) {
      EXPECT_EQ(found[0].line, 2u) << c.text;
      EXPECT_EQ(found[0].column, c.column) << c.text;
    }
  }

  // A text of many near misses gives a few findings, not one per piece.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "{{ .Name}} ";
  auto crowded = yaml(kEnglish + "Main:\n  Hello: {\"^\": \"" + many + "\", Name: String}\n");
  EXPECT_EQ(crowded->findings(DiagnosticCode::MalformedUse).size(), 8u);

  // Pieces next to a quote character inside a text are placed at their own first byte.
  auto quoted = yaml(kEnglish + "Main:\n  Said: Er sagte \"{{ .Name }}\" und '{.Name}'\n");
  std::vector<std::pair<uint32_t, uint32_t>> places;
  for (const Finding& f : quoted->findings(DiagnosticCode::MalformedUse))
    places.emplace_back(f.line, f.column);
  EXPECT_EQ(places, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 19}, {3, 37}}));

  // A YAML text copied by the reader (here, folded over two lines) is placed at its start.
  auto l = yaml(kEnglish + "Main:\n  Hello: Hi\n    {{ .Name }}\n");
  EXPECT_EQ(l->findings(),
            (Findings{{"malformed-use",
                       "Main.Hello: “{{ .Name }}” is not a variable use, as no space may follow "
                       "“{{”: write “{{.Name}}”",
                       3, 10}}));
}

TEST_F(Lint, SettingNamesThatAreNoneWithTheNearestOne) {
  auto l = yaml(
      "Settings:\n"
      "  LanguageIdentifier: en\n"
      "  LanguageName: English\n"
      "  MissingPluralRule: other\n"
      "  FallbackLanguge: en\n"
      "  missingpluralrule: one\n"
      "  Colour: red\n"
      "  LangaugeIdentifier: en\n"
      "Main: {Hello: Hi}\n");
  EXPECT_EQ(l->findings(),
            (Findings{
                {"unknown-setting",
                 "Settings.FallbackLanguge is not a setting and is ignored: did you mean "
                 "“FallbackLanguage”?",
                 5, 3},
                {"unknown-setting",
                 "Settings.missingpluralrule is not a setting and is ignored: did you mean "
                 "“MissingPluralRule”?",
                 6, 3},
                {"unknown-setting",
                 "Settings.Colour is not a setting and is ignored; the settings are "
                 "“FallbackLanguage”, “LanguageIdentifier”, “LanguageName” and “MissingPluralRule”",
                 7, 3},
                {"unknown-setting",
                 "Settings.LangaugeIdentifier is not a setting and is ignored: did you mean "
                 "“LanguageIdentifier”?",
                 8, 3},
            }));

  // A misspelt required setting: the error, and the hint.
  auto de =
      json("{" + std::string(R"("Settings": {"LanguageIdentifier": "de", "LanguagName": "D",)") +
               R"( "MissingPluralRule": "other"}, "Main": {"Hello": "Hallo"}})",
           l->lang.dict);
  ASSERT_EQ(de->assembly.errors.size(), 1u);
  EXPECT_EQ(de->assembly.errors[0].text, "Settings.LanguageName is missing");
  EXPECT_EQ(de->findings(),
            (Findings{{"unknown-setting",
                       "Settings.LanguagName is not a setting and is ignored: did you mean "
                       "“LanguageName”?",
                       1, 43}}));
}

TEST_F(Lint, DefaultLanguageVariableThatNoVariantUses) {
  auto l = yaml(kEnglish +
                "Main:\n"
                "  Hello: {\"^\": \"Hi {{.Name}}\", Name: String, Count: Integer}\n"
                "  Files: {\"=1\": One file, \"^\": \"{{.Num}} files\", Num: Integer}\n");
  EXPECT_EQ(l->findings(),
            (Findings{{"unused-variable",
                       "Main.Hello: Variable “Count” is declared but no variant uses it: use it or "
                       "remove the declaration",
                       3, 46}}));
}

TEST_F(Lint, AnotherLanguageAgainstTheVariablesTheDefaultLanguageUses) {
  auto dict = english(
      "Main:\n"
      "  Hello: {\"^\": \"Hi {{.Name}}\", Name: String}\n"
      "  Files: {\"=1\": \"One file\", \"^\": \"{{.PluralCount}} files\"}\n"
      "  Bye: {\"^\": \"Bye\", Name: String}\n"
      "  Greet: {\"=1\": \"Hi {{.Name}}\", \"^\": \"Hey {{.Name}}\", Name: String}\n"
      "  Same: {\"^\": \"{{.Name}}!\", Name: String}\n"
      "  Items: {\"=1\": \"{{.PluralCount}} item\", \"^\": \"{{.PluralCount}} items\"}\n"
      "  One: {\"=1\": \"{{.PluralCount}} item\"}\n"
      "  Count: {one: \"{{.PluralCount}} file\", other: \"{{.PluralCount}} files\"}\n");
  auto de =
      yaml(kGerman +
               "Main:\n"
               "  Hello: {\"^\": \"Hallo\", Name: String}\n"
               "  Files: {\"=1\": \"Eine Datei\", \"~2-4\": \"Dateien\", \"^\": \"Dateien\"}\n"
               "  Bye: {\"^\": \"Tschüss {{.Name}}\", Name: String}\n"
               "  Greet: {\"=5\": \"Hallo\"}\n"
               "  Same: {\"=1\": \"{{.Name}}\", \"^\": \"{{.Name}}!!\", Name: String}\n"
               // An "=n" text need not show its one count.
               "  Items: {\"=1\": \"Ein Artikel\", \"^\": \"{{.PluralCount}} Artikel\"}\n"
               "  One: {\"=1\": \"Ein Artikel\"}\n"
               // Neither need a category of one whole count: German "one" is 1 alone.
               "  Count: {one: Eine Datei, other: \"{{.PluralCount}} Dateien\"}\n",
           dict, englishTexts());
  EXPECT_EQ(de->findings(),
            (Findings{
                {"variable-dropped",
                 "Main.Hello.^: The text leaves out “Name”, which the default language's text "
                 "uses: add “{{.Name}}”",
                 3, 16},
                {"variable-dropped",
                 "Main.Files.^: The text leaves out “PluralCount”, which the default language's "
                 "text uses: add “{{.PluralCount}}”",
                 4, 55},
                {"variable-added",
                 "Main.Bye.^: The text uses “Name”, which the default language's text does not "
                 "use: remove it or check the name",
                 5, 14},
                {"variable-dropped",
                 "Main.Greet: No variant uses “Name”, which the default language's text uses: add "
                 "“{{.Name}}”",
                 6, 3},
            }));

  // French "one" is 0 and 1, Russian "one" 1, 21, 31, …: their texts show the count.
  for (const char* language : {"fr", "ru"}) {
    auto other = yaml("Settings: {LanguageIdentifier: " + std::string(language) +
                          ", LanguageName: L, MissingPluralRule: other}\n"
                          "Main:\n  Count: {one: x, other: \"{{.PluralCount}} y\"}\n",
                      dict, englishTexts());
    EXPECT_EQ(other->findings(DiagnosticCode::VariableDropped),
              (Findings{{"variable-dropped",
                         "Main.Count.one: The text leaves out “PluralCount”, which the default "
                         "language's text uses: add “{{.PluralCount}}”",
                         3, 16}}))
        << language;
  }

  // Without the default language's texts nothing is compared.
  auto alone = yaml(kGerman + "Main:\n  Hello: {\"^\": \"Hallo\", Name: String}\n", dict);
  EXPECT_EQ(alone->findings(), Findings{});
}

TEST_F(Lint, VariantsThatAreNeverChosen) {
  struct Case {
    std::string value;  // of Main.Files
    Findings expected;
    std::string language = "en";
  } cases[] = {
      {R"({"^": "files", "=1": "one file"})",
       {{"unreachable-rule",
         "Main.Files.=1: This variant is never chosen: “^” before it always holds first; move it "
         "up or remove it",
         3, 25}}},
      {R"({"<=1": "few", "=1": "one", "^": "many"})",
       {{"unreachable-rule",
         "Main.Files.=1: This variant is never chosen: “<=1” before it always holds first; move "
         "it up or remove it",
         3, 25}}},
      {R"({"=1": "one", "= 1": "again"})",
       {{"unreachable-rule",
         "Main.Files.= 1: This variant is never chosen: “=1” before it always holds first; move "
         "it up or remove it",
         3, 24}}},
      {R"({"~0-2": "a", "~3-5": "b", "~1-4": "c"})",
       {{"unreachable-rule",
         "Main.Files.~1-4: This variant is never chosen: the variants before it hold for every "
         "count it holds for; move it up or remove it",
         3, 37}}},
      {R"({"<1": "none", ">=1": "some", ">200": "lots"})",
       {{"unreachable-rule",
         "Main.Files.>200: This variant is never chosen: “>=1” before it always holds first; "
         "move it up or remove it",
         3, 40}}},
      // Categories: after "other", after themselves, after runs that cover every count.
      {R"({other: files, one: one})",
       {{"unreachable-rule",
         "Main.Files.one: This variant is never chosen: “other” before it always holds first; "
         "move it up or remove it",
         3, 25}}},
      {R"({one: a, "=1": b, one: c, other: d})",
       {{"unreachable-rule",
         "Main.Files.one: This variant is never chosen: “one” before it always holds first; move "
         "it up or remove it",
         3, 28}}},
      {R"({"<5": a, ">=5": b, one: c, other: d})",
       {{"unreachable-rule",
         "Main.Files.one: This variant is never chosen: the variants before it hold for every "
         "count it holds for; move it up or remove it",
         3, 30}}},
      {R"({"^": a, other: b})",
       {{"unreachable-rule",
         "Main.Files.other: This variant is never chosen: “^” before it always holds first; move "
         "it up or remove it",
         3, 19}}},
      {R"({other: a, "=1": b})",
       {{"unreachable-rule",
         "Main.Files.=1: This variant is never chosen: “other” before it always holds first; "
         "move it up or remove it",
         3, 21}}},
      // A category is the language's to fill: an exact count does not cover it, nor it a count.
      {R"({"=1": a, one: b, "=2": c, other: d})", {}},
      {R"({one: a, few: b, "=1": c, other: d})", {}},
      // Orders in which every variant can be chosen; the first "^" is the text without a count.
      {R"({"=1": "one", "<=1": "few", "^": "many"})", {}},
      {R"({"<5": "few", ">=5": "many", "^": "files"})", {}},
      {R"({"~0-63": "a", ">63": "b", "<0": "c"})", {}},
      // A count with decimals takes no "=n" or "~a-b", and "<", "<=", ">" and ">=" compare its
      // value: 1.5 takes "<2" here, and 1.0 "<=1" (not "=1", "<1" or ">1").
      {R"({"<=1": a, ">=2": b, "<2": c, other: d})", {}, "fr"},
      {R"({"=1": a, "<1": b, ">1": c, "<=1": d})", {}},
      {R"({"~0-255": a, ">255": b, "<0": c, "<=3": d})", {}},
      {R"({"<=1": a, ">1": b, "<2": c})",
       {{"unreachable-rule",
         "Main.Files.<2: This variant is never chosen: the variants before it hold for every "
         "count it holds for; move it up or remove it",
         3, 30}}},
      // A category that counts with decimals fall in (Czech "many", French "one") is chosen
      // where the comparisons before it leave a value out; English "one" is 1 alone.
      {R"({"<=1": a, ">=2": b, many: c, other: d})", {}, "cs"},
      {R"({"<=1": a, ">=2": b, one: c, other: d})", {}, "fr"},
      {R"({"<=1": a, ">=2": b, one: c, other: d})",
       {{"unreachable-rule",
         "Main.Files.one: This variant is never chosen: the variants before it hold for every "
         "count it holds for; move it up or remove it",
         3, 31}}},
      {R"({"<=1": a, ">=2": b, many: c, other: d})",
       {{"unreachable-rule",
         "Main.Files.many: This variant is never chosen: the variants before it hold for every "
         "count it holds for; move it up or remove it",
         3, 31}},
       "pl"},
  };
  for (const Case& c : cases) {
    auto l =
        yaml("Settings: {LanguageIdentifier: " + c.language +
             ", LanguageName: L, MissingPluralRule: other}\nMain:\n  Files: " + c.value + "\n");
    EXPECT_EQ(l->findings(), c.expected) << c.language << " " << c.value;
  }
}

// The check of which variants are never chosen, against a reader that tries every count
// on random lists of rules: the whole counts -1 to 319 (those below and above fall alike)
// and counts with decimals, which hold for comparisons as the Go runtime's decimal counts
// do: -1.0, -0.5, and m.0 and m.5 for m from 0 to 319 (every value falls like one of them).
// Category rules hold for the counts of their category in the language: the reader tries
// the languages in which one count c has one category and every other count is "other",
// c a count with decimals only for the categories the round lets take them; these are
// enough to choose any category variant that some such language chooses.
TEST(LintRules, NeverChosenAsAReaderTryingEveryCountFindsIt) {
  constexpr uint8_t kOther = 5;
  struct Count {
    bool decimals;  // written with decimals
    bool negative;
    int whole;      // the count, or the integer digits of one with decimals
    bool fraction;  // with decimals: not all of them 0
  };
  std::vector<Count> counts;
  for (int whole = -1; whole <= 319; ++whole) counts.push_back({false, whole < 0, whole, false});
  counts.push_back({true, true, 1, false});
  counts.push_back({true, true, 0, true});
  for (int m = 0; m <= 319; ++m) {
    counts.push_back({true, false, m, false});
    counts.push_back({true, false, m, true});
  }
  // In the language where counts[c] alone has `category`.
  const auto holds = [&](pluralRule rule, size_t count, size_t c, uint8_t category) {
    const int n = rule.i0;
    if (rule.op == 8 || rule.op == 16) {
      if (rule.i0 == kOther) return true;
      return count == c && rule.i0 == category;
    }
    const Count& x = counts[count];
    if (x.decimals) {
      const int i = x.whole;
      switch (rule.op & 7) {
        case 0:
          return true;
        case 2:
          return x.negative || i < n;
        case 3:
          return x.negative || i < n || (i == n && !x.fraction);
        case 4:
          return !x.negative && (i > n || (i == n && x.fraction));
        case 5:
          return !x.negative && i >= n;
        default:  // "=n" and ranges: whole counts only
          return false;
      }
    }
    const int whole = x.whole;
    switch (rule.op & 7) {
      case 0:
        return true;
      case 1:
        return whole == n;
      case 2:
        return whole < n;
      case 3:
        return whole <= n;
      case 4:
        return whole > n;
      case 5:
        return whole >= n;
      default:
        return whole >= n && whole <= n + (rule.op >> 3) + 32 * (rule.op & 1);
    }
  };
  const auto everyCount = [](pluralRule rule) {
    return rule.op == 0 || ((rule.op == 8 || rule.op == 16) && rule.i0 == kOther);
  };
  constexpr size_t kNoCount = SIZE_MAX;
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::vector<pluralRule> rules(1 + random() % 8);
    const uint8_t categoryOp = round % 2 ? 8 : 16;
    // The categories counts with decimals may fall in, of the round's kind.
    const auto decimalCategories = static_cast<uint8_t>(random() % 64);
    lint::FractionCategories fractions;
    (categoryOp == 8 ? fractions.cardinal : fractions.ordinal) = decimalCategories;
    for (pluralRule& r : rules) {
      const uint8_t kind = static_cast<uint8_t>(random() % 9);
      // Small numbers, so that rules meet often.
      r.i0 = static_cast<uint8_t>(random() % 2 ? random() % 6 : random() % 256);
      if (kind == 6) {
        const unsigned d = random() % 64;
        r.op = static_cast<uint8_t>(6 + (d >= 32 ? 1 : 0) + 8 * (d % 32));
      } else if (kind >= 7) {
        r.op = categoryOp;
        r.i0 = static_cast<uint8_t>(random() % 6);
      } else {
        r.op = kind;
        if (kind == 0) r.i0 = 0;
      }
    }
    const std::vector<int> found = lint::unreachableRules(rules, fractions);
    bool catchAllBefore = false;
    for (size_t k = 0; k < rules.size(); ++k) {
      // A category variant holds only where its count is (the language in which count c
      // alone has its category); any other rule holds alike in all of those languages, and
      // is tried in one in which no count has a category but "other".
      const bool category = rules[k].op == categoryOp && rules[k].i0 != kOther;
      const uint8_t own = category ? rules[k].i0 : kOther;
      const bool decimalsToo = category && (decimalCategories >> own & 1) != 0;
      bool chosen = false;
      bool coveredWhereItHolds = true;  // by the rule found[k] names
      for (size_t count = 0; count < counts.size(); ++count) {
        if (category && counts[count].decimals && !decimalsToo) continue;
        const size_t c = category ? count : kNoCount;
        if (!holds(rules[k], count, c, own)) continue;
        size_t first = 0;
        while (!holds(rules[first], count, c, own)) ++first;  // stops at k at the latest
        chosen = chosen || first == k;
        if (found[k] >= 0 && !holds(rules[static_cast<size_t>(found[k])], count, c, own))
          coveredWhereItHolds = false;
      }
      // The first rule that holds for every count is what a text without a count shows.
      if (everyCount(rules[k]) && !catchAllBefore) chosen = catchAllBefore = true;
      EXPECT_EQ(found[k] == lint::kChosen, chosen) << "round " << round << " rule " << k;
      EXPECT_TRUE(coveredWhereItHolds) << "round " << round << " rule " << k;
    }
  }
}

TEST_F(Lint, KeysWrittenTwiceInAnotherLanguage) {
  auto dict = english("Main:\n  Hello: Hi\n  Bye: Bye\n");
  auto de = yaml(kGerman +
                     "Main:\n"
                     "  Hello: Hallo\n"
                     "  Hello: Servus\n"
                     "Main:\n"
                     "  Bye: Tschüss\n"
                     "Settings: {LanguageName: Zweimal, LanguageName: Dreimal}\n",
                 dict);
  EXPECT_EQ(de->findings(),
            (Findings{
                {"duplicate-key",
                 "Main.Hello: Written twice in the namespace: this one replaces the earlier one, "
                 "which is ignored; keep one",
                 4, 3},
                {"duplicate-key",
                 "Namespace “Main” is written twice: this one replaces the earlier one, whose "
                 "translations are then reported missing; merge them",
                 5, 1},
                {"duplicate-key",
                 "Settings is written twice: the first one is read and this one is ignored; merge "
                 "them",
                 7, 1},
                {"duplicate-key",
                 "Settings.LanguageName is written twice: the first one is read and this one is "
                 "ignored; keep one",
                 7, 35},
            }));
  // The missing warning the namespace written twice gives, which the finding explains.
  EXPECT_EQ(de->otherWarnings(),
            std::vector<std::string>{"Main.Hello: Translation is missing from namespace"});

  // JSON reads the last of two equal keys everywhere.
  auto j = json(
      "{" + kJsonGerman + R"(, "Main": {"Hello": "a", "Bye": "b"},)" + "\n" + kJsonGerman + "}",
      dict);
  EXPECT_EQ(j->findings(),
            (Findings{{"duplicate-key",
                       "Settings is written twice: this one replaces the earlier one, which is "
                       "ignored; merge them",
                       2, 1}}));

  // The default language's own repeated IDs are errors, not findings.
  auto en = yaml(kEnglish + "Main:\n  Hello: Hi\n  Hello: Hey\n");
  EXPECT_EQ(en->assembly.errors.size(), 1u);
  EXPECT_EQ(en->findings(), Findings{});
}

// A translation of many declarations or of many distinct uses, in the default language and
// in another: lint's work follows the bytes, as the compiler's does.
TEST_F(Lint, HugeDeclarationListsAndUseListsAreCheckedInLinearTime) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kTimed = false;  // the sanitizers' own cost would decide the time
#else
  constexpr bool kTimed = true;
#endif
  constexpr int kMany = 100000;
  std::string declarations = "Main:\n  Many:\n    \"^\": \"{{.V1}} {{.V99999}}\"\n";
  std::string uses;
  for (int i = 0; i < kMany; ++i) {
    declarations += "    V" + std::to_string(i) + ": String\n";
    uses += "{{.U" + std::to_string(i) + "}}";
  }
  const std::string usesFile = "Main:\n  Many: \"" + uses + "\"\n";
  const auto timed = [&](const std::string& label, const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto took = std::chrono::steady_clock::now() - start;
    if (kTimed) {
      EXPECT_LT(took, std::chrono::seconds(2))
          << label << ": "
          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
  };
  timed("declarations, default language", [&] {
    auto l = yaml(kEnglish + declarations);
    // The compiler keeps the first 255; of those, all but V1 are unused.
    EXPECT_EQ(l->findings(DiagnosticCode::UnusedVariable).size(), 254u);
  });
  timed("uses, default language", [&] {
    auto l = yaml(kEnglish + usesFile);
    EXPECT_EQ(l->findings(), Findings{});
  });
  auto dict = english("Main:\n  Many: {\"^\": \"{{.A}}\", A: String}\n");
  timed("uses, another language", [&] {
    auto de = yaml(kGerman + usesFile, dict, englishTexts());
    EXPECT_EQ(de->findings(),
              (Findings{{"variable-dropped",
                         "Main.Many: The text leaves out “A”, which the default language's text "
                         "uses: add “{{.A}}”",
                         3, 9}}));
  });
  timed("declarations, another language", [&] {
    auto de = yaml(kGerman + declarations, dict, englishTexts());
    EXPECT_EQ(de->findings(DiagnosticCode::VariableDropped).size(), 1u);
  });
}

TEST_F(Lint, NothingIsCheckedWithoutLint) {
  const std::string file = kEnglish +
                           "Main:\n"
                           "  On: off\n"
                           "  Rank: Nummer #1 im Test\n"
                           "  Hello: {\"^\": \"Hi {{ .Name }}\", \"=1\": x, Name: String}\n"
                           "Settings: {FallbackLanguge: en}\n";
  auto with = compile(fromYamlFile(file), nullptr, true);
  auto without = compile(fromYamlFile(file), nullptr, false);
  std::vector<std::string> codes;
  for (const Finding& f : with->findings()) codes.push_back(f.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"plain-scalar", "plain-scalar", "comment-cut",
                                             "malformed-use", "unreachable-rule", "unused-variable",
                                             "duplicate-key", "unknown-setting"}));
  EXPECT_EQ(without->findings(), Findings{});
  EXPECT_EQ(without->otherWarnings(), with->otherWarnings());
  EXPECT_EQ(without->assembly.warnings.size(), without->otherWarnings().size());
  EXPECT_EQ(without->lang.stringsData, with->lang.stringsData);
}

}  // namespace
}  // namespace zavrin::compiler
