#include "model/language_tag.h"

#include <gtest/gtest.h>

#include <string>

#include "model/language_subtags.h"

namespace zavrin::model {

using text::Result;

namespace {

struct CanonicalCase {
  const char* input;
  const char* canonical;
};

TEST(LanguageTag, ValidTagsParseToTheirCanonicalForm) {
  const CanonicalCase cases[] = {
      // Plain tags and case normalisation.
      {"en", "en"},
      {"en-us", "en-US"},
      {"EN-US", "en-US"},
      {"zh-hant-tw", "zh-Hant-TW"},
      {"sr-Latn-RS", "sr-Latn-RS"},
      {"es-419", "es-419"},
      {"de-CH-1901", "de-CH-1901"},
      {"sl-rozaj-biske", "sl-rozaj-biske"},
      {"hy-Latn-IT-arevela", "hy-Latn-IT-arevela"},
      // Scripts stay even where they are the language's usual one; macro-languages stay.
      {"en-Latn-US", "en-Latn-US"},
      {"cmn", "cmn"},
      {"zh", "zh"},
      // Deprecated language, region and variant subtags.
      {"iw", "he"},
      {"in", "id"},
      {"ji", "yi"},
      {"mo", "ro"},
      {"iw-IL", "he-IL"},
      {"de-DD", "de-DE"},
      {"my-BU", "my-MM"},
      {"ja-Latn-heploc", "ja-Latn-alalc97"},
      // ISO 639-2 three-letter codes of languages with a two-letter code.
      {"fre", "fr"},
      {"ger-AT", "de-AT"},
      {"deu", "de"},
      {"chi-Hans", "zh-Hans"},
      // Grandfathered and deprecated redundant tags, whole or leading a longer tag.
      {"i-klingon", "tlh"},
      {"art-lojban", "jbo"},
      {"I-KLINGON", "tlh"},
      {"en-GB-oed", "en-GB-oxendict"},
      {"zh-min-nan", "nan"},
      {"no-bok", "nb"},
      {"i-default", "i-default"},
      {"zh-cmn-Hans", "cmn-Hans"},
      {"sgn-BR-x-abc", "bzs-x-abc"},
      // Extended language subtags replace their prefix language.
      {"zh-yue-HK", "yue-HK"},
      {"ar-aao", "aao"},
      {"zh-hak-TW", "hak-TW"},
      // Private use ranges, private use tags and extensions (ordered by singleton).
      {"qaa", "qaa"},
      {"QTZ", "qtz"},
      {"en-QQ", "en-QQ"},
      {"de-Qaaa", "de-Qaaa"},
      {"x-whatever", "x-whatever"},
      {"en-x-a-b12345", "en-x-a-b12345"},
      {"en-US-u-ca-gregory", "en-US-u-ca-gregory"},
      {"en-u-nu-latn-a-xyz-x-priv", "en-a-xyz-u-nu-latn-x-priv"},
      {"de-T-EN-US", "de-t-en-us"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Result<BCP47Tag> r = parseLanguageTag(c.input);
    ASSERT_TRUE(r.ok()) << *r.error;
    EXPECT_EQ(r.value.str(), c.canonical);
    // The canonical form is itself valid and canonical.
    Result<BCP47Tag> again = parseLanguageTag(r.value.str());
    ASSERT_TRUE(again.ok()) << *again.error;
    EXPECT_EQ(again.value, r.value);
  }
}

struct RejectCase {
  const char* input;
  const char* messagePart;  // a piece of the error telling why
};

TEST(LanguageTag, RejectsUnknownSubtagsAndIllFormedTags) {
  const RejectCase cases[] = {
      // Well-formed, but a subtag is not registered.
      {"xx", "unknown language subtag “xx”"},
      {"qza-US", "unknown language subtag “qza”"},
      {"abcd", "unknown language"},
      {"en-AB", "unknown region subtag “AB”"},
      {"en-999", "unknown region"},
      {"en-Latx", "unknown script subtag “Latx”"},
      {"de-1902", "unknown variant"},
      {"en-abcdefgh", "unknown variant"},
      {"zh-xyz", "unknown extended language"},
      {"en-yue", "does not belong"},
      // Repeats.
      {"de-1901-1901", "repeats variant"},
      {"en-a-bb-a-cc", "repeats extension"},
      // Ill-formed.
      {"", "empty"},
      {"-en", "ill-formed"},
      {"en-", "ill-formed"},
      {"en--US", "ill-formed"},
      {"e", "ill-formed"},
      {"1en", "ill-formed"},
      {"en_US", "ill-formed"},
      {"en-US-Latn", "misplaced"},
      {"en-a", "ill-formed"},
      {"en-a-x", "ill-formed"},
      {"en-x", "ill-formed"},
      {"x", "ill-formed"},
      {"zh-hak-cmn", "more than one extended language"},
      {"en-toolongsubtag", "ill-formed"},
      {"i-default-x-a", "ill-formed"},
      {"fr-\xc3\xa9t\xc3\xa9", "ill-formed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Result<BCP47Tag> r = parseLanguageTag(c.input);
    ASSERT_FALSE(r.ok()) << r.value.str();
    EXPECT_NE(r.error->find(c.messagePart), std::string::npos) << *r.error;
    EXPECT_TRUE(r.value.empty());
  }
}

TEST(LanguageTag, OverlongTextIsRejectedBeforeParsing) {
  std::string text = "en";
  while (text.size() < 1000) text += "-x-abcdefgh";
  Result<BCP47Tag> r = parseLanguageTag(text);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error->find("longer than"), std::string::npos) << *r.error;
}

TEST(LanguageSubtags, TableLookupsFindFirstLastAndPaddedCells) {
  // Lookups at both ends of the sorted cell tables and across the space padding.
  EXPECT_TRUE(subtags::isLanguage("aa"));
  EXPECT_TRUE(subtags::isLanguage("aaa"));
  EXPECT_TRUE(subtags::isLanguage("zza"));
  EXPECT_FALSE(subtags::isLanguage("a"));
  EXPECT_FALSE(subtags::isLanguage("aaaa"));
  EXPECT_TRUE(subtags::isRegion("001"));
  EXPECT_TRUE(subtags::isRegion("ZW"));
  EXPECT_TRUE(subtags::isScript("Zzzz"));
  EXPECT_TRUE(subtags::isVariant("1606nict"));
  EXPECT_TRUE(subtags::isVariant("1901"));
  EXPECT_EQ(subtags::extlangPrefix("yue"), "zh");
  EXPECT_EQ(subtags::extlangPrefix("sgg"), "sgn");
  EXPECT_FALSE(subtags::extlangPrefix("en").has_value());
  EXPECT_EQ(subtags::registryDate().size(), 10u);
}

}  // namespace
}  // namespace zavrin::model
