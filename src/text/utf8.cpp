// Two validators share the work: a portable scalar one, built everywhere, and on x86-64 a
// vector one (AVX2, 32 bytes per step, the lookup-table method that classifies each byte
// pair by the high and low nibble of the first byte and the high nibble of the second),
// chosen at run time when the processor has it. The vector one is compiled for AVX2 through
// a target attribute, so the rest of the build needs no -m flag; configuring with
// ZAVRIN_X86_FAST_PATHS=OFF leaves it out.
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

#if ZAVRIN_X86_FAST_PATHS && defined(__x86_64__)
#define ZAVRIN_HAVE_AVX2_PATH 1
#include <immintrin.h>
#else
#define ZAVRIN_HAVE_AVX2_PATH 0
#endif

namespace zavrin::text {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

inline uint64_t load64(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

bool isValidUtf8Scalar(const unsigned char* p, const unsigned char* const end) {
  while (p < end) {
    // ASCII fast path: sixteen, then eight bytes at a time.
    while (end - p >= 16 && ((load64(p) | load64(p + 8)) & kHighBits) == 0) p += 16;
    while (end - p >= 8 && (load64(p) & kHighBits) == 0) p += 8;
    while (p < end && *p < 0x80) ++p;
    if (p == end) break;

    const unsigned char lead = *p;
    const ptrdiff_t left = end - p;
    if (lead < 0xC2) return false;  // stray continuation byte or overlong two-byte form
    if (lead < 0xE0) {
      if (left < 2 || (p[1] & 0xC0) != 0x80) return false;
      p += 2;
    } else if (lead < 0xF0) {
      if (left < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
      if (lead == 0xE0 && p[1] < 0xA0) return false;  // overlong
      if (lead == 0xED && p[1] > 0x9F) return false;  // surrogate
      p += 3;
    } else if (lead < 0xF5) {
      if (left < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
        return false;
      if (lead == 0xF0 && p[1] < 0x90) return false;  // overlong
      if (lead == 0xF4 && p[1] > 0x8F) return false;  // above U+10FFFF
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

#if ZAVRIN_HAVE_AVX2_PATH

// Error classes of a byte pair (first byte = the previous byte, second = the current).
constexpr uint8_t kTooShort = 1 << 0;   // a lead byte followed by a non-continuation
constexpr uint8_t kTooLong = 1 << 1;    // ASCII followed by a continuation
constexpr uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;   // F4 90.. and F5..
constexpr uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;  // C0, C1
constexpr uint8_t kTooLarge1000 = 1 << 6;
constexpr uint8_t kOverlong4 = 1 << 6;  // F0 80..8F
constexpr uint8_t kTwoConts = 1 << 7;   // two continuations (fine inside a 3- or 4-byte form)
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

#define ZAVRIN_AVX2 __attribute__((target("avx2")))

ZAVRIN_AVX2 inline __m256i table16(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, uint8_t a4,
                                   uint8_t a5, uint8_t a6, uint8_t a7, uint8_t a8, uint8_t a9,
                                   uint8_t a10, uint8_t a11, uint8_t a12, uint8_t a13, uint8_t a14,
                                   uint8_t a15) {
  const __m128i half = _mm_setr_epi8(
      static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2), static_cast<char>(a3),
      static_cast<char>(a4), static_cast<char>(a5), static_cast<char>(a6), static_cast<char>(a7),
      static_cast<char>(a8), static_cast<char>(a9), static_cast<char>(a10), static_cast<char>(a11),
      static_cast<char>(a12), static_cast<char>(a13), static_cast<char>(a14),
      static_cast<char>(a15));
  return _mm256_broadcastsi128_si256(half);
}

struct Avx2Checker {
  __m256i error;
  __m256i previous;
  __m256i previousIncomplete;
  __m256i byte1High, byte1Low, byte2High, lowNibble, incompleteLimit;

  ZAVRIN_AVX2 Avx2Checker() {
    error = _mm256_setzero_si256();
    previous = _mm256_setzero_si256();
    previousIncomplete = _mm256_setzero_si256();
    lowNibble = _mm256_set1_epi8(0x0F);
    byte1High = table16(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                        kTooLong, kTwoConts, kTwoConts, kTwoConts, kTwoConts,
                        kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
                        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
    constexpr uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
    byte1Low = table16(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry,
                       kCarry, kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                       kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge);
    byte2High = table16(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                        kTooShort,
                        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
                        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
                        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
                        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort,
                        kTooShort, kTooShort, kTooShort);
    // A block may not end inside a sequence: its last byte below C0, the one before below
    // E0, the one before that below F0.
    incompleteLimit =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                         static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  }

  // The bytes `n` places before each byte of `input`, reaching back into `prior`.
  template <int n>
  ZAVRIN_AVX2 static __m256i before(__m256i input, __m256i prior) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prior, input, 0x21), 16 - n);
  }

  ZAVRIN_AVX2 void check(__m256i input) {
    if (_mm256_movemask_epi8(input) == 0) {
      // All ASCII: only a sequence left open by the block before can be wrong.
      error = _mm256_or_si256(error, previousIncomplete);
    } else {
      const __m256i prev1 = before<1>(input, previous);
      const __m256i high1 =
          _mm256_shuffle_epi8(byte1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), lowNibble));
      const __m256i low1 = _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, lowNibble));
      const __m256i high2 =
          _mm256_shuffle_epi8(byte2High, _mm256_and_si256(_mm256_srli_epi16(input, 4), lowNibble));
      const __m256i special = _mm256_and_si256(_mm256_and_si256(high1, low1), high2);
      // Where a continuation must be the third or fourth byte of a sequence.
      const __m256i prev2 = before<2>(input, previous);
      const __m256i prev3 = before<3>(input, previous);
      const __m256i third =
          _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
      const __m256i fourth =
          _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
      const __m256i must23 = _mm256_and_si256(_mm256_or_si256(third, fourth),
                                              _mm256_set1_epi8(static_cast<char>(0x80)));
      error = _mm256_or_si256(error, _mm256_xor_si256(must23, special));
      previousIncomplete = _mm256_subs_epu8(input, incompleteLimit);
    }
    previous = input;
  }
};

ZAVRIN_AVX2 bool isValidUtf8Avx2(const unsigned char* p, const unsigned char* const end) {
  Avx2Checker checker;
  for (; end - p >= 32; p += 32)
    checker.check(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  // The tail, padded with zero bytes (ASCII), which also closes a sequence left open.
  alignas(32) unsigned char last[32] = {};
  std::memcpy(last, p, static_cast<size_t>(end - p));
  checker.check(_mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
  checker.error = _mm256_or_si256(checker.error, checker.previousIncomplete);
  return _mm256_testz_si256(checker.error, checker.error);
}

bool haveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

#else

constexpr bool haveAvx2() { return false; }

#endif  // ZAVRIN_HAVE_AVX2_PATH

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
#if ZAVRIN_HAVE_AVX2_PATH
  // Below 64 bytes the vector setup costs more than the scalar loop.
  if (bytes.size() >= 64 && haveAvx2()) return isValidUtf8Avx2(p, p + bytes.size());
#endif
  return isValidUtf8Scalar(p, p + bytes.size());
}

std::vector<Utf8Validator> availableUtf8Validators() {
  std::vector<Utf8Validator> validators{Utf8Validator::Scalar};
  if (haveAvx2()) validators.push_back(Utf8Validator::Avx2);
  return validators;
}

bool isValidUtf8With(Utf8Validator validator, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  switch (validator) {
    case Utf8Validator::Scalar:
      return isValidUtf8Scalar(p, p + bytes.size());
    case Utf8Validator::Avx2:
#if ZAVRIN_HAVE_AVX2_PATH
      if (haveAvx2()) return isValidUtf8Avx2(p, p + bytes.size());
#endif
      break;
  }
  return isValidUtf8Scalar(p, p + bytes.size());
}

size_t countCodePoints(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

size_t utf8SequenceLength(std::string_view text, size_t pos, uint32_t* codePoint) {
  auto at = [&](size_t k) { return static_cast<uint8_t>(text[pos + k]); };
  const uint8_t lead = at(0);
  if (lead < 0x80) {
    if (codePoint) *codePoint = lead;
    return 1;
  }
  size_t length;
  uint32_t value;
  uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - pos < length || at(1) < low || at(1) > high) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((at(k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (at(k) & 0x3F);
  }
  if (codePoint) *codePoint = value;
  return length;
}

void appendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace zavrin::text
