/*
 * Runs fromTextFile on small translation files written inline and checks the Language and the
 * messages that come back. Most tests go through yaml, which parses the text, hands it to assemble
 * and returns the document, the language and both message lists together. A test of a second
 * language first calls defaultDictionary, because assembly without a dictionary treats the file as
 * the default language. Message lists are compared whole and in order, so a reworded, added or
 * moved message in a tested case shows up as a failure.
 */
#include "compiler/language_assembly.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "compiler/translation_values.h"
#include "text/text_file.h"

namespace zavrin::compiler {

using model::Language;
using model::languageDict;
using model::pluralRule;
using model::IdVariables;
using model::translationIDVar;
using model::translationRule;
using model::translationRuleSlice;
using text::fromJsonFile;
using text::fromYamlFile;
using text::Result;
using text::TextDocument;

namespace {

using Messages = std::vector<std::string>;

// The settings end in a newline because the tests append the namespaces directly, as further keys
// of the same top-level YAML mapping.
const char* const kEnglishSettings =
    "Settings: {LanguageIdentifier: en, LanguageName: English, MissingPluralRule: other}\n";
// Goes with a dictionary from defaultDictionary; without one this file too would be assembled as a
// default language.
const char* const kGermanSettings =
    "Settings: {LanguageIdentifier: de, LanguageName: Deutsch, MissingPluralRule: other}\n";

// Result of one run. The document stays null and the lists stay empty when parsing failed.
struct Assembled {
  std::unique_ptr<TextDocument> document;
  Language lang;
  Messages errors;
  Messages warnings;
};

// A null `dict` makes the file the default language's, whose dictionary is built from the file
// itself; otherwise the file is matched against `dict`.
std::unique_ptr<Assembled> assemble(Result<std::unique_ptr<TextDocument>> parsed,
                                    std::shared_ptr<languageDict> dict, bool bigStrings) {
  auto a = std::make_unique<Assembled>();
  EXPECT_TRUE(parsed.ok()) << parsed.error.value_or("");
  a->document = std::move(parsed.value);
  // EXPECT_TRUE records a failure but lets the function go on, so a failed parse has to return
  // here before the null document is dereferenced.
  if (!a->document) return a;
  std::tie(a->errors, a->warnings) =
      fromTextFile(a->lang, a->document->top(), std::move(dict), CompileOptions{bigStrings});
  return a;
}

std::unique_ptr<Assembled> yaml(std::string text, std::shared_ptr<languageDict> dict = nullptr,
                                bool bigStrings = false) {
  return assemble(fromYamlFile(std::move(text)), std::move(dict), bigStrings);
}

// Holds the default language beside the language under test. Calling defaultDictionary again
// replaces it, while dictionaries already handed out live on through their shared pointers.
class LanguageAssembly : public ::testing::Test {
 protected:
  // The default language of the partial-translation tests, its dictionary ready for others.
  std::shared_ptr<languageDict> defaultDictionary(const std::string& namespaces) {
    defaultLanguage = yaml(kEnglishSettings + namespaces);
    // Checked here because a file whose dictionary cannot be built leaves `lang.dict` null, and
    // the next file would then be assembled as a default language instead of against a dictionary.
    EXPECT_EQ(defaultLanguage->errors, Messages{});
    return defaultLanguage->lang.dict;
  }

  std::unique_ptr<Assembled> defaultLanguage;
};

// Gives one value more than there are rules: rule r covers the bytes from entry r up to entry r +
// 1, and the last entry closes the last rule.
std::vector<uint32_t> startPositions(const Language& lang) {
  std::vector<uint32_t> out;
  for (const translationRule& r : lang.rules) out.push_back(r.startPos);
  return out;
}

// Built the same way one level up: translation t owns the rules from entry t up to entry t + 1, so
// two equal neighbours mean a translation without rules.
std::vector<uint32_t> startIndices(const Language& lang) {
  std::vector<uint32_t> out;
  for (const translationRuleSlice& t : lang.translations) out.push_back(t.startIndex);
  return out;
}

TEST_F(LanguageAssembly, DefaultLanguagePacksEveryRuleInTransIndexOrder) {
  auto a = yaml(
      "Settings: {LanguageIdentifier: en-US, LanguageName: English, MissingPluralRule: one}\n"
      "A:\n"
      "  X: {\"=1\": ab, \"^\": c}\n"
      "  U: def\n"
      "B:\n"
      "  Z: {\"~2-4\": \"\", \">=10\": many}\n");
  ASSERT_EQ(a->errors, Messages{});
  EXPECT_EQ(a->warnings, Messages{});
  const Language& lang = a->lang;
  EXPECT_EQ(lang.stringsData, "abcdefmany");
  // The texts ab, c, def, the empty one and many have 2, 1, 3, 0 and 4 bytes, which add up to 2,
  // 3, 6, 6 and 10. The repeated 6 is the empty text, which still keeps its rule.
  EXPECT_EQ(startPositions(lang), (std::vector<uint32_t>{0, 2, 3, 6, 6, 10}));
  // X has two rules, U one and Z two, so the running ends are 2, 3 and 5.
  EXPECT_EQ(startIndices(lang), (std::vector<uint32_t>{0, 2, 3, 5}));
  // The second and third entries are equal because a plain string such as U's is compiled as if it
  // stood under the "^" key. The last entry belongs to the closing record, which has no text of
  // its own.
  const std::vector<pluralRule> expectedRules = {{1, 1}, {0, 0}, {0, 0}, {22, 2}, {5, 10}, {0, 0}};
  for (size_t r = 0; r < expectedRules.size(); ++r)
    EXPECT_EQ(lang.rules[r].rule, expectedRules[r]) << "rule " << r;
  EXPECT_EQ(lang.NumTranslations(), 3u);

  EXPECT_EQ(lang.Name(), "English");
  EXPECT_EQ(lang.String(), "English");
  EXPECT_EQ(lang.LanguageIdentifier(), "en-US");
  EXPECT_EQ(lang.LanguageTag().str(), "en-US");
  EXPECT_EQ(lang.missingPluralRule, "one");
  EXPECT_EQ(lang.FallbackName(), "");
  EXPECT_EQ(lang.fallback, nullptr);
  ASSERT_NE(lang.dict, nullptr);
  EXPECT_TRUE(lang.dict->hasVarsLoaded);
  EXPECT_EQ(lang.dict->hash.size(), 20u);
  // IDs are numbered across namespaces: A takes 0 and 1, so the first ID of B is 2.
  EXPECT_EQ(lang.dict->namespaces.at("B").ids.at("Z"), 2u);
}

TEST_F(LanguageAssembly, SettingsErrorsAreCollectedInOrderAndDoNotStopAssembly) {
  // One byte over the 65,535 limit; the last case drops one character with substr(1) and lands
  // exactly on it.
  const std::string longName(65536, 'n');
  struct Case {
    std::string settings;
    Messages errors;
  } cases[] = {
      {"", {"Could not find settings"}},
      {"Settings: text\n", {"Settings is invalid type"}},
      {"Settings: {LanguageName: {a: b}}\n",
       {"Settings.LanguageIdentifier is missing", "Settings.LanguageName is not a string",
        "Settings.MissingPluralRule is missing"}},
      {"Settings: {LanguageIdentifier: en-!!, LanguageName: E, MissingPluralRule: m}\n",
       {"Settings.LanguageIdentifier is not valid"}},
      {"Settings: {LanguageIdentifier: zz-XY, LanguageName: E, MissingPluralRule: m}\n",
       {"Settings.LanguageIdentifier is not valid"}},
      // A fallback setting that cannot be read is simply absent.
      {"Settings: {LanguageIdentifier: en, LanguageName: E, MissingPluralRule: m, "
       "FallbackLanguage: {a: b}}\n",
       {}},
      // Settings are stored behind a two-byte length.
      {"Settings: {LanguageIdentifier: en, LanguageName: " + longName + ", MissingPluralRule: m}\n",
       {"Settings.LanguageName cannot be longer than 65,535 bytes"}},
      {"Settings: {LanguageIdentifier: en, LanguageName: " + longName.substr(1) +
           ", MissingPluralRule: m}\n",
       {}},
  };
  for (const Case& c : cases) {
    auto a = yaml(c.settings + "A: {X: x}\n");
    EXPECT_EQ(a->errors, c.errors) << c.settings.substr(0, 80);
    // The value compiles in every case, which shows that bad settings add errors without ending
    // the assembly.
    EXPECT_EQ(a->lang.stringsData, "x") << c.settings.substr(0, 80);
  }

  auto invalid = yaml(
      "Settings: {LanguageIdentifier: en-!!, LanguageName: E, MissingPluralRule: m, "
      "FallbackLanguage: fr}\nA: {X: x}\n");
  // Identifier and tag are stored together and only when the tag parses, so a bad one leaves both
  // empty while the other settings are kept.
  EXPECT_EQ(invalid->lang.LanguageIdentifier(), "");
  EXPECT_TRUE(invalid->lang.LanguageTag().empty());
  EXPECT_EQ(invalid->lang.Name(), "E");
  EXPECT_EQ(invalid->lang.FallbackName(), "fr");
}

// The top level is checked before the settings are read, so no complaint about missing settings
// joins this error, with or without a dictionary.
TEST_F(LanguageAssembly, TopLevelThatIsNotAMappingIsTheOnlyError) {
  auto dict = defaultDictionary("A: {X: x}\n");
  for (auto given : {std::shared_ptr<languageDict>(), dict}) {
    auto a = assemble(fromJsonFile("[1, 2]", false), given, false);
    EXPECT_EQ(a->errors, Messages{"Top level item is not an object"});
    EXPECT_EQ(a->warnings, Messages{});
  }
}

TEST_F(LanguageAssembly, DictionaryProblemsEndAssemblyAfterTheSettingsErrors) {
  // Settings are read before the dictionary is built, so their errors lead the list. The build
  // goes on past the bad namespace and also reports the bad ID, then assembly ends before any
  // value is compiled.
  auto a = yaml("Settings: {LanguageName: E, MissingPluralRule: m}\nbad-ns: {X: x}\nA: {low: x}\n");
  EXPECT_EQ(a->errors,
            (Messages{"Settings.LanguageIdentifier is missing",
                      "Namespace “bad-ns” can only contain alphanumeric and underscore characters",
                      "A.low: Must start with an upper case character (A-Z)"}));
  EXPECT_EQ(a->warnings, Messages{});

  // Works on a copy, so that clearing the flag leaves the fixture's own dictionary unchanged.
  auto compiledOnly = std::make_shared<languageDict>(*defaultDictionary("A: {X: x}\n"));
  compiledOnly->hasVarsLoaded = false;
  auto b = yaml("Settings: {LanguageName: D}\nA: {X: x}\n", compiledOnly);
  EXPECT_EQ(
      b->errors,
      (Messages{"Settings.LanguageIdentifier is missing", "Settings.MissingPluralRule is missing",
                "Given dictionary must have been created through translation text file"}));
  EXPECT_EQ(b->warnings, Messages{});
}

TEST_F(LanguageAssembly, PartialTranslationGivesWarningsAndStillCompiles) {
  auto dict = defaultDictionary("A: {X: x, U: u}\nB: {Z: z}\nC: {W: w}\n");
  auto a = yaml(std::string(kGermanSettings) +
                    "Extra1: {Q: q}\n"
                    "A: {Extra2: e, X: ix, Extra3: f}\n"
                    "B: not a mapping\n"
                    "Extra0: {}\n",
                dict);
  EXPECT_EQ(a->errors, Messages{});
  // Namespace matching runs before any value compiles, so its warnings come first: B and C in
  // dictionary order, then the extra namespaces in file order. Those of namespace A follow, the
  // missing ID before the extra ones.
  EXPECT_EQ(a->warnings,
            (Messages{"Namespace “B” could not be read", "Namespace “C” not found in language file",
                      "Extra1: Extra namespace", "Extra0: Extra namespace",
                      "A.U: Translation is missing from namespace",
                      "A.Extra2: Extra translation in namespace",
                      "A.Extra3: Extra translation in namespace"}));
  EXPECT_EQ(a->lang.stringsData, "ix");
  // Only A.X has a rule. A.U, B.Z and C.W still get their entries, so a TransIndex from the shared
  // dictionary stays valid in an incomplete language.
  EXPECT_EQ(startIndices(a->lang), (std::vector<uint32_t>{0, 1, 1, 1, 1}));
  EXPECT_EQ(startPositions(a->lang), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(a->lang.dict, dict);
  EXPECT_EQ(a->lang.LanguageIdentifier(), "de");

  auto empty = yaml("{}\n", dict);
  EXPECT_EQ(empty->errors, Messages{"Could not find settings"});
  EXPECT_EQ(empty->warnings, (Messages{"Namespace “A” not found in language file",
                                       "Namespace “B” not found in language file",
                                       "Namespace “C” not found in language file"}));
  // With no namespace matched, the four IDs keep empty slices, and the rules hold just the closing
  // record.
  EXPECT_EQ(startIndices(empty->lang), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(startPositions(empty->lang), (std::vector<uint32_t>{0}));
  EXPECT_EQ(empty->lang.stringsData, "");
}

TEST_F(LanguageAssembly, BadValuesAreReportedAndTheOthersStillCompile) {
  auto a = yaml(std::string(kEnglishSettings) +
                "A:\n"
                "  X: {\"=1\": {nested: map}, \"^\": fine, \"=2\": 5}\n"
                "  U: [1, 2]\n"
                "  Z: {Name: String}\n"
                "  W: \"Hi {{.Nmae}}\"\n"
                "  V: ok\n");
  EXPECT_EQ(a->errors, (Messages{"A.X.=1: Must be a string",
                                 "A.U: Invalid type: Must be a string or dictionary",
                                 "A.Z: Translation has no rules",
                                 "A.W: Rule #1 Var #1 “Nmae”: Unknown variable found"}));
  EXPECT_EQ(a->warnings, Messages{});
  // X keeps two rules although its "=1" member is refused. U and Z add none, so the 2 repeats; W
  // is reported but still leaves a rule, and V ends at 4.
  EXPECT_EQ(startIndices(a->lang), (std::vector<uint32_t>{0, 2, 2, 2, 3, 4}));
  // The unquoted 5 is read as text. W's compiled bytes lie between the checked start and end and
  // are not pinned down here.
  EXPECT_EQ(a->lang.stringsData.substr(0, 5), "fine5");
  EXPECT_EQ(a->lang.stringsData.substr(a->lang.stringsData.size() - 2), "ok");
}

// Differences from the default language's variables are warnings, not errors. The compiler is
// handed the dictionary's own modifiable ID record for the second language too, hence the last
// check that the declarations have not changed.
TEST_F(LanguageAssembly, DefaultVariablesAreRecordedAndOtherLanguagesCheckedAgainstThem) {
  auto dict = defaultDictionary("A:\n  X: {Name: String, \"^\": \"Hi {{.Name}}\"}\n  U: u\n");
  ASSERT_EQ(dict->namespaces.at("A").idsInOrder[0].vars,
            (IdVariables{{"Name", 1}}));
  EXPECT_TRUE(dict->namespaces.at("A").idsInOrder[1].vars.empty());

  auto a = yaml(std::string(kGermanSettings) +
                    "A:\n  X: {Name: Integer, \"^\": \"Hallo {{.Name}}\"}\n  U: {Nm: String, "
                    "\"^\": y}\n",
                dict);
  EXPECT_EQ(a->errors, Messages{});
  EXPECT_EQ(a->warnings,
            (Messages{"A.X: Variable #1 does not match the default language",
                      "A.U: Variable #1 does not exist in the default language",
                      "A.U: Number of variables (1) does not match the default language (0)"}));
  // The dictionary keeps the default language's declarations.
  EXPECT_EQ(dict->namespaces.at("A").idsInOrder[0].vars,
            (IdVariables{{"Name", 1}}));
}

TEST_F(LanguageAssembly, MessagesFollowDictionaryOrderWhateverTheScheduling) {
  std::string file = kEnglishSettings;
  Messages expected;
  // Forty namespaces of 25 IDs give 1,000 errors. Each namespace fits in one block of 256, so this
  // exercises the merging across namespaces rather than across blocks.
  for (int n = 0; n < 40; ++n) {
    file += "N" + std::to_string(n) + ":\n";
    for (int i = 0; i < 25; ++i) {
      const std::string id = "I" + std::to_string(i);
      file += "  " + id + ": \"{{.V" + std::to_string(i) + "}}\"\n";
      expected.push_back("N" + std::to_string(n) + "." + id + ": Rule #1 Var #1 “V" +
                         std::to_string(i) + "”: Unknown variable found");
    }
  }
  auto a = yaml(file);
  EXPECT_EQ(a->errors, expected);
}

// Namespace A with IDs T0..T<count-1>; T<k> embeds the IDs that `embeds` gives for k.
std::string embeddingFile(int count, const std::function<std::vector<int>(int)>& embeds) {
  std::string file = std::string(kEnglishSettings) + "A:\n";
  for (int k = 0; k < count; ++k) {
    file += "  T" + std::to_string(k) + ": \"t";
    // Targets past the last ID are dropped, so the final texts embed nothing more and the chain
    // ends instead of naming an unknown translation.
    for (int target : embeds(k))
      if (target < count) file += "{{*T" + std::to_string(target) + "}}";
    file += "\"\n";
  }
  return file;
}

std::string labels(int from, int to) {
  std::string out;
  for (int k = from; k <= to; ++k) out += (k == from ? "" : " -> ") + ("A.T" + std::to_string(k));
  return out;
}

TEST_F(LanguageAssembly, EmbeddedTranslationLoopsEndAssembly) {
  auto pair = yaml(std::string(kEnglishSettings) +
                   "A: {X: \"{{*U}}\", U: \"{{*A.X}}\", W: \"{{.Bad}}\"}\n");
  // The chain check runs after the messages of all values are merged, so the loop comes last, even
  // though W follows the looping IDs in the file.
  EXPECT_EQ(pair->errors, (Messages{"A.W: Rule #1 Var #1 “Bad”: Unknown variable found",
                                    "Found embedded translation loop: A.X -> A.U -> A.X"}));

  auto self = yaml(std::string(kEnglishSettings) + "A: {X: x, U: \"y{{*U}}\"}\n");
  EXPECT_EQ(self->errors, Messages{"Found embedded translation loop: A.U -> A.U"});

  auto across = yaml(std::string(kEnglishSettings) +
                     "A: {X: \"{{*B.Z}}\"}\nB: {Z: \"{{*A.X}}\", Plain: \"{{*A.X}}\"}\n");
  // Plain leads into the loop without being part of it, so it is not named and adds no second
  // error.
  EXPECT_EQ(across->errors, Messages{"Found embedded translation loop: A.X -> B.Z -> A.X"});

  // Z is reached from X both directly and through U. Meeting a translation twice is no loop as
  // long as it does not lead back to itself.
  auto shared =
      yaml(std::string(kEnglishSettings) + "A: {X: \"{{*U}}{{*Z}}\", U: \"{{*Z}}\", Z: z}\n");
  EXPECT_EQ(shared->errors, Messages{});
}

TEST_F(LanguageAssembly, EmbeddingChainsDeeperThanAHundredAreRefused) {
  auto next = [](int k) { return std::vector<int>{k + 1}; };
  // The limit counts embeddings, not texts: T0 to T100 are 101 texts joined by 100 embeddings,
  // which is still allowed. One more text makes 101, and the message then lists the path from T0
  // to T100.
  EXPECT_EQ(yaml(embeddingFile(101, next))->errors, Messages{});
  EXPECT_EQ(yaml(embeddingFile(102, next))->errors,
            Messages{"Max embedded translation nested level (100) reached: " + labels(0, 100)});

  // Each text embeds the next two: walked chain by chain this never ends.
  auto nextTwo = [](int k) { return std::vector<int>{k + 1, k + 2}; };
  // The longest chain has 91 embeddings, within the limit, but the distinct chains from T0 grow
  // like Fibonacci numbers to about 7.5 * 10^18. The check therefore has to reuse what it knows of
  // a text already visited.
  EXPECT_EQ(yaml(embeddingFile(92, nextTwo))->errors, Messages{});
  EXPECT_EQ(yaml(embeddingFile(300, nextTwo))->errors,
            Messages{"Max embedded translation nested level (100) reached: " + labels(0, 100)});
}

TEST_F(LanguageAssembly, BigStringsOnlyWhenAllowed) {
  const std::string file =
      std::string(kEnglishSettings) + "A: {X: " + std::string(65536, 'x') + ", U: u}\n";
  auto narrow = yaml(file);
  EXPECT_EQ(narrow->errors, Messages{"A.X: Rule #1 is too long"});
  auto wide = yaml(file, nullptr, true);
  EXPECT_EQ(wide->errors, Messages{});
  // The second rule starts after all 65,536 bytes of the first, and the final entry adds the
  // single byte of U.
  EXPECT_EQ(startPositions(wide->lang), (std::vector<uint32_t>{0, 65536, 65537}));
}

}  // namespace
}  // namespace zavrin::compiler
