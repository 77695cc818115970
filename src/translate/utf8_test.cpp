#include "translate/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zavrin::translate {
namespace {

TEST(Utf8, AcceptsWellFormedText) {
  const char* valid[] = {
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
  for (const char* text : valid) EXPECT_TRUE(isValidUtf8(text)) << text;
  EXPECT_TRUE(isValidUtf8(std::string("a\0b", 3)));
}

TEST(Utf8, RejectsMalformedOverlongAndSurrogateForms) {
  const char* invalid[] = {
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
  for (const char* text : invalid) EXPECT_FALSE(isValidUtf8(text)) << testing::PrintToString(text);
}

TEST(Utf8, CountsCodePoints) {
  EXPECT_EQ(countCodePoints(""), 0u);
  EXPECT_EQ(countCodePoints("abc"), 3u);
  EXPECT_EQ(countCodePoints("caf\xC3\xA9 \xF0\x9F\x98\x80"), 6u);
}

}  // namespace
}  // namespace zavrin::translate
