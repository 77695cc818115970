/*
 * Checks that decoding just the start of a raw DEFLATE stream yields the same bytes as the packed
 * data begins with, and that a gzip source can serve its start before the whole stream is decoded.
 * sample() generates input, deflateOf() packs it with libdeflate, and the unpacked input then
 * serves as the expected result. The gzip test goes through GzipSink and openGzipSource() instead,
 * telling partial from full decompression by a damaged checksum.
 */
#include "translate/inflate_prefix.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include "translate/byte_stream.h"
#include "translate/gzip_stream.h"

namespace zavrin::translate {
namespace {

std::string deflateOf(const std::string& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  // The bound is the worst case for this input size, so the compressor has room; the resize below
  // cuts to the real length.
  std::string out(libdeflate_deflate_compress_bound(c, data.size()), '\0');
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

std::string sample(size_t n) {
  std::string s;
  uint32_t x = 7;
  while (s.size() < n) {
    // Unsigned wraparound and the fixed seed make every call repeat the same text, so failures are
    // reproducible.
    x = x * 1103515245 + 12345;
    // Words from a small vocabulary plus noise: long matches, literals, all distances.
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "{{Count}} ", "\xff\x01"};
    s += words[(x >> 16) % 6];
    if ((x >> 8) % 5 == 0) s += char(x >> 24);
  }
  s.resize(n);
  return s;
}

TEST(InflatePrefix, MatchesTheFullDecoderForEveryBlockKind) {
  struct Case {
    const char* what;
    std::string data;
    int level;
  } cases[] = {
      {"stored blocks", sample(80000), 0},
      {"fixed code", "hello hello hello", 6},
      {"dynamic code", sample(80000), 6},
      {"best compression", sample(30000), 12},
      {"long runs", std::string(70000, 'z') + sample(1000), 1},
      {"empty", "", 6},
  };
  for (const Case& c : cases) {
    std::string packed = deflateOf(c.data, c.level);
    const auto* p = reinterpret_cast<const uint8_t*>(packed.data());
    // 65536 cuts inside the 80000-byte inputs, while 1 << 30 exceeds every input; substr clamps,
    // so the whole data is then expected.
    for (size_t limit : {size_t(0), size_t(1), size_t(40), size_t(65536), size_t(1) << 30}) {
      auto prefix = inflatePrefix(p, packed.size(), limit);
      ASSERT_TRUE(prefix.ok()) << c.what << ": " << *prefix.error;
      EXPECT_EQ(prefix.value, c.data.substr(0, limit)) << c.what << " limit " << limit;
    }
  }
}

TEST(InflatePrefix, MalformedStreamsAreErrors) {
  // Bits are read lowest first: 1 marks the final block, then 11 is the reserved block type 3.
  const uint8_t badType[] = {0x07};
  EXPECT_EQ(inflatePrefix(badType, 1, 100).error, "invalid block type");
  // A final stored block with length 5, whose complement field should be 0xFFFA but is 0.
  const uint8_t badStored[] = {0x01, 0x05, 0x00, 0x00, 0x00};
  EXPECT_EQ(inflatePrefix(badStored, 5, 100).error, "invalid stored block");
  std::string packed = deflateOf(sample(5000), 6);
  auto cut =
      inflatePrefix(reinterpret_cast<const uint8_t*>(packed.data()), packed.size() / 2, 1 << 20);
  EXPECT_EQ(cut.error, "unexpected end of stream");
  // Garbage never crashes: it decodes to something or fails.
  std::string noise = sample(4096);
  // The last window ends at 63 + 4000 = 4063, inside the 4096 bytes.
  for (size_t start = 0; start < 64; ++start) {
    (void)inflatePrefix(reinterpret_cast<const uint8_t*>(noise.data()) + start, 4000, 1 << 16);
  }
}

TEST(GzipSource, LargeStreamServesItsStartBeforeDecompressingTheRest) {
  std::string plain = std::string("GTR") + std::string(200000, '\0');
  StringSink gz;
  GzipSink zip(gz);
  ASSERT_FALSE(zip.write(plain).error);
  ASSERT_FALSE(zip.finish());
  std::string broken = gz.bytes();
  // The trailer holds four CRC-32 bytes, then four length bytes, so this flips a CRC bit and
  // leaves the length intact.
  broken[broken.size() - 8] ^= 1;  // checksum, only checked on full decompression

  MemorySource src(broken);
  auto opened = openGzipSource(src);
  ASSERT_TRUE(opened.ok()) << *opened.error;
  uint8_t head[40];
  ReadResult r = opened.value->read(head, sizeof head);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 3), "GTR");
  EXPECT_EQ(readAll(*opened.value, 1 << 20).error, "gzip: checksum mismatch");

  MemorySource goodSrc(gz.bytes());
  auto good = openGzipSource(goodSrc);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value->remainingHint(), int64_t(plain.size()));
  EXPECT_EQ(readAll(*good.value, 1 << 20).value, plain);
}

}  // namespace
}  // namespace zavrin::translate
