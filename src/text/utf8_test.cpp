#include "text/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zavrin::text {
namespace {

const char* const kValid[] = {
    "",
    "plain ASCII text that is longer than sixteen bytes",
    "caf\xC3\xA9",                  // U+00E9
    "\xE2\x82\xAC",                 // U+20AC
    "\xED\x9F\xBF",                 // U+D7FF, just below the surrogates
    "\xEE\x80\x80",                 // U+E000, just above them
    "\xF0\x9F\x98\x80",             // U+1F600
    "\xF4\x8F\xBF\xBF",             // U+10FFFF
    "\xEF\xBB\xBF{}",               // byte order mark
    "0123456789abcdef\xC3\xA9xyz",  // non-ASCII after a fast-path block
};

const char* const kInvalid[] = {
    "\x80",                              // stray continuation byte
    "abc\xBF",                           //
    "\xC0\xAF",                          // overlong '/'
    "\xC1\xBF",                          // overlong
    "\xE0\x80\xAF",                      // overlong three-byte
    "\xE0\x9F\xBF",                      // overlong three-byte
    "\xF0\x8F\xBF\xBF",                  // overlong four-byte
    "\xED\xA0\x80",                      // U+D800 encoded
    "\xED\xBF\xBF",                      // U+DFFF encoded
    "\xED\xA0\xBD\xED\xB8\x80",          // an encoded surrogate pair
    "\xF4\x90\x80\x80",                  // above U+10FFFF
    "\xF5\x80\x80\x80",                  //
    "\xFF",                              //
    "\xC3",                              // truncated at the end
    "\xE2\x82",                          //
    "\xF0\x9F\x98",                      //
    "\xC3(",                             // bad continuation
    "0123456789abcdefghij\xE2\x28\xA1",  // after the fast path
};

// Every validator that isValidUtf8 may pick here, and isValidUtf8 itself: each gets the same
// cases and must give the same verdicts.
struct Validator {
  std::string name;
  std::function<bool(std::string_view)> valid;
};

std::vector<Validator> validators() {
  std::vector<Validator> all{{"isValidUtf8", [](std::string_view s) { return isValidUtf8(s); }}};
  for (Utf8Validator v : availableUtf8Validators()) {
    all.push_back({v == Utf8Validator::Scalar ? "scalar" : "avx2",
                   [v](std::string_view s) { return isValidUtf8With(v, s); }});
  }
  return all;
}

#if ZAVRIN_X86_FAST_PATHS && defined(__x86_64__)
// Otherwise the tables below would silently cover the scalar validator alone.
TEST(Utf8, X86BuildsOfferTheAvx2ValidatorWhereTheProcessorHasIt) {
  const auto available = availableUtf8Validators();
  const bool hasAvx2 =
      std::find(available.begin(), available.end(), Utf8Validator::Avx2) != available.end();
  EXPECT_EQ(hasAvx2, __builtin_cpu_supports("avx2") != 0);
}
#endif

TEST(Utf8, AcceptsWellFormedText) {
  for (const Validator& v : validators()) {
    SCOPED_TRACE(v.name);
    for (const char* text : kValid) EXPECT_TRUE(v.valid(text)) << text;
    EXPECT_TRUE(v.valid(std::string("a\0b", 3)));
  }
}

TEST(Utf8, RejectsMalformedOverlongAndSurrogateForms) {
  for (const Validator& v : validators()) {
    SCOPED_TRACE(v.name);
    for (const char* text : kInvalid) EXPECT_FALSE(v.valid(text)) << testing::PrintToString(text);
  }
}

// Long buffers take the vector path: every sample, placed at each offset of a longer text
// (so it straddles block boundaries, or ends the buffer), keeps its verdict.
TEST(Utf8, LongBuffersGiveTheSameVerdictAtEveryOffset) {
  const std::string filler = "plain text \xC3\xA9 and \xE2\x82\xAC more plain text ";
  for (const Validator& v : validators()) {
    SCOPED_TRACE(v.name);
    for (bool valid : {true, false}) {
      const std::vector<const char*> samples =
          valid ? std::vector<const char*>(std::begin(kValid), std::end(kValid))
                : std::vector<const char*>(std::begin(kInvalid), std::end(kInvalid));
      for (const char* sample : samples) {
        for (size_t offset = 0; offset < 70; ++offset) {
          std::string text;
          while (text.size() < offset) text += 'x';
          text += sample;
          EXPECT_EQ(v.valid(text + filler + filler), valid) << offset << " " << sample;
          EXPECT_EQ(v.valid(filler + filler + text), valid) << offset << " " << sample;
        }
      }
    }
  }
}

// Straightforward decoder used as the reference for random byte strings.
bool referenceValid(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (b < 0x80) {
      n = 1;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// Random short texts around one chosen lead byte, checked against the reference decoder.
void agreesWithTheReferenceOnRandomText(const Validator& v) {
  std::mt19937 random(12345);
  // Lead bytes and continuation bytes at the edges of the valid ranges.
  const unsigned char leads[] = {0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC,
                                 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  const unsigned char continuations[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 'a'};
  const char* const characters[] = {"q", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  int invalidSeen = 0;
  for (int round = 0; round < 20000; ++round) {
    // Well-formed characters with one chosen lead byte and up to three continuations
    // among them, at a character boundary.
    const size_t count = 20 + random() % 60;
    const size_t where = random() % count;
    std::string text;
    for (size_t i = 0; i < count; ++i) {
      if (i == where) {
        text += static_cast<char>(leads[random() % std::size(leads)]);
        for (unsigned k = random() % 4; k > 0; --k)
          text += static_cast<char>(continuations[random() % std::size(continuations)]);
      }
      text += characters[random() % std::size(characters)];
    }
    const bool expected = referenceValid(text);
    invalidSeen += !expected;
    ASSERT_EQ(v.valid(text), expected) << testing::PrintToString(text);
  }
  EXPECT_GT(invalidSeen, 1000);  // the generator does produce both kinds
  EXPECT_LT(invalidSeen, 19000);
}

TEST(Utf8, AgreesWithAReferenceDecoderOnRandomText) {
  for (const Validator& v : validators()) {
    SCOPED_TRACE(v.name);
    agreesWithTheReferenceOnRandomText(v);
  }
}

TEST(Utf8, CountsCodePoints) {
  EXPECT_EQ(countCodePoints(""), 0u);
  EXPECT_EQ(countCodePoints("abc"), 3u);
  EXPECT_EQ(countCodePoints("caf\xC3\xA9 \xF0\x9F\x98\x80"), 6u);
}

}  // namespace
}  // namespace zavrin::text
