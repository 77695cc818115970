/*
 * Copies a text into a new string, turning control characters into escapes on the way. Both public
 * escapers run the same loop and differ only in whether a line feed passes; quoting wraps the
 * result of whichever function the caller hands over. Backslashes already in the text are not
 * doubled, so the escaping cannot be reliably reversed.
 */
#include "text/quoted_text.h"

#include <cstdint>

#include "text/hex_digit.h"
#include "text/utf8.h"

namespace zavrin::text {
namespace {

void appendEscape(std::string& out, const char* lead, uint32_t value, int digits) {
  out += lead;
  appendHex(out, value, digits);
}

std::string escape(std::string_view text, bool keepLineFeeds) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 0x20 || c == 0x7F) && !(keepLineFeeds && c == '\n')) {
        appendEscape(out, "\\x", c, 2);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    uint32_t codePoint = 0;
    const size_t length = utf8SequenceLength(text, i, &codePoint);
    if (length == 0) {
      // A byte outside any UTF-8 sequence: 0x80..0x9F are C1 controls to a terminal that
      // reads bytes as Latin-1; the others are printable there and stay.
      if (c <= 0x9F) {
        appendEscape(out, "\\x", c, 2);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
    } else if (codePoint <= 0x9F) {
      appendEscape(out, "\\u", codePoint, 4);
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace

std::string escapeControls(std::string_view text) {
  return escape(text, false);
}

std::string escapeControlsKeepingLines(std::string_view text) {
  return escape(text, true);
}

std::string quotedName(std::string_view name, NameEscape escape) {
  return "“" + escape(name) + "”";
}

}  // namespace zavrin::text
