// Category keys through the binary: the warnings of each check and the error of mixed kinds,
// each at the key or translation it concerns, as the forms for tools print them.
#include <gmock/gmock.h>

#include "support/e2e_support.h"

namespace zavrin::e2e {
namespace {

using test_support::Project;
using test_support::writeFile;

std::string settings(const std::string& identifier) {
  return "Settings:\n  LanguageIdentifier: " + identifier +
         "\n  LanguageName: L\n  MissingPluralRule: \"^\"\n";
}

// Replaces the fixture's translations with three languages that differ in what their plural rules
// offer: en-US, pl with its few and many, and qaa, which has no rules at all.
class PluralCategories : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    copyFixture("guide");
    // The first test compares the whole output, so a translation left from the fixture could add
    // lines to it.
    std::filesystem::remove_all(path("translations"));
    // Main.Files has a key foreign to English, few. Main.Place stops after two ordinals, leaving
    // few and other open. Main.Owner uses the category name one to declare a variable that its ^
    // text reads.
    writeFile(path("translations/en-US.yaml"),
              settings("en-US") +
                  "Main:\n"
                  "  Files:\n"
                  "    \"=0\": No files\n"
                  "    one: One file\n"
                  "    few: A few files\n"
                  "    other: \"{{.PluralCount}} files\"\n"
                  "  Place:\n"
                  "    ordinal-one: \"{{.PluralCount}}st\"\n"
                  "    ordinal-two: \"{{.PluralCount}}nd\"\n"
                  "  Owner:\n"
                  "    one: String\n"
                  "    \"^\": \"{{.one}}\"\n");
    // Files lacks many and other, the latter being the Polish category for fractions such as 1.5.
    // Place is a plain text without variants, so it draws no warning.
    writeFile(path("translations/pl.yaml"),
              settings("pl") +
                  "Main:\n"
                  "  Files:\n"
                  "    one: \"{{.PluralCount}} plik\"\n"
                  "    few: \"{{.PluralCount}} pliki\"\n"
                  "  Place: \"{{.PluralCount}}.\"\n"
                  "  Owner:\n"
                  "    one: String\n"
                  "    \"^\": \"{{.one}}\"\n");
    // Flow style puts several keys on one line, so the column tells them apart: after two spaces,
    // “Files:”, a space and the brace, the key one starts at column 11.
    writeFile(path("translations/qaa.yaml"),
              settings("qaa") +
                  "Main:\n"
                  "  Files: {one: a, few: b, other: c}\n"
                  "  Place: {ordinal-one: a, ordinal-other: b}\n"
                  "  Owner: {one: String, \"^\": \"{{.one}}\"}\n");
  }
};

TEST_F(PluralCategories, EachCheckIsPlacedAtTheKeyOrTranslationItConcerns) {
  const auto result = run({"--format=gnu"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Warnings leave the status at 0. They come language by language, in line order within a file.
  // For qaa a single warning, at the first category key, covers the keys of both Files and Place,
  // and no missing category is reported.
  EXPECT_EQ(result.out,
            "translations/en-US.yaml:9:5: warning: Main.Files: “few” is not a plural category "
            "of en-US (its categories: one, other) [unknown-category]\n"
            "translations/en-US.yaml:11:3: warning: Main.Place: no variant for “ordinal-few” (3, "
            "23, 103), “ordinal-other” (0, 4, 100) of en-US: add one for each (an "
            "“ordinal-other” or “^” variant takes every count left) [missing-category]\n"
            "translations/en-US.yaml:15:5: warning: Main.Owner: “one” is a plural category; it "
            "declares a variable of type “String” here: give the variable another name to keep "
            "it, or a text to make it a variant (the text “String” itself is written "
            "“\\x53tring”) [category-declaration]\n"
            "translations/pl.yaml:6:3: warning: Main.Files: no variant for “many” (0, 5, 100), "
            "“other” (0.1, 1.5) of pl: add one for each (an “other” or “^” variant takes "
            "every count left) [missing-category]\n"
            "translations/pl.yaml:11:5: warning: Main.Owner: “one” is a plural category; it "
            "declares a variable of type “String” here: give the variable another name to keep "
            "it, or a text to make it a variant (the text “String” itself is written "
            "“\\x53tring”) [category-declaration]\n"
            "translations/qaa.yaml:6:11: warning: CLDR 48.2.0 has no plural or ordinal rules "
            "for qaa: every count takes “other” or “ordinal-other”, and variants keyed “one”, "
            "“few” or “ordinal-one” are never chosen; use comparison keys such as “=1” for them "
            "[no-plural-rules]\n"
            "translations/qaa.yaml:8:11: warning: Main.Owner: “one” is a plural category; it "
            "declares a variable of type “String” here: give the variable another name to keep "
            "it, or a text to make it a variant (the text “String” itself is written "
            "“\\x53tring”) [category-declaration]\n"
            "Success\n");
}

TEST_F(PluralCategories, MixedKindsFailTheLanguageAtTheFirstKeyOfTheOtherKind) {
  // Files has the four Polish categories and Owner only ^, which leaves the mix in Place as the
  // one fault.
  writeFile(path("translations/pl.yaml"),
            settings("pl") +
                "Main:\n"
                "  Files: {one: a, few: b, many: c, other: d}\n"
                "  Place: {ordinal-other: a, one: b}\n"
                "  Owner: {\"^\": x}\n");
  const auto result = run({"--format=gnu"});
  EXPECT_EQ(result.status, 1);
  // Column 29 is the key one, the first whose kind differs from the ordinal-other before it at
  // column 11. The message names both keys in file order.
  EXPECT_THAT(result.out,
              ::testing::HasSubstr(
                  "translations/pl.yaml:7:29: error: Main.Place: Cardinal and ordinal categories "
                  "cannot be mixed in one translation: “ordinal-other” and “one” [category-mix]\n"));
  // The text form gives the language, file and translation but no line or column.
  const auto text = run({"-t=false"});
  EXPECT_THAT(text.out, ::testing::HasSubstr(
                            "Lang “pl”: Could not load language file “pl.yaml”: Main.Place: "
                            "Cardinal and ordinal categories cannot be mixed in one translation: "
                            "“ordinal-other” and “one”\n"));
}

}  // namespace
}  // namespace zavrin::e2e
