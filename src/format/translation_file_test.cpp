/*
 * Checks the translation file writer and reader against each other and against byte layouts
 * written out by hand. Small languages are built from lists of texts, compiled into memory, read
 * back and compared, both at the boundary between the record widths and without any texts. For the
 * reader's errors, a valid file is assembled from separate pieces and altered, and the exact
 * message with its byte position is expected. The dictionary used for reading must have the same
 * hash and number of translations as the one the file was made for.
 */
#include "format/translation_file.h"

#include <gtest/gtest.h>

#include "format/compiled_io.h"
#include "format/dictionary_file.h"
#include "format/gzip_stream.h"

namespace zavrin::format {

using model::cmpOp;
using model::dictionaryHash;
using model::getSettingsAsString;
using model::Language;
using model::languageDict;
using model::MemorySource;
using model::namespace_;
using model::putU32;
using model::putU8;
using model::readAll;
using model::StringSink;
using model::translationRule;
using model::translationRuleSlice;
using text::ReadErrorKind;
using text::Result;

namespace {

// A dictionary of `count` IDs in one namespace, with its hash set as if written.
std::shared_ptr<languageDict> dictOf(uint32_t count) {
  auto d = std::make_shared<languageDict>();
  namespace_ ns;
  ns.name = "Main";
  for (uint32_t i = 0; i < count; ++i) ns.ids["id" + std::to_string(i)] = i;
  d->namespacesInOrder.push_back("Main");
  d->namespaces["Main"] = std::move(ns);
  // The hash is filled in here because no dictionary file is written in these tests, and both the
  // writer and the reader insist on it.
  Result<std::string> hash = dictionaryHash(*d);
  EXPECT_TRUE(hash.ok());
  d->hash = hash.value;
  return d;
}

// A language whose translation t has the texts texts[t] (one rule each, op = its index).
Language languageOf(std::shared_ptr<languageDict> dict,
                    const std::vector<std::vector<std::string>>& texts) {
  Language lang;
  lang.dict = std::move(dict);
  lang.name = "English";
  lang.languageIdentifier = "en-US";
  lang.fallbackName = "de";
  lang.missingPluralRule = "missing";
  // Starts are taken before the texts are appended. The texts {"one", "two"}, {}, {"three"} give
  // the translation starts 0, 2, 2 and the rule starts 0, 3, 6.
  for (const auto& rules : texts) {
    lang.translations.push_back({static_cast<uint32_t>(lang.rules.size())});
    for (size_t k = 0; k < rules.size(); ++k) {
      lang.rules.push_back({static_cast<uint32_t>(lang.stringsData.size()),
                            {static_cast<cmpOp>(k), static_cast<uint8_t>(k + 1)}});
      lang.stringsData += rules[k];
    }
  }
  // The end markers close both arrays; in the example above they are 3 for the translations and 11
  // for the rules.
  lang.translations.push_back({static_cast<uint32_t>(lang.rules.size())});
  lang.rules.push_back({static_cast<uint32_t>(lang.stringsData.size()), {}});
  return lang;
}

// A writer error marks the test as failed but does not stop it, so the bytes returned may then be
// incomplete.
std::string compiled(const Language& lang) {
  StringSink out;
  EXPECT_FALSE(toCompiledFile(lang, out));
  return out.bytes();
}

// The arrays are compared with their end markers. The parsed tag, the dictionary and the fallback
// are not covered, so a test that cares about them checks them itself.
void expectSameLanguage(const Language& a, const Language& b) {
  EXPECT_EQ(a.stringsData, b.stringsData);
  EXPECT_EQ(a.rules, b.rules);
  EXPECT_EQ(a.translations, b.translations);
  EXPECT_EQ(getSettingsAsString(a), getSettingsAsString(b));
}

TEST(TranslationFile, SettingsBlockLayout) {
  Language lang;
  lang.name = "English";
  lang.languageIdentifier = "en";
  // The literals are split because a hex escape would swallow a following "E" or "e" as another
  // digit. The length of 17 is passed explicitly, since the text contains zero bytes: 2 + 7, 2 +
  // 2, and two empty strings of 2 bytes each.
  const char expected[] =
      "\x07\x00"
      "English"
      "\x02\x00"
      "en"
      "\x00\x00"
      "\x00\x00";
  EXPECT_EQ(getSettingsAsString(lang), std::string(expected, 17));
}

TEST(TranslationFile, RoundTripsPlainAndGzip) {
  auto dict = dictOf(3);
  Language lang = languageOf(dict, {{"one", "two"}, {}, {"three"}});
  std::string bytes = compiled(lang);
  // The header takes 40 bytes, the three narrow rule records 4 each, the three translations one
  // each, and the texts 3 + 3 + 5 = 11.
  ASSERT_EQ(bytes.size(), 40u + getSettingsAsString(lang).size() + 4 * 3 + 3 + 11);
  EXPECT_EQ(bytes.substr(0, 4), std::string("GTR\x04", 4));
  EXPECT_EQ(bytes.substr(20, 20), dict->hash);

  Language back;
  MemorySource src(bytes);
  ASSERT_FALSE(fromCompiledFile(back, src, dict));
  expectSameLanguage(lang, back);
  // The tag is not stored separately; the reader derives it from the language identifier.
  EXPECT_EQ(back.languageTag.str(), "en-US");
  EXPECT_EQ(back.dict, dict);
  EXPECT_EQ(back.fallback, nullptr);

  StringSink gz;
  GzipSink zip(gz);
  ASSERT_FALSE(toCompiledFile(lang, zip));
  // The stream must be finished before its bytes are read, or the end of the compressed data could
  // be missing.
  ASSERT_FALSE(zip.finish());
  MemorySource gzSrc(gz.bytes());
  auto plain = openGzipSource(gzSrc);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(readAll(*plain.value, 1 << 20).value, bytes);
}

TEST(TranslationFile, WideRuleRecordsOnlyAboveSixteenBits) {
  auto dict = dictOf(2);
  // The two lengths lie on either side of the largest value a 16-bit length can hold. The short
  // texts of the second translation show that records after a wide one are still read correctly.
  for (size_t longest : {size_t(65535), size_t(65536)}) {
    Language lang = languageOf(dict, {{std::string(longest, 'x')}, {"short", "er"}});
    std::string bytes = compiled(lang);
    const uint8_t width = longest > 65535 ? 8 : 4;
    EXPECT_EQ(uint8_t(bytes[3]), width) << longest;
    Language back;
    MemorySource src(bytes);
    ASSERT_FALSE(fromCompiledFile(back, src, dict));
    expectSameLanguage(lang, back);
  }
}

TEST(TranslationFile, LanguageWithoutTranslatedTextsReadsBackWithEndMarkersOnly) {
  auto dict = dictOf(2);
  Language lang = languageOf(dict, {{}, {}});
  std::string bytes = compiled(lang);
  // Only the header, the settings and two zero counts remain; there are no rule records and no
  // strings data.
  EXPECT_EQ(bytes.size(), 40u + getSettingsAsString(lang).size() + 2);
  Language back;
  MemorySource src(bytes);
  ASSERT_FALSE(fromCompiledFile(back, src, dict));
  EXPECT_EQ(back.rules, std::vector<translationRule>{translationRule{}});
  EXPECT_EQ(back.translations, (std::vector<translationRuleSlice>{{0}, {0}, {0}}));
}

// Pieces of a translation file, to be garbled one at a time.
struct Pieces {
  // Unchanged, the pieces make a file of 67 bytes: the settings start at 40, the rule records at
  // 52, the rule counts at 60 and the texts at 62. The positions expected in the error cases
  // follow from these.
  std::string magic = "GTR";
  uint8_t width = 4;
  uint32_t numRules = 2, numTranslations = 2;
  std::string settings = std::string(
      "\x02\x00"
      "En"
      "\x02\x00"
      "en"
      "\x00\x00"
      "\x00\x00",
      12);
  // When set, these replace the real sizes in the header, so a file can claim more than it
  // contains.
  std::optional<uint32_t> settingsSize, dataSize;
  std::string hash;
  // Two narrow records with the lengths 2 and 3, matching "hi" and "you".
  std::string rules = std::string(
      "\x02\x00\x00\x00"
      "\x03\x00\x01\x00",
      8);
  std::string slices = std::string("\x01\x01", 2);
  std::string data =
      "hi"
      "you";
  std::string file() const {
    std::string f = magic;
    putU8(f, width);
    putU32(f, numRules);
    putU32(f, numTranslations);
    putU32(f, settingsSize.value_or(settings.size()));
    putU32(f, dataSize.value_or(data.size()));
    f += hash;
    return f + settings + rules + slices + data;
  }
};

TEST(TranslationFile, ReaderReportsEachFaultWithItsPosition) {
  auto dict = dictOf(2);
  auto withHash = [&](Pieces p) {
    p.hash = dict->hash;
    return p;
  };
  // Each change is made to a fresh copy, so the cases do not affect one another. The hash is
  // filled in first so that a change can still replace it.
  auto edit = [&](auto change) {
    Pieces p = withHash(Pieces{});
    change(p);
    return p.file();
  };
  const std::string good = withHash(Pieces{}).file();
  std::string otherHash = dict->hash;
  // A single flipped bit is enough to make the hash differ.
  otherHash[0] ^= 1;
  struct Case {
    const char* what;
    std::string file;
    // The whole message is compared, position included. For example, changing the second rule
    // length to 9 gives 2 + 9 = 11 bytes where only 5 exist, reported at 52 + 4 = 56, the start of
    // that record. A sum that is too small is reported at the end of the block instead, at 60.
    std::string message;  // empty: accepted
    ReadErrorKind kind = ReadErrorKind::Corrupt;
  } cases[] = {
      {"valid", good, ""},
      {"trailing bytes are ignored", good + "junk", ""},
      {"empty", "", "@0 File ended early"},
      {"short header", good.substr(0, 39), "@0 File ended early"},
      {"magic", edit([](Pieces& p) { p.magic = "GTX"; }), "@0 Invalid file header"},
      {"width", edit([](Pieces& p) { p.width = 5; }),
       "@3 Invalid translation string size (5 != (4 || 8))"},
      {"rules cap", edit([](Pieces& p) { p.numRules = 1000001; }),
       "@0 Num Translation Rules cannot be larger than 1,000,000", ReadErrorKind::TooLarge},
      {"data cap", edit([](Pieces& p) { p.dataSize = 3758096385U; }),
       "@0 Data size cannot be larger than 3,758,096,384", ReadErrorKind::TooLarge},
      {"other dictionary", edit([&](Pieces& p) { p.hash = otherHash; }),
       "@20 Dictionary does not match", ReadErrorKind::DictionaryMismatch},
      {"translation count", edit([](Pieces& p) { p.numTranslations = 3; }),
       "@0 Number of translations (3) does not match number in dictionary (2)"},
      {"cut in the settings", good.substr(0, 45), "@40 File ended early"},
      {"settings without room for a length", edit([](Pieces& p) {
         // Three strings use 4 + 4 + 2 = 10 bytes, which leaves one byte where a two-byte length
         // is needed: position 40 + 10.
         p.settings = std::string(
             "\x02\x00"
             "En"
             "\x02\x00"
             "en"
             "\x00\x00"
             "\x00",
             11);
       }),
       "@50 invalid settings length"},
      {"string past the settings", edit([](Pieces& p) {
         // Only the first 6 bytes of the literal are kept, so the block ends right after the
         // length 9 and no text follows it.
         p.settings = std::string(
             "\x02\x00"
             "En"
             "\x09\x00"
             "en",
             6);
       }),
       "@46 invalid string length"},
      {"bad language tag", edit([](Pieces& p) {
         // A digit in a two-character language makes the tag invalid. Its text starts at 40 + 4 +
         // 2 = 46.
         p.settings = std::string(
             "\x02\x00"
             "En"
             "\x02\x00"
             "e1"
             "\x00\x00"
             "\x00\x00",
             12);
       }),
       "@46 Invalid language tag: e1"},
      {"spare settings bytes", edit([](Pieces& p) { p.settings += std::string("\x00\x00", 2); }),
       "@52 Settings length not completely consumed (12!=14)"},
      {"rule lengths beyond the data", edit([](Pieces& p) { p.rules[4] = '\x09'; }),
       "@56 Length of accumulated [rules] data read (11) at index (1) has exceeded given data "
       "length (5)"},
      {"rule lengths short of the data", edit([](Pieces& p) { p.rules[4] = '\x01'; }),
       "@60 Length of accumulated [rules] data read (3) did not reach the end (5)"},
      {"rule counts beyond the rules", edit([](Pieces& p) { p.slices = "\x01\x02"; }),
       "@61 Length of accumulated [rule slices] data read (3) at index (1) has exceeded given "
       "data length (2)"},
      {"rule counts short of the rules",
       edit([](Pieces& p) { p.slices = std::string("\x01\x00", 2); }),
       "@62 Length of accumulated [rule slices] data read (1) did not reach the end (2)"},
      {"cut in the rules", good.substr(0, 58), "@52 Read error [rules] File ended early"},
      {"cut in the strings data", good.substr(0, 64), "@62 File ended early"},
      // A header claiming 3.5 GiB of texts in a file of a few bytes: the reader stops at
      // the real end without reserving the claimed size.
      {"huge claimed strings data", edit([](Pieces& p) {
         // The claimed size is exactly the cap, so it is accepted, and the one wide record has the
         // same length, 0xE0000000. The rule counts add up to 1 as well, so reading gets as far as
         // the strings data before it fails.
         p.width = 8;
         p.numRules = 1;
         p.rules = std::string("\x00\x00\x00\xE0\x00\x00\x00\x00", 8);
         p.dataSize = 3758096384U;
         p.slices = std::string("\x01\x00", 2);
       }),
       "@62 File ended early"},
  };
  for (const Case& c : cases) {
    // A failed read can leave a language partly filled, so every case starts with a new one.
    Language lang;
    MemorySource src(c.file);
    auto e = fromCompiledFile(lang, src, dict);
    if (c.message.empty()) {
      EXPECT_FALSE(e) << c.what << ": " << e->message;
    } else {
      // This must stop the test when there is no error, because the next lines look inside it.
      ASSERT_TRUE(e) << c.what;
      EXPECT_EQ(e->message, c.message) << c.what;
      EXPECT_EQ(e->kind, c.kind) << c.what;
    }
  }

  // A dictionary whose hash is not known never matches.
  auto unhashed = dictOf(2);
  // An empty hash already fails the length check, and the error is the same as for a different
  // hash.
  unhashed->hash.clear();
  Language lang;
  MemorySource src(good);
  auto mismatch = fromCompiledFile(lang, src, unhashed);
  ASSERT_TRUE(mismatch);
  EXPECT_EQ(mismatch->message, "@20 Dictionary does not match");
  EXPECT_EQ(mismatch->kind, ReadErrorKind::DictionaryMismatch);
}

TEST(TranslationFile, WriterRefusesWhatItCannotStore) {
  auto dict = dictOf(1);
  Language lang = languageOf(dict, {{"text"}});
  // One byte more than a 16-bit length can express.
  lang.missingPluralRule = std::string(65536, 'm');
  StringSink out;
  EXPECT_TRUE(toCompiledFile(lang, out).has_value());
  EXPECT_TRUE(out.bytes().empty());

  // The end marker says 2 while "text" has 4 bytes, so the writer refuses before writing. The sink
  // can be used again because the first refusal left it empty.
  Language broken = languageOf(dict, {{"text"}});
  broken.rules.back().startPos = 2;  // does not end at the strings data
  EXPECT_TRUE(toCompiledFile(broken, out).has_value());
  EXPECT_TRUE(out.bytes().empty());
}

}  // namespace
}  // namespace zavrin::format
