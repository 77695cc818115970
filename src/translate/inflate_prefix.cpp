#include "translate/inflate_prefix.h"

#include <algorithm>

namespace zavrin::translate {

namespace {

constexpr int kMaxBits = 15;       // longest Huffman code
constexpr int kMaxLitLen = 286;    // literal/length codes
constexpr int kMaxDist = 30;       // distance codes
constexpr int kFixedLitLen = 288;  // the fixed code also has two unused ones
// Output reserved up front; a larger prefix grows as it is decoded.
constexpr size_t kReserveBytes = 64 * 1024;

struct Malformed {
  const char* what;
};
struct OutputFull {};

struct Huffman {
  short count[kMaxBits + 1];
  short symbol[kFixedLitLen];
};

class Inflater {
 public:
  Inflater(const uint8_t* in, size_t size, size_t limit) : in_(in), size_(size), limit_(limit) {
    out_.reserve(std::min(limit, kReserveBytes));
  }

  void run() {
    int last;
    do {
      last = bits(1);
      switch (bits(2)) {
        case 0:
          stored();
          break;
        case 1:
          fixed();
          break;
        case 2:
          dynamic();
          break;
        default:
          throw Malformed{"invalid block type"};
      }
    } while (!last);
  }
  std::string& out() { return out_; }

 private:
  int bits(int need) {
    uint32_t val = bitBuf_;
    while (bitCount_ < need) {
      if (pos_ == size_) throw Malformed{"unexpected end of stream"};
      val |= uint32_t(in_[pos_++]) << bitCount_;
      bitCount_ += 8;
    }
    bitBuf_ = val >> need;
    bitCount_ -= need;
    return static_cast<int>(val & ((1U << need) - 1));
  }

  void put(uint8_t byte) {
    if (out_.size() == limit_) throw OutputFull{};
    out_.push_back(static_cast<char>(byte));
  }

  void stored() {
    bitBuf_ = 0;
    bitCount_ = 0;
    if (size_ - pos_ < 4) throw Malformed{"unexpected end of stream"};
    unsigned len = in_[pos_] | in_[pos_ + 1] << 8;
    unsigned nlen = in_[pos_ + 2] | in_[pos_ + 3] << 8;
    pos_ += 4;
    if (len != (~nlen & 0xffff)) throw Malformed{"invalid stored block"};
    while (len-- > 0) {
      if (pos_ == size_) throw Malformed{"unexpected end of stream"};
      put(in_[pos_++]);
    }
  }

  int decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      code |= bits(1);
      int count = h.count[len];
      if (code - count < first) return h.symbol[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    throw Malformed{"invalid code"};
  }

  // Builds a canonical code; returns 0 when complete, > 0 when incomplete, < 0 when
  // over-subscribed.
  static int construct(Huffman& h, const short* length, int n) {
    for (int len = 0; len <= kMaxBits; ++len) h.count[len] = 0;
    for (int sym = 0; sym < n; ++sym) h.count[length[sym]]++;
    if (h.count[0] == n) return 0;
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
      left <<= 1;
      left -= h.count[len];
      if (left < 0) return left;
    }
    short offs[kMaxBits + 1];
    offs[1] = 0;
    for (int len = 1; len < kMaxBits; ++len) offs[len + 1] = offs[len] + h.count[len];
    for (int sym = 0; sym < n; ++sym) {
      if (length[sym] != 0) h.symbol[offs[length[sym]]++] = static_cast<short>(sym);
    }
    return left;
  }

  void codes(const Huffman& lencode, const Huffman& distcode) {
    static const short lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const short lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const short dbase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const short dext[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      int sym = decode(lencode);
      if (sym < 256) {
        put(static_cast<uint8_t>(sym));
        continue;
      }
      if (sym == 256) return;
      sym -= 257;
      if (sym >= 29) throw Malformed{"invalid length code"};
      int len = lbase[sym] + bits(lext[sym]);
      sym = decode(distcode);
      if (sym >= 30) throw Malformed{"invalid distance code"};
      size_t dist = static_cast<size_t>(dbase[sym] + bits(dext[sym]));
      if (dist > out_.size()) throw Malformed{"distance too far back"};
      while (len-- > 0) put(static_cast<uint8_t>(out_[out_.size() - dist]));
    }
  }

  void fixed() {
    Huffman lencode, distcode;
    short lengths[kFixedLitLen];
    int sym = 0;
    for (; sym < 144; ++sym) lengths[sym] = 8;
    for (; sym < 256; ++sym) lengths[sym] = 9;
    for (; sym < 280; ++sym) lengths[sym] = 7;
    for (; sym < kFixedLitLen; ++sym) lengths[sym] = 8;
    construct(lencode, lengths, kFixedLitLen);
    for (sym = 0; sym < kMaxDist; ++sym) lengths[sym] = 5;
    construct(distcode, lengths, kMaxDist);
    codes(lencode, distcode);
  }

  void dynamic() {
    static const short order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
    short lengths[kMaxLitLen + kMaxDist];
    int nlen = bits(5) + 257;
    int ndist = bits(5) + 1;
    int ncode = bits(4) + 4;
    if (nlen > kMaxLitLen || ndist > kMaxDist) throw Malformed{"bad counts"};
    int index = 0;
    for (; index < ncode; ++index) lengths[order[index]] = static_cast<short>(bits(3));
    for (; index < 19; ++index) lengths[order[index]] = 0;
    Huffman lencode, distcode;
    if (construct(lencode, lengths, 19) != 0) throw Malformed{"incomplete code lengths"};
    index = 0;
    while (index < nlen + ndist) {
      int sym = decode(lencode);
      if (sym < 16) {
        lengths[index++] = static_cast<short>(sym);
        continue;
      }
      short len = 0;
      if (sym == 16) {
        if (index == 0) throw Malformed{"repeat without a length"};
        len = lengths[index - 1];
        sym = 3 + bits(2);
      } else if (sym == 17) {
        sym = 3 + bits(3);
      } else {
        sym = 11 + bits(7);
      }
      if (index + sym > nlen + ndist) throw Malformed{"too many lengths"};
      while (sym-- > 0) lengths[index++] = len;
    }
    if (lengths[256] == 0) throw Malformed{"no end-of-block code"};
    int err = construct(lencode, lengths, nlen);
    if (err < 0 || (err > 0 && nlen != lencode.count[0] + lencode.count[1])) {
      throw Malformed{"invalid literal/length code"};
    }
    err = construct(distcode, lengths + nlen, ndist);
    if (err < 0 || (err > 0 && ndist != distcode.count[0] + distcode.count[1])) {
      throw Malformed{"invalid distance code"};
    }
    codes(lencode, distcode);
  }

  const uint8_t* in_;
  size_t size_;
  size_t pos_ = 0;
  uint32_t bitBuf_ = 0;
  int bitCount_ = 0;
  size_t limit_;
  std::string out_;
};

}  // namespace

Result<std::string> inflatePrefix(const uint8_t* in, size_t size, size_t limit) {
  Inflater inflater(in, size, limit);
  try {
    inflater.run();
  } catch (const OutputFull&) {
    // The prefix is complete.
  } catch (const Malformed& m) {
    return Result<std::string>::failure(m.what);
  }
  return Result<std::string>::success(std::move(inflater.out()));
}

}  // namespace zavrin::translate
