/*
 * Validates UTF-8 by skipping runs of ASCII in blocks and judging each longer sequence by its lead
 * byte, and counts code points.
 */
#include "translate/utf8.h"

#include <cstdint>
#include <cstring>

namespace zavrin::translate {

namespace {

// The top bit of each of eight bytes; none set means all are ASCII, whatever the byte order.
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

inline uint64_t load64(const unsigned char* p) {
  // memcpy because `p` may be unaligned.
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    // ASCII fast path: sixteen, then eight bytes at a time.
    while (end - p >= 16 && ((load64(p) | load64(p + 8)) & kHighBits) == 0) p += 16;
    while (end - p >= 8 && (load64(p) & kHighBits) == 0) p += 8;
    while (p < end && *p < 0x80) ++p;
    if (p == end) break;

    const unsigned char lead = *p;
    // Each branch tests `left` before touching p[1], so a sequence cut off at the end is rejected
    // without reading past it.
    const ptrdiff_t left = end - p;
    if (lead < 0xC2) return false;  // stray continuation byte or overlong two-byte form
    if (lead < 0xE0) {
      if (left < 2 || (p[1] & 0xC0) != 0x80) return false;
      p += 2;
    } else if (lead < 0xF0) {
      if (left < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
      // E0 80 AF would be "/" in three bytes; three-byte forms start at E0 A0 80, U+0800.
      if (lead == 0xE0 && p[1] < 0xA0) return false;  // overlong
      if (lead == 0xED && p[1] > 0x9F) return false;  // surrogate
      p += 3;
    } else if (lead < 0xF5) {
      if (left < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
        return false;
      if (lead == 0xF0 && p[1] < 0x90) return false;  // overlong
      // F4 90 80 80 would be U+110000.
      if (lead == 0xF4 && p[1] > 0x8F) return false;  // above U+10FFFF
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

size_t countCodePoints(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace zavrin::translate
