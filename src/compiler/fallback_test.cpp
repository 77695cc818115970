/*
 * Exercises every refusal of SetFallback and the links it accepts, comparing the exact message and
 * the `fallback` pointer left behind. The fixture supplies a default language linked to itself and
 * a dictionary with a made-up hash, and make() builds further languages that start unlinked. Links
 * that the refusal cases need beforehand are written into `fallback` directly, so those cases do
 * not depend on an earlier successful call.
 */
#include "compiler/fallback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace zavrin::compiler {

using model::Language;
using model::languageDict;
using text::Error;

namespace {

class FallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dict->hash = std::string(20, 'h');
    english = make("en", "");
    // Set after the assignment because it must hold the address of the fixture's own member:
    // SetFallback takes a language for the default one when its `fallback` points to itself.
    english.fallback = &english;  // the default language is its own fallback
  }

  Language make(const std::string& identifier, const std::string& fallbackName,
                std::shared_ptr<languageDict> dictionary = nullptr) {
    Language language;
    language.dict = dictionary ? dictionary : dict;
    language.languageIdentifier = identifier;
    language.fallbackName = fallbackName;
    return language;
  }

  std::shared_ptr<languageDict> dict = std::make_shared<languageDict>();
  Language english;
};

TEST_F(FallbackTest, EachCheckRefusesInOrderAndLeavesTheLanguageUnlinked) {
  auto otherDict = std::make_shared<languageDict>();
  otherDict->hash = std::string(20, 'x');
  Language frenchUnlinked = make("fr", "");
  Language canadian = make("fr-CA", "");
  canadian.fallback = &english;
  Language linkedOther = make("de", "");
  linkedOther.fallback = &english;

  // Each case passes the checks that come before the one it names. In the last one, for example,
  // `canadian` is linked and shares the dictionary, and the receiver names no fallback, so only
  // the test for the default language is left to refuse it.
  struct Case {
    const char* what;
    Language receiver;
    const Language* fallback;
    std::string message;
  };
  Case cases[] = {
      {"already linked", make("de", ""), &english, "Fallback language already set"},
      {"no fallback", make("de", ""), nullptr, "Fallback language cannot be nil"},
      {"fallback not linked", make("fr-FR", "fr"), &frenchUnlinked,
       "Fallback language “fr” must already have its fallback language set"},
      {"other dictionary", make("de", "", otherDict), &english,
       "Dictionaries of the two languages do not match"},
      {"identifier differs in case", make("fr-FR", "fr-ca"), &canadian,
       "Fallback language identifier “fr-CA” and parent language “fr-FR” fallback language "
       "“fr-ca” must match"},
      {"named fallback is another language", make("it", "fr-CA"), &linkedOther,
       "Fallback language identifier “de” and parent language “it” fallback language “fr-CA” "
       "must match"},
      {"no setting, not the default", make("it", ""), &canadian,
       "Fallback language is not the default language"},
  };
  // Linked to something other than the fallback offered, so an overwritten link would show in the
  // comparison with `before`.
  cases[0].receiver.fallback = &linkedOther;
  for (Case& c : cases) {
    const Language* before = c.receiver.fallback;
    Error error = SetFallback(c.receiver, c.fallback);
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_EQ(c.receiver.fallback, before) << c.what;
  }

  // The receiver as its own fallback is refused before its fallback's state is looked at.
  Language alone = make("de", "");
  EXPECT_EQ(SetFallback(alone, &alone), "Fallback language and parent language cannot be the same");
  // The default language is already linked to itself.
  EXPECT_EQ(SetFallback(english, &english), "Fallback language already set");
}

TEST_F(FallbackTest, LinksToTheDefaultOrToTheNamedLinkedLanguage) {
  Language german = make("de", "");
  EXPECT_EQ(SetFallback(german, &english), std::nullopt);
  EXPECT_EQ(german.fallback, &english);

  // A setting that names the default language is accepted just like an absent one.
  Language british = make("en-GB", "en");
  EXPECT_EQ(SetFallback(british, &english), std::nullopt);

  Language french = make("fr", "");
  Language canadian = make("fr-CA", "fr");
  // The refusal leaves `canadian` unlinked, which is why the same call succeeds once `french`
  // itself is linked.
  EXPECT_EQ(SetFallback(canadian, &french),
            "Fallback language “fr” must already have its fallback language set");
  ASSERT_EQ(SetFallback(french, &english), std::nullopt);
  EXPECT_EQ(SetFallback(canadian, &french), std::nullopt);
  EXPECT_EQ(canadian.fallback, &french);

  // Linking again fails and keeps the first link.
  EXPECT_EQ(SetFallback(canadian, &english), "Fallback language already set");
  EXPECT_EQ(canadian.fallback, &french);
}

TEST_F(FallbackTest, SeparateDictionariesWithTheSameHashMatch) {
  // Equal hashes are enough; the two languages need not share one dictionary object.
  auto copy = std::make_shared<languageDict>();
  copy->hash = dict->hash;
  Language german = make("de", "", copy);
  EXPECT_EQ(SetFallback(german, &english), std::nullopt);

  auto shorter = std::make_shared<languageDict>();
  // The first 19 of the 20 bytes agree, so this would fail if the comparison stopped at the
  // shorter length.
  shorter->hash = dict->hash.substr(0, 19);
  Language dutch = make("nl", "", shorter);
  EXPECT_EQ(SetFallback(dutch, &english), "Dictionaries of the two languages do not match");
}

}  // namespace
}  // namespace zavrin::compiler
