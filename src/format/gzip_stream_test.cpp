// The gzip reader on every kind of deflate block, on members one after the other, and on
// broken data inside a member: where each failure shows, with which message, and in how
// much room.
#include "format/gzip_stream.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include "model/byte_stream.h"
#include "support/gzip.h"

namespace zavrin::format {

using model::ByteSource;
using model::MemorySource;
using model::readAll;
using model::ReadResult;
using model::StringSink;
using text::Result;

namespace {

using test_support::gzipOf;
using test_support::gunzip;

std::string deflateOf(const std::string& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  std::string out(libdeflate_deflate_compress_bound(c, data.size()), '\0');
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// A member around the raw deflate data `deflated` whose trailer describes `plain`.
std::string memberOf(const std::string& deflated, const std::string& plain,
                     const std::string& header = std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10)) {
  return header + deflated + le32(libdeflate_crc32(0, plain.data(), plain.size())) +
         le32(static_cast<uint32_t>(plain.size()));
}

std::string sample(size_t n) {
  std::string s;
  uint32_t x = 7;
  while (s.size() < n) {
    x = x * 1103515245 + 12345;
    // Words from a small vocabulary plus noise: long matches, literals, all distances.
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "{{Count}} ", "\xff\x01"};
    s += words[(x >> 16) % 6];
    if ((x >> 8) % 5 == 0) s += char(x >> 24);
  }
  s.resize(n);
  return s;
}

// Reads up to n bytes in one call; the rest of the source stays unread.
std::string readSome(ByteSource& source, size_t n) {
  std::string out(n, '\0');
  ReadResult r = source.read(reinterpret_cast<uint8_t*>(out.data()), n);
  EXPECT_FALSE(r.error) << *r.error;
  out.resize(r.count);
  return out;
}

TEST(GzipSource, ServesEveryBlockKindWhateverIsReadFirst) {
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
    std::string gz = memberOf(deflateOf(c.data, c.level), c.data);
    for (size_t first : {size_t(0), size_t(1), size_t(40), size_t(65536), size_t(65537)}) {
      MemorySource src(gz);
      auto opened = openGzipSource(src);
      ASSERT_TRUE(opened.ok()) << c.what << ": " << opened.error->message;
      EXPECT_EQ(readSome(*opened.value, first), c.data.substr(0, first))
          << c.what << " first " << first;
      auto rest = readAll(*opened.value, 1 << 20);
      ASSERT_TRUE(rest.ok()) << c.what << ": " << *rest.error;
      EXPECT_EQ(rest.value, c.data.substr(std::min(first, c.data.size()))) << c.what;
    }
  }
}

// Lent and handed-over data is the same as read data, whichever way the file was read;
// neither is offered before the whole is there, and neither consumes anything when refused.
TEST(GzipSource, LendsAndHandsOverTheDataOnceItIsAllThere) {
  const std::string big = sample(200000), other = sample(3000);
  struct Case {
    const char* what;
    std::string gz;
    std::string data;
  } cases[] = {
      {"small", gzipOf(other), other},
      {"large", gzipOf(big), big},
      {"members, the room larger than the data", gzipOf(big) + gzipOf(other), big + other},
  };
  for (const Case& c : cases) {
    for (size_t first : {size_t(0), size_t(40), size_t(70000)}) {
      SCOPED_TRACE(std::string(c.what) + ", first " + std::to_string(first));
      MemorySource src(c.gz);
      auto opened = openGzipSource(src);
      ASSERT_TRUE(opened.ok()) << opened.error->message;
      ByteSource& gz = *opened.value;
      const size_t start = std::min(first, c.data.size());
      EXPECT_EQ(readSome(gz, first), c.data.substr(0, start));
      const size_t rest = c.data.size() - start;
      std::string out = "kept";
      EXPECT_FALSE(gz.takeRest(out, rest + 1));
      EXPECT_EQ(out, "kept");
      EXPECT_EQ(gz.borrow(rest + 1), nullptr);
      if (rest >= 2) {
        const uint8_t* lent = gz.borrow(2);
        ASSERT_NE(lent, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(lent), 2), c.data.substr(start, 2));
        ASSERT_TRUE(gz.takeRest(out, rest - 2));
        EXPECT_EQ(out, c.data.substr(start + 2));
      }
      EXPECT_EQ(readSome(gz, 1), "");
    }
  }

  // A file whose end is broken lends nothing; reading reports why.
  std::string broken = gzipOf(big);
  broken[broken.size() - 8] ^= 1;
  MemorySource src(broken);
  auto opened = openGzipSource(src);
  ASSERT_TRUE(opened.ok()) << opened.error->message;
  EXPECT_EQ(readSome(*opened.value, 40), big.substr(0, 40));
  std::string out;
  EXPECT_FALSE(opened.value->takeRest(out, big.size() - 40));
  EXPECT_EQ(opened.value->borrow(10), nullptr);
  uint8_t byte;
  EXPECT_EQ(opened.value->read(&byte, 1).error, "gzip: checksum mismatch");
}

TEST(GzipSource, MalformedDeflateDataIsACorruptStream) {
  const std::string plain = sample(5000);
  const std::string packed = deflateOf(plain, 6);
  struct Case {
    const char* what;
    std::string deflated;
  } cases[] = {
      {"invalid block type", "\x07"},
      {"stored block length not matching its complement", std::string("\x01\x05\x00\x00\x00", 5)},
      {"cut in the middle", packed.substr(0, packed.size() / 2)},
  };
  for (const Case& c : cases) {
    // The claimed size stays within what the data could expand to, so it is decompressed.
    const std::string claimed = plain.substr(0, std::min(plain.size(), 1000 * c.deflated.size()));
    auto r = gunzip(memberOf(c.deflated, claimed));
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(*r.error, "gzip: corrupt stream") << c.what;
  }

  // Broken after its first 64 KiB, a large file still opens; the first read beyond them
  // reports the damage, before any byte past them is served.
  std::string large = sample(200000);
  std::string stored = memberOf(deflateOf(large, 0), large);
  stored[10 + 2 * (5 + 65535) + 1] ^= 0x01;  // the length of the third 65,535-byte block
  MemorySource src(stored);
  auto opened = openGzipSource(src);
  ASSERT_TRUE(opened.ok()) << opened.error->message;
  EXPECT_EQ(readSome(*opened.value, 65536), large.substr(0, 65536));
  uint8_t byte;
  ReadResult r = opened.value->read(&byte, 1);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.error, "gzip: corrupt stream");

  // Garbage never crashes: it decodes to something or fails.
  std::string noise = sample(4096);
  for (size_t start = 0; start < 64; ++start) {
    (void)gunzip(memberOf(noise.substr(start, 4000), sample(100)), 1 << 16);
  }
}

TEST(GzipSource, LargeStreamServesItsStartBeforeDecompressingTheRest) {
  std::string plain = std::string("GTR") + std::string(200000, '\0');
  std::string good = gzipOf(plain);
  std::string broken = good;
  broken[broken.size() - 8] ^= 1;  // checksum, only checked on full decompression

  MemorySource src(broken);
  auto opened = openGzipSource(src);
  ASSERT_TRUE(opened.ok()) << opened.error->message;
  uint8_t head[40];
  ReadResult r = opened.value->read(head, sizeof head);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 3), "GTR");
  EXPECT_EQ(readAll(*opened.value, 1 << 20).error, "gzip: checksum mismatch");

  MemorySource goodSrc(good);
  auto opened2 = openGzipSource(goodSrc);
  ASSERT_TRUE(opened2.ok());
  EXPECT_EQ(opened2.value->remainingHint(), int64_t(plain.size()));
  EXPECT_EQ(readAll(*opened2.value, 1 << 20).value, plain);
}

TEST(GzipSource, MembersOneAfterTheOtherGiveTheirDataConcatenated) {
  const std::string big = sample(200000), small = "small member", other = sample(3000);
  // A member with every optional header field, its header CRC right.
  std::string header = std::string("\x1f\x8b\x08\x1e\0\0\0\0\0\x03", 10) +
                       std::string("\x03\x00xyz", 5) + "name" + '\0' + "comment" + '\0';
  uint16_t headerCrc = static_cast<uint16_t>(libdeflate_crc32(0, header.data(), header.size()));
  header += std::string{char(headerCrc & 0xff), char(headerCrc >> 8)};
  const std::string withFields = memberOf(deflateOf(other, 9), other, header);
  struct Case {
    const char* what;
    std::vector<std::string> parts;
    std::string gz;  // empty: the parts gzipped one by one
  } cases[] = {
      {"two small", {small, other}, ""},
      {"an empty member between", {small, "", small}, ""},
      {"large, then small: the last claim is below the whole", {big, small}, ""},
      {"small, then large: served in two steps", {small, big}, ""},
      {"large, then less large: the first beyond the claim and the first 64 KiB",
       {big, sample(100000)}, ""},
      {"header fields", {small, other}, gzipOf(small) + withFields},
  };
  for (Case& c : cases) {
    std::string whole;
    std::string gz = c.gz;
    for (const std::string& part : c.parts) {
      whole += part;
      if (c.gz.empty()) gz += gzipOf(part);
    }
    auto back = gunzip(gz);
    ASSERT_TRUE(back.ok()) << c.what << ": " << *back.error;
    EXPECT_EQ(back.value, whole) << c.what;
    // The caller's limit holds for the whole, not only for the last member's claim.
    auto limited = gunzip(gz, whole.size() - 1);
    ASSERT_FALSE(limited.ok()) << c.what;
    EXPECT_EQ(*limited.error, "gzip: decompressed size too large")
        << c.what;
  }

  // Each member is checked: a later one broken, or bytes after the last one.
  std::string second = gzipOf(other);
  second[second.size() - 8] ^= 1;
  EXPECT_EQ(gunzip(gzipOf(small) + second).error, "gzip: checksum mismatch");
  std::string firstBroken = gzipOf(small);
  firstBroken[firstBroken.size() - 8] ^= 1;
  EXPECT_EQ(gunzip(firstBroken + gzipOf(other)).error, "gzip: checksum mismatch");
  EXPECT_EQ(gunzip(gzipOf(small) + gzipOf(other) + "junk" + le32(0) + le32(1)).error,
            "gzip: trailing data after the stream");
  std::string badHeaderCrc = withFields;
  badHeaderCrc[header.size() - 1] ^= 1;
  EXPECT_EQ(gunzip(badHeaderCrc).error, "gzip: invalid header");
  EXPECT_EQ(gunzip(gzipOf(small) + badHeaderCrc).error, "gzip: invalid header");
}


// A member of `count` zeros after a stored block of `stored`, whose trailer claims `claim`.
std::string zerosClaiming(size_t count, uint32_t claim, const std::string& stored = "") {
  // A stored block that is not the last: its header bits, then LEN and NLEN.
  const uint16_t n = static_cast<uint16_t>(stored.size());
  const std::string block =
      std::string(1, '\0') + le32(n | uint32_t(static_cast<uint16_t>(~n)) << 16) + stored;
  return std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10) + block +
         deflateOf(std::string(count, '\0'), 6) + le32(0) + le32(claim);
}

TEST(GzipSource, OneMemberBeyondItsClaimIsASizeMismatchInRoomForTheClaim) {
  // 4 MiB of zeros in a few KiB, claiming far less; deflate's bound alone would let the
  // data grow to all of them.
  const size_t zeros = 4 << 20;
  struct Case {
    const char* what;
    std::string stored;  // bytes at the start of the data
  } cases[] = {
      {"no magic bytes in the file", ""},
      // Another member could follow a first one of any size here, so the first is
      // decompressed to its end, but into scratch room.
      {"magic bytes after the largest size", std::string("\xff\xff\xff\xff\x1f\x8b", 6)},
  };
  for (const Case& c : cases) {
    // Small: decompressed at once.
    EXPECT_EQ(gunzip(zerosClaiming(zeros, 100, c.stored)).error, "gzip: size mismatch") << c.what;
    // Large: its first 64 KiB are served, the rest fails when it is read.
    const uint32_t claim = 100000;
    const std::string gz = zerosClaiming(zeros, claim, c.stored);
    MemorySource src(gz);
    auto opened = openGzipSource(src);
    ASSERT_TRUE(opened.ok()) << c.what << ": " << opened.error->message;
    EXPECT_EQ(readAll(*opened.value, kMaxDecompressedBytes).error, "gzip: size mismatch")
        << c.what;
    EXPECT_LE(gzipLargestReservation(*opened.value), claim) << c.what;
  }
}

// A large file is decompressed whole when opened only while its claim is a plausible
// multiple of its data; one that claims more costs its start alone until it is read on.
TEST(GzipSource, AnImplausibleClaimCostsOnlyTheStartUntilMoreIsRead) {
  const std::string plain = sample(300000);
  const std::string deflated = deflateOf(plain, 6);
  const std::string honest = memberOf(deflated, plain);
  MemorySource honestSource(honest);
  auto opened = openGzipSource(honestSource);
  ASSERT_TRUE(opened.ok()) << opened.error->message;
  EXPECT_EQ(gzipLargestReservation(*opened.value), plain.size());  // all of it, at once
  EXPECT_EQ(readAll(*opened.value, kMaxDecompressedBytes).value, plain);

  std::string lying = honest;
  const uint32_t claim = static_cast<uint32_t>(20 * deflated.size());
  lying.replace(lying.size() - 4, 4, le32(claim));
  MemorySource lyingSource(lying);
  auto lied = openGzipSource(lyingSource);
  ASSERT_TRUE(lied.ok()) << lied.error->message;
  EXPECT_LE(gzipLargestReservation(*lied.value), 64u * 1024);
  EXPECT_EQ(readSome(*lied.value, 3), plain.substr(0, 3));
  EXPECT_EQ(readAll(*lied.value, kMaxDecompressedBytes).error, "gzip: size mismatch");
}

// Compiled files, each damaged in one byte where the first fault that a file of one member
// shows is a wrong size or checksum, not the damage that decompressing on would reach.
TEST(GzipSource, DamagedCompiledFilesReportTheirFirstFault) {
  // The compiled dictionary and German translation of a small project.
  const std::string dictionary(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff\x05\x80\x31\x0a\x80\x20"
      "\x14\x86\xbf\x78\x88\x53\x97\x8a\xa0\x5a\xc3\x0b\x38\xfc\xdb\x53"
      "\x41\x5d\xbc\xbd\xdc\xe9\xc7\x80\x03\x38\x81\x08\x04\x02\xc6\x2b"
      "\xf7\xf6\x4d\x95\x71\x2d\x19\xc4\x47\x55\x3d\xfb\x06\xd6\x52\x15"
      "\xfb\x32\x00\x00\x00",
      69);
  const std::string de(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff\x73\x0f\x09\x62\x61\x61"
      "\x60\x60\x60\x66\x60\x60\x10\x62\x60\x60\x50\x67\x60\x60\x78\x33"
      "\xc3\x4d\xe6\xda\xc1\x86\x0b\x47\x4d\xab\xd5\xf2\xdb\x85\xd3\x8a"
      "\xdc\xce\x9e\x60\x67\x70\x49\x2d\x2d\x29\x4e\xce\x60\x62\x48\x49"
      "\x65\x60\x60\x64\x88\xe3\x64\x60\x60\xe0\x66\x60\x64\xe4\x66\x60"
      "\x60\xe0\x60\x60\x60\x60\x64\x62\xf4\x48\xcc\xc9\xc9\x57\xf8\xcf"
      "\xc8\xe8\x9a\x99\xa7\xe0\x58\x54\x92\x99\x9d\x9a\xf3\x9f\x81\x07"
      "\xc6\x0c\x29\x4e\xce\x38\xbc\xa7\xb8\x18\x00\x0c\xe8\x28\x55\x74"
      "\x00\x00\x00",
      131);
  struct Case {
    const std::string& file;
    size_t at;
    uint8_t flip;
    const char* message;
  } cases[] = {
      {dictionary, 10, 0x80, "gzip: size mismatch"},
      {dictionary, 26, 0x01, "gzip: size mismatch"},
      // libdeflate takes this data, which zlib refuses, and the checksum shows the damage.
      {dictionary, 36, 0xff, "gzip: checksum mismatch"},
      {dictionary, 60, 0xff, "gzip: size mismatch"},
      {de, 32, 0xff, "gzip: size mismatch"},
      {de, 37, 0x01, "gzip: size mismatch"},
      {de, 69, 0xff, "gzip: size mismatch"},
      {de, 80, 0xff, "gzip: size mismatch"},
      {de, 96, 0x80, "gzip: size mismatch"},
      {de, 110, 0x01, "gzip: size mismatch"},
      {de, 117, 0xff, "gzip: size mismatch"},
      {de, 122, 0x01, "gzip: size mismatch"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(gunzip(c.file).ok());
    std::string damaged = c.file;
    damaged[c.at] = static_cast<char>(damaged[c.at] ^ c.flip);
    auto r = gunzip(damaged);
    ASSERT_FALSE(r.ok()) << c.at;
    EXPECT_EQ(*r.error, c.message) << (&c.file == &de ? "de " : "dictionary ") << c.at;
  }

  // Cut short, with a trailer claiming less than the data that is left: the deflate data
  // ends at the trailer, which is not read as data.
  const std::string plain = sample(300000);
  const std::string whole = gzipOf(plain);
  for (uint32_t claim : {100u, 70000u}) {
    const std::string cut = whole.substr(0, whole.size() / 2) + le32(0) + le32(claim);
    EXPECT_EQ(gunzip(cut).error, "gzip: size mismatch") << claim;
  }
}

// A source that fails on every read, as a file does on an I/O error.
class FailingSource : public ByteSource {
 public:
  ReadResult read(uint8_t*, size_t) override { return {0, false, std::string("disk gone")}; }
};

// Each failure carries its kind: what a caller decides by, with the message it shows.
TEST(GzipSource, FailuresCarryTheirKind) {
  const std::string large = sample(200000);
  std::string lateCorrupt = memberOf(deflateOf(large, 0), large);
  lateCorrupt[10 + 2 * (5 + 65535) + 1] ^= 0x01;  // the third stored block's length
  std::string lateChecksum = gzipOf(large);
  lateChecksum[lateChecksum.size() - 8] ^= 1;
  const std::string twoMiB = sample(2 << 20);
  std::string hugeClaim = gzipOf("x");
  hugeClaim[hugeClaim.size() - 1] = '\x7f';
  struct Case {
    const char* what;
    std::string gz;
    uint64_t limit;
    bool failsOnOpen;  // else on the first read past the first 64 KiB
    text::ReadErrorKind kind;
    std::string message;
  } cases[] = {
      {"not gzip", "DTR and more bytes", kMaxDecompressedBytes, true,
       text::ReadErrorKind::Corrupt, "gzip: invalid header"},
      {"claim above the limit", gzipOf(large), 1000, true, text::ReadErrorKind::TooLarge,
       "gzip: decompressed size too large"},
      {"claim beyond deflate", hugeClaim, kMaxDecompressedBytes, true,
       text::ReadErrorKind::TooLarge, "gzip: implausible decompressed size"},
      {"compressed file above the limit", memberOf(deflateOf(twoMiB, 0), twoMiB), 1, true,
       text::ReadErrorKind::TooLarge,
       "gzip: File is larger than 1048577 bytes"},
      {"damage past the start", lateCorrupt, kMaxDecompressedBytes, false,
       text::ReadErrorKind::Corrupt, "gzip: corrupt stream"},
      {"checksum of a large file", lateChecksum, kMaxDecompressedBytes, false,
       text::ReadErrorKind::Corrupt, "gzip: checksum mismatch"},
  };
  for (const Case& c : cases) {
    MemorySource src(c.gz);
    auto opened = openGzipSource(src, c.limit);
    if (c.failsOnOpen) {
      ASSERT_FALSE(opened.ok()) << c.what;
      EXPECT_EQ(opened.error->kind, c.kind) << c.what;
      EXPECT_EQ(opened.error->message, c.message) << c.what;
      continue;
    }
    ASSERT_TRUE(opened.ok()) << c.what << ": " << opened.error->message;
    std::string start(65536, '\0');
    ASSERT_FALSE(opened.value->read(reinterpret_cast<uint8_t*>(start.data()), start.size()).error);
    uint8_t byte;
    ReadResult r = opened.value->read(&byte, 1);
    EXPECT_EQ(r.error, c.message) << c.what;
    EXPECT_EQ(r.errorKind, c.kind) << c.what;
    // A failed source stays failed, with the same kind.
    EXPECT_EQ(opened.value->read(&byte, 1).errorKind, c.kind) << c.what;
  }

  // The compressed file itself could not be read.
  FailingSource failing;
  auto opened = openGzipSource(failing);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error->kind, text::ReadErrorKind::Io);
  EXPECT_EQ(opened.error->message, "gzip: disk gone");
}

// The start of a file, decompressed for a look at its type: as much as the bytes given
// yield, never more than wanted, and nothing from what is no gzip.
TEST(GzipStart, GivesTheFirstBytesOfWhatTheStartYields) {
  const std::string plain = "GTR" + sample(100000);
  const std::string gz = gzipOf(plain);
  const std::string named = memberOf(deflateOf(plain, 6), plain,
                                     std::string("\x1f\x8b\x08\x08\0\0\0\0\0\x03", 10) +
                                         "fr.gtr" + std::string(1, '\0'));
  struct Case {
    const char* what;
    std::string compressed;
    size_t wanted;
    std::string start;
  } cases[] = {
      {"the writer's member", gz, 3, "GTR"},
      {"its first 4 KiB alone", gz.substr(0, 4096), 3, "GTR"},
      {"a header with a file name", named, 5, plain.substr(0, 5)},
      {"more wanted than there is", gzipOf("VTR"), 100, "VTR"},
      {"the header alone", gz.substr(0, 10), 3, ""},
      {"no gzip", plain, 3, ""},
      {"another method", "\x1f\x8b\x07" + gz.substr(3), 3, ""},
      {"nothing", "", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(gzipStart(c.compressed, c.wanted), c.start) << c.what;
}

}  // namespace
}  // namespace zavrin::format
