/*
 * Exercises the byte sources and sinks, files replaced through a temporary name, gzip streams, and
 * the size caps of compiled headers. The file tests share a fixture that gives each of them its
 * own directory, while small wrapper sources slow down or count reads so that readAll() can be
 * watched from outside. The gzip helpers go from string to string in memory, which lets those
 * tests damage single bytes of a stream. Calls that can fail report through an optional error, so
 * success is what ASSERT_FALSE and EXPECT_FALSE check on them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "translate/byte_stream.h"
#include "translate/compiled_headers.h"
#include "translate/file_stream.h"
#include "translate/gzip_stream.h"

namespace zavrin::translate {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory, which TearDown() removes with everything in it, so fixed file
// names cannot clash between tests.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be a writable array, not a pointer to a literal: mkdtemp() replaces the X's in place.
    char pattern[] = "/tmp/zavrin-streams-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Binary, so that bytes compare exactly. A file that cannot be opened reads as an empty string.
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

// A source that hands out one byte per read, as a slow stream might.
class TrickleSource : public ByteSource {
 public:
  explicit TrickleSource(std::string bytes) : bytes_(std::move(bytes)) {}
  ReadResult read(uint8_t* buffer, size_t n) override {
    // A read of zero bytes reports the end only if nothing is left, so an empty request in
    // mid-stream is not taken for the end.
    if (pos_ == bytes_.size() || n == 0) return {0, pos_ == bytes_.size(), std::nullopt};
    buffer[0] = static_cast<uint8_t>(bytes_[pos_++]);
    // The last byte and the end arrive in the same read: for "xyz" the third read returns one byte
    // with the end flag set.
    return {1, pos_ == bytes_.size(), std::nullopt};
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

TEST(ReadAll, ReadsEverythingUpToTheLimitAndRefusesMore) {
  // The limit is inclusive: six bytes pass a limit of 6, and the seventh byte in `over` makes the
  // whole read fail instead of cutting it short.
  MemorySource exact("abcdef");
  auto ok = readAll(exact, 6);
  ASSERT_TRUE(ok.ok()) << *ok.error;
  EXPECT_EQ(ok.value, "abcdef");

  MemorySource over("abcdefg");
  EXPECT_FALSE(readAll(over, 6).ok());

  // Three reads of one byte each show that readAll() goes on after a short read instead of taking
  // it for the end.
  TrickleSource trickle("xyz");
  auto slow = readAll(trickle, 100);
  ASSERT_TRUE(slow.ok());
  EXPECT_EQ(slow.value, "xyz");
}

TEST_F(TempDir, AtomicWriterReplacesTargetOnlyOnCommit) {
  std::string target = path("out.gtr");
  ASSERT_FALSE(writeFileAtomically(target, "old", 0666));
  {
    auto w = AtomicFileWriter::create(target, 0666);
    ASSERT_TRUE(w.ok()) << *w.error;
    ASSERT_FALSE(w.value->write(std::string_view("new bytes")).error);
    // Until commit the new bytes live beside the target under the temporary suffix, and readers of
    // the target still see the old content.
    EXPECT_TRUE(fs::exists(target + kTempSuffix));
    EXPECT_EQ(slurp(target), "old");
    // Dropped without commit: the old content stays and the temporary file goes.
  }
  EXPECT_EQ(slurp(target), "old");
  EXPECT_FALSE(fs::exists(target + kTempSuffix));

  auto w = AtomicFileWriter::create(target, 0666);
  ASSERT_TRUE(w.ok());
  std::string big(3 << 20, 'x');  // larger than the write buffer
  ASSERT_FALSE(w.value->write(std::string_view("head")).error);
  // The short write before the 3 MiB one checks that order survives when a large block follows
  // bytes that may still be buffered.
  ASSERT_FALSE(w.value->write(big).error);
  ASSERT_FALSE(w.value->commit());
  EXPECT_EQ(slurp(target), "head" + big);
  EXPECT_FALSE(fs::exists(target + kTempSuffix));
  EXPECT_TRUE(w.value->commit().has_value());  // a second commit is refused
}

TEST_F(TempDir, AtomicWriterFailureLeavesTargetAndNoTemporaryFile) {
  // The target is a non-empty directory, so the final rename fails.
  std::string target = path("taken");
  fs::create_directory(target);
  // The file inside keeps the directory from being empty and shows afterwards that the failed
  // commit did not touch it.
  std::ofstream(target + "/keep") << "keep";
  {
    auto w = AtomicFileWriter::create(target, 0666);
    ASSERT_TRUE(w.ok());
    ASSERT_FALSE(w.value->write(std::string_view("data")).error);
    // Creating and writing succeed, since the temporary file has a name of its own; the error
    // shows up only at commit.
    EXPECT_TRUE(w.value->commit().has_value());
  }
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(slurp(target + "/keep"), "keep");
  EXPECT_FALSE(fs::exists(target + kTempSuffix));

  // A missing directory fails at once.
  EXPECT_FALSE(AtomicFileWriter::create(path("no/such/file"), 0666).ok());
}

TEST_F(TempDir, AtomicWriterHonoursModeAndReplacesStaleTemporaryFile) {
  std::string target = path("mode.gtr");
  std::ofstream(target + kTempSuffix) << "stale from a killed run";
  // The umask is fixed to make the expected mode certain: 0666 without the bits of 022 is 0644.
  mode_t old = umask(022);
  Error e = writeFileAtomically(target, "fresh", 0666);
  // Restored before any assertion, because the umask belongs to the whole process and a failing
  // ASSERT leaves the test at once.
  umask(old);
  ASSERT_FALSE(e);
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(slurp(target), "fresh");
  EXPECT_FALSE(fs::exists(target + kTempSuffix));
}

TEST_F(TempDir, PresizeSetsLengthAndWritesFillFromTheStart) {
  std::string target = path("sized");
  auto w = AtomicFileWriter::create(target, 0666);
  ASSERT_TRUE(w.ok());
  // Presizing to 6 does not move the write position: "abc" lands at offset 0 and the three bytes
  // after it stay zero.
  ASSERT_FALSE(w.value->presize(6));
  ASSERT_FALSE(w.value->write(std::string_view("abc")).error);
  ASSERT_FALSE(w.value->commit());
  // The explicit length is needed, as the string would otherwise end at the first zero byte.
  EXPECT_EQ(slurp(target), std::string("abc\0\0\0", 6));
}

TEST_F(TempDir, FileSourceReadsRegularFilesOnly) {
  std::string file = path("plain");
  std::ofstream(file) << "content";
  auto src = FileSource::open(file);
  ASSERT_TRUE(src.ok());
  // The hint follows the reading: all 7 bytes of "content" before it, 0 after it.
  EXPECT_EQ(src.value->remainingHint(), 7);
  auto all = readAll(*src.value, 100);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value, "content");
  EXPECT_EQ(src.value->remainingHint(), 0);

  std::string fifo = path("fifo");
  // No process writes to this FIFO, so an open that waited for a writer would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(*FileSource::open(fifo).error, "Not a regular file");
  EXPECT_EQ(*FileSource::open(dir_.string()).error, "Is a directory");
  EXPECT_EQ(*FileSource::open("/dev/zero").error, "Not a regular file");
  EXPECT_EQ(*FileSource::open(path("missing")).error, "No such file or directory");

  // One byte below the file's size is refused, the exact size is accepted.
  EXPECT_FALSE(readRegularFile(file, 6).ok());
  EXPECT_EQ(readRegularFile(file, 7).value, "content");
}

// Hands on what its source delivers and counts it.
class CountingSource : public ByteSource {
 public:
  // Keeps a reference only, so the wrapped source must outlive this one.
  explicit CountingSource(ByteSource& inner) : inner_(inner) {}
  ReadResult read(uint8_t* buffer, size_t n) override {
    ReadResult r = inner_.read(buffer, n);
    delivered += r.count;
    return r;
  }
  // Both hints are passed through, so a reader that consults them sees what the wrapped source
  // would have told it.
  int64_t remainingHint() const override { return inner_.remainingHint(); }
  int64_t remainingBound() const override { return inner_.remainingBound(); }
  uint64_t delivered = 0;

 private:
  ByteSource& inner_;
};

// A file that grows between its opening and its reading (appended to, or extended to
// gigabytes of holes) is read at most to its size when opened plus the margin, into one
// buffer of that size, and refused beyond it.
TEST_F(TempDir, FileThatGrowsWhileReadIsReadOnlyToItsSizePlusTheMargin) {
  // With the margin of 65536 bytes, a file opened at 4096 bytes may deliver up to 69632.
  constexpr uint64_t kOpened = 4096;
  constexpr uint64_t kLimit = 256 << 20;
  const std::string grew = "File grew by more than 65536 bytes while it was read";
  struct Case {
    const char* what;
    uint64_t grownTo;
    uint64_t limit;
    const char* error;  // null: the whole grown file is read
  };
  const Case cases[] = {
      {"by a little", kOpened + 1000, kLimit, nullptr},
      {"by the margin exactly", kOpened + kFileGrowthMargin, kLimit, nullptr},
      {"by one byte more", kOpened + kFileGrowthMargin + 1, kLimit, grew.c_str()},
      {"to 64 GiB of holes", uint64_t{64} << 30, kLimit, grew.c_str()},
      {"past the limit within the margin", kOpened + 1000, kOpened + 100,
       "File is larger than 4196 bytes"},
  };
  // The cases reuse one path, so each must first cut the file back to 4096 bytes.
  const std::string file = path("growing");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::trunc) << std::string(kOpened, 'a');
    // Opening has to come before the truncate() below: the size seen here is the one that the
    // margin is added to.
    auto opened = FileSource::open(file);
    ASSERT_TRUE(opened.ok());
    // Growing by truncate() appends a hole that reads as zeros, so even the 64 GiB case writes no
    // data.
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(c.grownTo)), 0);
    CountingSource counted(*opened.value);
    auto all = readAll(counted, c.limit);
    // Holds for the refused cases too: the 64 GiB file must be given up after at most 69632 bytes,
    // not read through. In the last case 5096 bytes are within the margin but above the limit of
    // 4196, so the message names the limit.
    EXPECT_LE(counted.delivered, kOpened + kFileGrowthMargin);
    if (c.error == nullptr) {
      ASSERT_TRUE(all.ok()) << *all.error;
      EXPECT_EQ(all.value.size(), c.grownTo);
      EXPECT_LE(all.value.capacity(), kOpened + kFileGrowthMargin) << "one buffer, never grown";
    } else {
      ASSERT_FALSE(all.ok());
      EXPECT_EQ(*all.error, c.error);
    }
  }

  // Larger than the limit when opened: refused before anything is read or reserved.
  ASSERT_EQ(::truncate(file.c_str(), off_t{8} << 30), 0);
  auto sparse = FileSource::open(file);
  ASSERT_TRUE(sparse.ok());
  CountingSource counted(*sparse.value);
  // The file is 8 GiB and the limit 2^32 - 1. The zero count below shows that the size alone
  // decided.
  EXPECT_EQ(readAll(counted, 4294967295ULL).error, "File is larger than 4294967295 bytes");
  EXPECT_EQ(counted.delivered, 0u);
}

TEST_F(TempDir, StatPathTellsKindAndMissingIsNoError) {
  std::ofstream(path("f")) << "12345";
  FileStatus f = statPath(path("f"));
  EXPECT_TRUE(f.exists && f.isRegular && !f.isDirectory);
  EXPECT_EQ(f.size, 5u);
  EXPECT_GT(f.mtimeNanos, 0);
  FileStatus d = statPath(dir_.string());
  EXPECT_TRUE(d.exists && d.isDirectory);
  // Here the parent directory is missing as well, which still counts as plain absence and not as
  // an error.
  FileStatus m = statPath(path("missing/x"));
  EXPECT_FALSE(m.exists);
  EXPECT_FALSE(m.error);
}

std::string gzipOf(std::string_view plain) {
  StringSink out;
  GzipSink gz(out);
  EXPECT_FALSE(gz.write(plain).error);
  // finish() must come before the bytes are taken: the trailer holds checksum and length, known
  // only once all input is in.
  EXPECT_FALSE(gz.finish());
  return out.bytes();
}

Result<std::string> gunzip(const std::string& compressed, uint64_t limit = kMaxDecompressedBytes) {
  MemorySource src(compressed);
  auto opened = openGzipSource(src, limit);
  // A stream can be refused on opening or while it is read; both kinds of failure leave through
  // the same Result, so tests need not tell them apart.
  if (!opened.ok()) return Result<std::string>::failure(*opened.error);
  return readAll(*opened.value, limit);
}

TEST(Gzip, RoundTripsWithTheFixedHeader) {
  std::string plain;
  for (int i = 0; i < 5000; ++i) plain += "text " + std::to_string(i % 17);
  for (const std::string& input : {std::string(), std::string("x"), plain}) {
    std::string gz = gzipOf(input);
    // Even empty input needs the 10 header bytes and the 8 of the trailer.
    ASSERT_GE(gz.size(), 18u);
    // Magic number, deflate method, then no flags and a zero time stamp, so the header does not
    // depend on when or from which file it was made.
    EXPECT_EQ(gz.substr(0, 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
    auto back = gunzip(gz);
    ASSERT_TRUE(back.ok()) << *back.error;
    EXPECT_EQ(back.value, input);
  }
}

TEST(Gzip, RejectsBrokenOrImplausibleStreams) {
  std::string plain;
  // The unsigned arithmetic wraps by definition, so the same 100000 letters come out on every run.
  for (uint32_t i = 0, x = 1; i < 100000; ++i)
    plain += char('a' + (x = x * 1103515245 + 12345) % 26);
  std::string good = gzipOf(plain);
  std::string badCrc = good;
  // The trailer is the CRC-32 followed by the plain size, four bytes each, lowest byte first; this
  // flips a bit in the first CRC byte.
  badCrc[badCrc.size() - 8] ^= 1;
  std::string claimsHuge = good;  // trailer size far beyond what the data can expand to
  // The last byte is the highest of the size, so the claim rises from 100000 to 2,130,806,432
  // bytes, while deflate expands by little more than a factor of 1000.
  claimsHuge[claimsHuge.size() - 1] = '\x7f';
  std::string wrongSize = good;
  // Flips the lowest bit of the size: 100000 becomes 100001, with data and checksum still correct,
  // so only the size comparison can object.
  wrongSize[wrongSize.size() - 4] ^= 1;
  std::string garbled = good;
  // Starts right after the header. The first 0xFF selects the block type that deflate reserves, so
  // decoding fails at once.
  for (size_t i = 10; i < 20; ++i) garbled[i] = '\xff';
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"empty", "", "gzip: invalid header"},
      {"not gzip", "DTR\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", "gzip: invalid header"},
      {"header only", good.substr(0, 12), "gzip: unexpected end of stream"},
      {"cut inside the data", good.substr(0, good.size() / 2) + good.substr(good.size() - 8),
       "gzip: corrupt stream"},
      {"checksum", badCrc, "gzip: checksum mismatch"},
      {"huge claim", claimsHuge, "gzip: implausible decompressed size"},
      {"size", wrongSize, "gzip: size mismatch"},
      {"garbled", garbled, "gzip: corrupt stream"},
  };
  for (const Case& c : cases) {
    auto r = gunzip(c.bytes);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(*r.error, c.message) << c.what;
  }
  // One byte less than the 100000 that the intact stream holds.
  auto limited = gunzip(good, 99999);
  ASSERT_FALSE(limited.ok());
  EXPECT_EQ(*limited.error, "gzip: decompressed size too large");
}

TEST(SoftCaps, MessageGroupsDigitsTheEnglishWay) {
  EXPECT_EQ(softCapMessage("Num Namespaces", 1000), "Num Namespaces cannot be larger than 1,000");
  EXPECT_EQ(softCapMessage("Data size", 3758096384U),
            "Data size cannot be larger than 3,758,096,384");
  // Below four digits there is no comma, and a full first group, as in 100,000, must not get one
  // in front.
  EXPECT_EQ(softCapMessage("X", 999), "X cannot be larger than 999");
  EXPECT_EQ(softCapMessage("X", 100000), "X cannot be larger than 100,000");
}

TEST(SoftCaps, EachFieldIsCheckedInOrderAndTheCapItselfPasses) {
  storeDictHeader d;
  d.numTranslations = kDictMaxTranslations;
  d.numNamespaces = kDictMaxNamespaces;
  d.idsSize = kDictMaxIdsSize;
  d.namespacesSize = kDictMaxNamespacesSize;
  EXPECT_FALSE(d.checkSoftCaps());
  // Every cap at once still fits the 4 GB limit of a file.
  EXPECT_EQ(d.getCompiledFileSize(), 36607028u);
  // The fields are pushed over their caps from the last one checked to the first, and earlier
  // excesses stay in place. Each new message therefore replaces the previous one, which proves the
  // order of the checks.
  d.namespacesSize++;
  EXPECT_EQ(*d.checkSoftCaps(), "Namespaces Size cannot be larger than 1,048,576");
  d.idsSize++;
  EXPECT_EQ(*d.checkSoftCaps(), "IDs Size cannot be larger than 33,554,432");
  d.numNamespaces++;
  EXPECT_EQ(*d.checkSoftCaps(), "Num Namespaces cannot be larger than 1,000");
  d.numTranslations++;
  EXPECT_EQ(*d.checkSoftCaps(), "Num Translations cannot be larger than 1,000,000");

  storeHeader h;
  h.translationStringByteLength = 8;
  h.numRules = kLangMaxRules;
  h.numTranslations = kLangMaxTranslations;
  h.settingsSize = kLangMaxSettingsSize;
  h.dataSize = kLangMaxDataSize;
  EXPECT_FALSE(h.checkSoftCaps());
  // Still below 2^32 = 4,294,967,296, so a header with every field at its cap describes a file
  // whose size fits 32 bits.
  EXPECT_EQ(h.getCompiledFileSize(), 3768145000u);
  // Same scheme as above: from the data size back to the number of rules, each excess hides those
  // before it.
  h.dataSize++;
  EXPECT_EQ(*h.checkSoftCaps(), "Data size cannot be larger than 3,758,096,384");
  h.settingsSize++;
  EXPECT_EQ(*h.checkSoftCaps(), "Settings Size cannot be larger than 1,048,576");
  h.numTranslations++;
  EXPECT_EQ(*h.checkSoftCaps(), "Num Translations cannot be larger than 1,000,000");
  h.numRules++;
  EXPECT_EQ(*h.checkSoftCaps(), "Num Translation Rules cannot be larger than 1,000,000");
}

}  // namespace
}  // namespace zavrin::translate
