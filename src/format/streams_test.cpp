/*
 * These tests drive the byte streams through real files in a temporary directory and through small
 * in-memory sources, then check the gzip codec and the soft caps of the compiled headers. The
 * writer tests follow one path: create a temporary file beside the target, buffer the writes into
 * it, then either commit it over the target or drop it. The reading tests pass a source to readAll
 * and check how size hints, limits and end signals shape the result. Expected messages are
 * compared word for word, so rewording one in the library means changing it here too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "format/file_stream.h"
#include "format/gzip_stream.h"
#include "model/byte_stream.h"
#include "model/compiled_headers.h"
#include "support/files.h"
#include "support/gzip.h"
#include "support/temp_dir.h"

namespace zavrin::format {

using model::ByteSource;
using model::kDictMaxIdsSize;
using model::kDictMaxNamespaces;
using model::kDictMaxNamespacesSize;
using model::kDictMaxTranslations;
using model::kLangMaxDataSize;
using model::kLangMaxRules;
using model::kLangMaxSettingsSize;
using model::kLangMaxTranslations;
using model::MemorySource;
using model::readAll;
using model::ReadResult;
using model::softCapMessage;
using model::storeDictHeader;
using model::storeHeader;
using model::StringSink;
using text::Error;
using text::Result;

namespace {

using test_support::gzipOf;
using test_support::gunzip;

namespace fs = std::filesystem;

using test_support::readFile;

// Files in a fresh temporary directory.
class FileStreams : public ::testing::Test {
 protected:
  // Joins a name to the test's own directory without creating anything, so a test can also use it
  // for paths that must not exist.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  zavrin::test_support::TempDir temp_{"zavrin-streams"};
  // Initialised from temp_, so it must stay declared after it: members are built in declaration
  // order.
  fs::path dir_ = temp_.path();
};

// A source that hands out one byte per read, as a slow stream might.
class TrickleSource : public ByteSource {
 public:
  explicit TrickleSource(std::string bytes) : bytes_(std::move(bytes)) {}
  // The end signal comes together with the last byte, not in an extra empty read, and an empty
  // source signals it on the first call. A request for zero bytes before the end returns a count
  // of 0 without the end signal.
  ReadResult read(uint8_t* buffer, size_t n) override {
    if (pos_ == bytes_.size() || n == 0) return {0, pos_ == bytes_.size(), std::nullopt};
    buffer[0] = static_cast<uint8_t>(bytes_[pos_++]);
    return {1, pos_ == bytes_.size(), std::nullopt};
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// The limit is inclusive: six bytes pass a limit of 6, and a seventh makes the whole read fail
// rather than return a cut text.
TEST(ReadAll, ReadsEverythingUpToTheLimitAndRefusesMore) {
  MemorySource exact("abcdef");
  auto ok = readAll(exact, 6);
  ASSERT_TRUE(ok.ok()) << *ok.error;
  EXPECT_EQ(ok.value, "abcdef");

  MemorySource over("abcdefg");
  EXPECT_FALSE(readAll(over, 6).ok());

  // Three reads of one byte each must be joined. A reader that took a short read for the end would
  // return only "x".
  TrickleSource trickle("xyz");
  auto slow = readAll(trickle, 100);
  ASSERT_TRUE(slow.ok());
  EXPECT_EQ(slow.value, "xyz");
}

TEST_F(FileStreams, AtomicWriterReplacesTargetOnlyOnCommit) {
  std::string target = path("out.gtr");
  // An Error converts to true when it holds a failure, so ASSERT_FALSE around a write or a commit
  // asserts that it succeeded, here and in the tests below.
  ASSERT_FALSE(writeFileAtomically(target, "old", 0666));
  std::string temporary;
  {
    // The inner scope matters: leaving it destroys the writer uncommitted, which is the cleanup
    // checked right after it.
    auto w = AtomicFileWriter::create(target, 0666);
    ASSERT_TRUE(w.ok()) << *w.error;
    ASSERT_FALSE(w.value->write(std::string_view("new bytes")).error);
    temporary = w.value->temporaryPath();
    // Beside the target, named after it.
    EXPECT_TRUE(temporary.starts_with(target + "."));
    EXPECT_TRUE(temporary.ends_with(kTempSuffix));
    EXPECT_TRUE(fs::exists(temporary));
    // The write above has succeeded, yet readers of the target must still see the old content
    // until commit.
    EXPECT_EQ(readFile(target), "old");
    // Dropped without commit: the old content stays and the temporary file goes.
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_FALSE(fs::exists(temporary));

  auto w = AtomicFileWriter::create(target, 0666);
  ASSERT_TRUE(w.ok());
  std::string big(3 << 20, 'x');  // larger than the write buffer
  // A small write followed by one of 3,145,728 bytes: the four buffered bytes must reach the file
  // before the large block does, or "head" would land in the wrong place.
  ASSERT_FALSE(w.value->write(std::string_view("head")).error);
  ASSERT_FALSE(w.value->write(big).error);
  ASSERT_FALSE(w.value->commit());
  EXPECT_EQ(readFile(target), "head" + big);
  // The path can still be asked for after commit, but the file has been renamed to the target, so
  // nothing exists under it.
  EXPECT_FALSE(fs::exists(w.value->temporaryPath()));
  EXPECT_TRUE(w.value->commit().has_value());  // a second commit is refused
  // Counts the directory entries: only the target may remain, which also catches a leftover under
  // a name the test does not know.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Two writers of one target at once (two runs of one project): each has its own temporary
// file, neither touches the other's, and the target is always one writer's whole file.
TEST_F(FileStreams, AtomicWritersOfOneTargetNeverShareATemporaryFile) {
  std::string target = path("dictionary.gtr");
  std::string stale = target + kTempSuffix;  // as an older writer named it: not ours
  std::ofstream(stale) << "another writer's";
  auto first = AtomicFileWriter::create(target, 0666);
  auto second = AtomicFileWriter::create(target, 0666);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.value->temporaryPath(), second.value->temporaryPath());
  ASSERT_FALSE(first.value->write(std::string_view("first, complete")).error);
  ASSERT_FALSE(second.value->write(std::string_view("second, complete")).error);
  // The writer created last commits first, so the other one is still open while the target is
  // replaced.
  ASSERT_FALSE(second.value->commit());
  EXPECT_EQ(readFile(target), "second, complete");
  EXPECT_EQ(readFile(first.value->temporaryPath()), "");  // still buffered, still there
  first.value.reset();                                 // dropped: removes its own file only
  EXPECT_EQ(readFile(target), "second, complete");
  EXPECT_EQ(readFile(stale), "another writer's");
  // The two entries left are the target and the stale file; both writers' temporary files are
  // gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(FileStreams, AtomicWriterFailureLeavesTargetAndNoTemporaryFile) {
  // A directory as the target is refused before anything is created.
  std::string target = path("taken");
  fs::create_directory(target);
  // The file inside lets the test see that the directory's content survives, and it keeps the
  // directory from being empty, so it could not be replaced as an empty one.
  std::ofstream(target + "/keep") << "keep";
  auto refused = AtomicFileWriter::create(target, 0666);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(*refused.error, "Is a directory");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // One that appears while the file is written makes the rename fail.
  std::string late = path("late");
  {
    auto w = AtomicFileWriter::create(late, 0666);
    ASSERT_TRUE(w.ok());
    ASSERT_FALSE(w.value->write(std::string_view("data")).error);
    // Made after create has accepted the path, so the check at creation cannot catch it and the
    // failure has to come from commit.
    fs::create_directory(late);
    std::ofstream(late + "/keep") << "keep";
    EXPECT_TRUE(w.value->commit().has_value());
  }
  EXPECT_TRUE(fs::is_directory(late));
  EXPECT_EQ(readFile(late + "/keep"), "keep");
  // Counted after the writer's scope has ended, so its cleanup has run: only the directories
  // "taken" and "late" may be left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

  // A missing directory fails at once.
  EXPECT_FALSE(AtomicFileWriter::create(path("no/such/file"), 0666).ok());
}

TEST_F(FileStreams, AtomicWriterHonoursModeAndGivenModificationTime) {
  std::string target = path("mode.gtr");
  // The umask belongs to the whole process, so it is restored straight after the call and before
  // any assertion that could leave the test early. With 022, the requested 0666 becomes 0644.
  mode_t old = umask(022);
  Error e = writeFileAtomically(target, "fresh", 0666);
  umask(old);
  ASSERT_FALSE(e);
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(readFile(target), "fresh");

  // Set after the last write (buffered bytes included), kept through the rename.
  auto w = AtomicFileWriter::create(target, 0666);
  ASSERT_TRUE(w.ok());
  ASSERT_FALSE(w.value->write(std::string_view("dated")).error);
  // Nanoseconds since the epoch. The last nine digits are not zero, so a time rounded to seconds
  // or microseconds on the way would fail the comparison; the file system must store nanoseconds
  // for this test to pass.
  const int64_t stamp = 1'600'000'000'123'456'789;
  ASSERT_FALSE(w.value->setModificationTime(stamp));
  ASSERT_FALSE(w.value->commit());
  EXPECT_EQ(readFile(target), "dated");
  FileStatus status = statPath(target);
  EXPECT_EQ(status.mtimeNanos, stamp);
}

TEST_F(FileStreams, PresizeSetsLengthAndWritesFillFromTheStart) {
  std::string target = path("sized");
  auto w = AtomicFileWriter::create(target, 0666);
  ASSERT_TRUE(w.ok());
  // Setting the length must not move the write position: the three bytes go to offsets 0 to 2,
  // offsets 3 to 5 stay zero, and commit does not trim the file to what was written.
  ASSERT_FALSE(w.value->presize(6));
  ASSERT_FALSE(w.value->write(std::string_view("abc")).error);
  ASSERT_FALSE(w.value->commit());
  // The explicit length 6 is needed, since a string built from the literal alone would stop at the
  // first NUL and hold three bytes.
  EXPECT_EQ(readFile(target), std::string("abc\0\0\0", 6));
}

TEST_F(FileStreams, FileSourceReadsRegularFilesOnly) {
  std::string file = path("plain");
  // The stream is a temporary object, so it is flushed and closed at the end of this statement,
  // before the file is opened for reading.
  std::ofstream(file) << "content";
  auto src = FileSource::open(file);
  ASSERT_TRUE(src.ok());
  // The hint is what is still to be read, not the file's size: 7 before the read and 0 after it.
  EXPECT_EQ(src.value->remainingHint(), 7);
  auto all = readAll(*src.value, 100);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value, "content");
  EXPECT_EQ(src.value->remainingHint(), 0);

  std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // No writer ever opens this FIFO, so an open that waited for one would hang the test instead of
  // returning the error.
  EXPECT_EQ(*FileSource::open(fifo).error, "Not a regular file");
  EXPECT_EQ(*FileSource::open(dir_.string()).error, "Is a directory");
  EXPECT_EQ(*FileSource::open("/dev/zero").error, "Not a regular file");
  EXPECT_EQ(*FileSource::open(path("missing")).error, "No such file or directory");

  // The same inclusive limit as in readAll: the file has seven bytes, so 6 refuses it and 7 reads
  // it.
  EXPECT_FALSE(readRegularFile(file, 6).ok());
  EXPECT_EQ(readRegularFile(file, 7).value, "content");
}

// Hands on what its source delivers and counts it.
class CountingSource : public ByteSource {
 public:
  // Keeps a reference only, so the wrapped source must outlive this object.
  explicit CountingSource(ByteSource& inner) : inner_(inner) {}
  ReadResult read(uint8_t* buffer, size_t n) override {
    ReadResult r = inner_.read(buffer, n);
    delivered += r.count;
    return r;
  }
  // Both size queries are passed on, so readAll plans its buffer and its refusals as it would for
  // the bare source.
  int64_t remainingHint() const override { return inner_.remainingHint(); }
  int64_t remainingBound() const override { return inner_.remainingBound(); }
  uint64_t delivered = 0;

 private:
  ByteSource& inner_;
};

// A file that grows between its opening and its reading (appended to, or extended to
// gigabytes of holes) is read at most to its size when opened plus the margin, into one
// buffer of that size, and refused beyond it.
TEST_F(FileStreams, FileThatGrowsWhileReadIsReadOnlyToItsSizePlusTheMargin) {
  constexpr uint64_t kOpened = 4096;
  constexpr uint64_t kLimit = 256 << 20;
  // The margin is spelled out in this text while the cases use kFileGrowthMargin, so a change of
  // that constant has to be made here as well.
  const std::string grew = "File grew by more than 65536 bytes while it was read";
  struct Case {
    const char* what;
    uint64_t grownTo;
    uint64_t limit;
    const char* error;  // null: the whole grown file is read
  };
  // With 4096 bytes at opening and a margin of 65536, growth to 69632 is still read whole and
  // 69633 is refused. In the last case the file grows to 5096 bytes, within the margin but above
  // the limit of 4196, so the message about the limit is expected instead.
  const Case cases[] = {
      {"by a little", kOpened + 1000, kLimit, nullptr},
      {"by the margin exactly", kOpened + kFileGrowthMargin, kLimit, nullptr},
      {"by one byte more", kOpened + kFileGrowthMargin + 1, kLimit, grew.c_str()},
      {"to 64 GiB of holes", uint64_t{64} << 30, kLimit, grew.c_str()},
      {"past the limit within the margin", kOpened + 1000, kOpened + 100,
       "File is larger than 4196 bytes"},
  };
  const std::string file = path("growing");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cuts the shared file back to 4096 bytes, so no case starts from the size the one before it
    // left.
    std::ofstream(file, std::ios::trunc) << std::string(kOpened, 'a');
    auto opened = FileSource::open(file);
    ASSERT_TRUE(opened.ok());
    // Must come after the open, which has already taken the size as 4096. Extending a file this
    // way adds a hole that reads as zeros, so even 64 GiB needs hardly any disk space.
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(c.grownTo)), 0);
    CountingSource counted(*opened.value);
    auto all = readAll(counted, c.limit);
    // Checked for refused cases too: growth has to be noticed without delivering the excess, so
    // even the 64 GiB file yields at most 69632 bytes.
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
  EXPECT_EQ(readAll(counted, 4294967295ULL).error, "File is larger than 4294967295 bytes");
  // The 8 GiB size known at opening is enough to refuse the file, so the source is never asked for
  // a byte.
  EXPECT_EQ(counted.delivered, 0u);
}

TEST_F(FileStreams, StatPathTellsKindAndMissingIsNoError) {
  std::ofstream(path("f")) << "12345";
  FileStatus f = statPath(path("f"));
  EXPECT_TRUE(f.exists && f.isRegular && !f.isDirectory);
  EXPECT_EQ(f.size, 5u);
  EXPECT_GT(f.mtimeNanos, 0);
  FileStatus d = statPath(dir_.string());
  EXPECT_TRUE(d.exists && d.isDirectory);
  // The parent directory is missing too, and that also counts as plain absence: exists is false
  // and no error is set.
  FileStatus m = statPath(path("missing/x"));
  EXPECT_FALSE(m.exists);
  EXPECT_FALSE(m.error);
}

TEST(Gzip, RoundTripsWithTheFixedHeader) {
  std::string plain;
  for (int i = 0; i < 5000; ++i) plain += "text " + std::to_string(i % 17);
  for (const std::string& input : {std::string(), std::string("x"), plain}) {
    std::string gz = gzipOf(input);
    // A gzip file has at least a 10-byte header and an 8-byte trailer, even for empty input.
    ASSERT_GE(gz.size(), 18u);
    // The flags and the four time bytes are zero, so the header depends neither on the clock nor
    // on a file name. The length 10 is given because the literal contains NUL bytes.
    EXPECT_EQ(gz.substr(0, 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
    auto back = gunzip(gz);
    ASSERT_TRUE(back.ok()) << *back.error;
    EXPECT_EQ(back.value, input);
  }
}

TEST(Gzip, RejectsBrokenOrImplausibleStreams) {
  std::string plain;
  // A fixed generator with wrapping 32-bit arithmetic, so each run gets the same letters: the
  // first x is 1103527590, which leaves 22 modulo 26 and gives 'w'. Such text compresses poorly,
  // which leaves a long data part to cut and damage.
  for (uint32_t i = 0, x = 1; i < 100000; ++i)
    plain += char('a' + (x = x * 1103515245 + 12345) % 26);
  std::string good = gzipOf(plain);
  std::string badCrc = good;
  // The trailer is a 4-byte checksum followed by the 4-byte decompressed size, both little-endian.
  // This flips one bit of the checksum and leaves the size right.
  badCrc[badCrc.size() - 8] ^= 1;
  std::string claimsHuge = good;  // trailer size far beyond what the data can expand to
  // Changes the highest size byte, so the claim grows from 100000 to 2130806432 bytes.
  claimsHuge[claimsHuge.size() - 1] = '\x7f';
  std::string wrongSize = good;
  // Flips the lowest bit of the size, so 100000 becomes 100001: believable, and only found wrong
  // by comparing it with what was decompressed.
  wrongSize[wrongSize.size() - 4] ^= 1;
  std::string garbled = good;
  // The compressed data starts at offset 10, right after the header. The first byte now announces
  // a block type that deflate reserves, while header and trailer stay intact.
  for (size_t i = 10; i < 20; ++i) garbled[i] = '\xff';
  const std::string trailer = good.substr(good.size() - 8);
  // Sets the flag byte at offset 3 and puts the fields between the fixed header and the data,
  // where gzip expects optional fields.
  const auto withFlags = [&](char flags, std::string fields) {
    std::string header = good.substr(0, 10);
    header[3] = flags;
    return header + fields + good.substr(10);
  };
  std::string method = good;
  // Byte 2 names the compression method, and gzip defines only 8, deflate.
  method[2] = 7;
  // Where a case cuts or inserts bytes, the cut decides the error: 14 bytes are the header and
  // "name" without its closing NUL, and the extra field claims 65535 bytes in a file of 30. The
  // data cut in half and both "junk" cases keep a genuine trailer at the very end, so looking at
  // the last eight bytes alone would not reveal them.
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
      {"method", method, "gzip: unsupported compression method"},
      {"reserved flag", withFlags('\x20', ""), "gzip: invalid header"},
      {"name without its end", withFlags('\x08', "name").substr(0, 14), "gzip: invalid header"},
      {"extra field beyond the file", withFlags('\x04', "\xff\xff").substr(0, 30),
       "gzip: invalid header"},
      {"bytes between the data and the trailer",
       good.substr(0, good.size() - 8) + "junk" + trailer, "gzip: trailing data after the stream"},
      {"bytes after the trailer", good + "junk" + trailer, "gzip: trailing data after the stream"},
  };
  for (const Case& c : cases) {
    auto r = gunzip(c.bytes);
    ASSERT_FALSE(r.ok()) << c.what;
    // Comparing the exact message shows that the intended check refused the input, not another one
    // that happened to fail first.
    EXPECT_EQ(*r.error, c.message) << c.what;
  }
  // The text has 100000 bytes, so this limit is one too small for an otherwise valid stream.
  auto limited = gunzip(good, 99999);
  ASSERT_FALSE(limited.ok());
  EXPECT_EQ(*limited.error, "gzip: decompressed size too large");
}

TEST(SoftCaps, MessageGroupsDigitsTheEnglishWay) {
  EXPECT_EQ(softCapMessage("Num Namespaces", 1000), "Num Namespaces cannot be larger than 1,000");
  EXPECT_EQ(softCapMessage("Data size", 3758096384U),
            "Data size cannot be larger than 3,758,096,384");
  // Three digits take no comma; the values around it cover four, six and ten digits.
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
  // The caps are exceeded from the last checked field to the first, and earlier excesses stay in
  // place. Each new message therefore proves that its field is checked before those already over:
  // translations, namespaces, IDs size, then namespaces size.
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
  // The data and settings caps alone make 3,759,144,960 bytes; the full sum still fits in 32 bits,
  // whose largest value is 4,294,967,295.
  EXPECT_EQ(h.getCompiledFileSize(), 3768145000u);
  // Again from the last check to the first: data size, settings size, translations, then rules,
  // with every earlier excess left in place.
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
}  // namespace zavrin::format
