// Escaping of control characters in names and messages.
#include "text/quoted_text.h"

#include <gtest/gtest.h>

namespace zavrin::text {
namespace {

TEST(QuotedText, ControlCharactersBecomeEscapesAndNothingElseChanges) {
  const struct {
    std::string text, name, message;  // the text; escaped as a name; as a message
  } cases[] = {
      {"Plain_9", "Plain_9", "Plain_9"},
      {"", "", ""},
      // Multi-byte characters whose continuation bytes lie in 0x80..0x9F stay whole.
      {"Öl “€” 日本 😀 \xC2\xA0", "Öl “€” 日本 😀 \xC2\xA0", "Öl “€” 日本 😀 \xC2\xA0"},
      {"\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07", "\\x1b]0;pwned\\x07"},
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H", "\\x1b[2J\\x1b[H"},
      {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
      {"a\tb\rc\x7f", "a\\x09b\\x0dc\\x7f", "a\\x09b\\x0dc\\x7f"},
      // Line feeds join the lines of a message; in a name they are escaped.
      {"one\ntwo\n", "one\\x0atwo\\x0a", "one\ntwo\n"},
      // C1 controls: as characters, and as lone bytes for a terminal that reads Latin-1.
      {"\xC2\x9B"
       "2J \xC2\x80 \xC2\x9F",
       "\\u009b2J \\u0080 \\u009f", "\\u009b2J \\u0080 \\u009f"},
      {"a\x9b"
       "b\x85",
       "a\\x9bb\\x85", "a\\x9bb\\x85"},
      // Other bytes outside UTF-8 are printable in Latin-1 and stay.
      {"\xFF\xE9", "\xFF\xE9", "\xFF\xE9"},
      // A sequence cut short: its lead stays, the continuation byte after it is a lone byte.
      {"\xE2\x80", "\xE2\\x80", "\xE2\\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeControls(c.text), c.name) << c.text;
    EXPECT_EQ(escapeControlsKeepingLines(c.text), c.message) << c.text;
    EXPECT_EQ(quotedName(c.text), "“" + c.name + "”") << c.text;
  }
}

}  // namespace
}  // namespace zavrin::text
