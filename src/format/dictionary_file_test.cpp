/*
 * Tests the dictionary file's writer, reader and hash against one another and against `kExample`,
 * a file of 35 bytes spelled out by hand. Small dictionaries from `makeDict` are written to
 * memory, read back and compared, also through gzip and through a source that delivers tiny
 * pieces. Damaged copies of the example then pin down the reader's messages, byte positions and
 * error kinds. Sinks that fail on purpose do the same for the writer.
 */
#include "format/dictionary_file.h"

#include <gtest/gtest.h>

#include "format/compiled_io.h"
#include "format/gzip_stream.h"

namespace zavrin::format {

using model::ByteSink;
using model::ByteSource;
using model::dictionaryHash;
using model::DiscardSink;
using model::languageDict;
using model::MemorySource;
using model::namespace_;
using model::ReadResult;
using model::Sha1;
using model::StringSink;
using model::TransIndex;
using model::translationIDs;
using model::WriteResult;
using text::Error;
using text::messageOf;
using text::ReadErrorKind;

namespace {

// Builds a dictionary from namespaces given in order, numbering IDs densely.
languageDict makeDict(const std::vector<std::pair<std::string, std::vector<std::string>>>& layout) {
  // `next` runs on across the namespaces, as the reader numbers IDs. Main with two IDs, Empty with
  // none and Other with three give Other the indexes 2 to 4.
  languageDict d;
  TransIndex next = 0;
  for (const auto& [name, ids] : layout) {
    namespace_ ns;
    ns.name = name;
    // Read before the name is pushed, so it is the position the name is about to take.
    ns.index = d.namespacesInOrder.size();
    for (const std::string& id : ids) ns.ids[id] = next++;
    d.namespacesInOrder.push_back(name);
    d.namespaces[name] = std::move(ns);
  }
  return d;
}

std::string hex(const std::string& h) {
  std::string bytes;
  // Each step covers two digits and one separator; the last separator may be missing. "44 54 "
  // becomes the two bytes "DT".
  for (size_t i = 0; i + 1 < h.size(); i += 3)
    bytes += char(std::stoi(h.substr(i, 2), nullptr, 16));
  return bytes;
}

// Hashes the bytes directly, as a check on `dictionaryHash` that does not go through the
// dictionary.
std::string sha1(const std::string& bytes) {
  Sha1 h;
  h.update(bytes.data(), bytes.size());
  return h.digest();
}

// One namespace Main with the IDs A (index 0) and Bc (index 1).
const std::string kExample =
    hex("44 54 52 00 02 00 00 00 01 00 00 00 03 00 00 00 04 00 00 00 01 00 02 00 41 42 63 02 00 00 "
        "04 4D 61 69 6E ");

// A sink that refuses writes and can be pre-sized, like a full disk.
class FailingSink : public ByteSink {
 public:
  // Picks the stage that fails: the presize if true, otherwise the first write after a presize
  // that succeeds.
  explicit FailingSink(bool failPresize) : failPresize_(failPresize) {}
  WriteResult write(const uint8_t*, size_t) override { return {0, std::string("disk full")}; }
  bool canPresize() const override { return true; }
  Error presize(uint64_t) override {
    if (failPresize_) return std::string("no space");
    return std::nullopt;
  }

 private:
  bool failPresize_;
};

// Delivers at most three bytes per read.
class ChunkedSource : public ByteSource {
 public:
  explicit ChunkedSource(std::string b) : bytes_(std::move(b)) {}
  ReadResult read(uint8_t* buffer, size_t n) override {
    // The last term also keeps a read at the end from running over: it copies nothing and reports
    // the end again.
    size_t c = std::min({n, size_t(3), bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, c, buffer);
    pos_ += c;
    // The end is reported together with the last bytes, not by an extra empty read, so the reader
    // has to accept data that arrives with the end signal.
    return {c, pos_ == bytes_.size(), std::nullopt};
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// The byte comparison fixes the format itself; a round trip alone would also pass if writer and
// reader shared a mistake.
TEST(DictionaryFile, WritesTheExampleAndReadsItBack) {
  languageDict d = makeDict({{"Main", {"A", "Bc"}}});
  StringSink out;
  ASSERT_FALSE(toCompiledFile(d, out));
  EXPECT_EQ(out.bytes(), kExample);
  d.hash = dictionaryHash(d).value;
  EXPECT_EQ(d.hash, sha1(kExample));

  languageDict back;
  // Set so that the check below proves the reader resets it.
  back.hasVarsLoaded = true;
  MemorySource src(kExample);
  ASSERT_FALSE(fromCompiledFile(back, src));
  EXPECT_EQ(back.namespacesInOrder, std::vector<std::string>{"Main"});
  const namespace_& ns = back.namespaces.at("Main");
  EXPECT_EQ(ns.index, 0u);
  EXPECT_EQ(ns.ids, (translationIDs{{"A", 0}, {"Bc", 1}}));
  // The dictionary file holds no variable data, so the ordered lists stay empty until a variable
  // file is read.
  EXPECT_TRUE(ns.idsInOrder.empty());
  EXPECT_FALSE(back.hasVarsLoaded);
  EXPECT_EQ(back.hash, d.hash);

  std::string nsName, idName;
  // Index 1 is the last one in use; index 2 is the first that must not be found.
  ASSERT_TRUE(back.translationIDLookup(1, nsName, idName));
  EXPECT_EQ(nsName + "." + idName, "Main.Bc");
  EXPECT_FALSE(back.translationIDLookup(2, nsName, idName));
}

TEST(DictionaryFile, RewritingKeepsBytesAndHash) {
  // The empty namespace in the middle takes a place in the order but no IDs, so a mix-up of
  // namespace and ID numbering would show.
  languageDict d = makeDict({{"Main", {"A", "Bc"}}, {"Empty", {}}, {"Other", {"x", "y", "z"}}});
  StringSink first, second;
  ASSERT_FALSE(toCompiledFile(d, first));
  std::string hash = dictionaryHash(d).value;
  ASSERT_FALSE(toCompiledFile(d, second));
  EXPECT_EQ(first.bytes(), second.bytes());
  EXPECT_EQ(dictionaryHash(d).value, hash);
  EXPECT_EQ(hash, sha1(first.bytes()));

  // A stored hash is never recomputed, even when it no longer matches.
  d.hash = std::string(20, 'h');
  DiscardSink discard;
  ASSERT_FALSE(toCompiledFile(d, discard));
  EXPECT_EQ(d.hash, std::string(20, 'h'));

  languageDict back;
  MemorySource src(first.bytes());
  ASSERT_FALSE(fromCompiledFile(back, src));
  EXPECT_EQ(back.namespacesInOrder, d.namespacesInOrder);
  EXPECT_TRUE(back.namespaces.at("Empty").ids.empty());
  // Main uses 0 and 1 and Empty uses none, so x, y and z are 2, 3 and 4.
  EXPECT_EQ(back.namespaces.at("Other").ids.at("z"), 4u);
  EXPECT_EQ(back.namespaces.at("Other").index, 2u);
}

TEST(DictionaryFile, EmptyDictionaryIsTheHeaderAlone) {
  languageDict d;
  StringSink out;
  ASSERT_FALSE(toCompiledFile(d, out));
  // Three magic bytes and 17 zero bytes make up the 20-byte header. Both blocks have size zero, so
  // the reader skips their reads entirely.
  EXPECT_EQ(out.bytes(), std::string("DTR") + std::string(17, '\0'));
  // Starts with old content, which the reader must remove even though the file brings nothing to
  // replace it.
  languageDict back = makeDict({{"Stale", {"s"}}});
  MemorySource src(out.bytes());
  ASSERT_FALSE(fromCompiledFile(back, src));
  EXPECT_TRUE(back.namespaces.empty());
  EXPECT_TRUE(back.namespacesInOrder.empty());
  EXPECT_EQ(back.hash, dictionaryHash(d).value);
}

TEST(DictionaryFile, SmallPiecesGzipAndTrailingBytesGiveTheSameResult) {
  languageDict d = makeDict({{"Main", {"A", "Bc"}}});
  d.hash = dictionaryHash(d).value;

  // At three bytes per read, the 20-byte header alone takes seven reads, so the reader has to put
  // its buffers together from pieces.
  ChunkedSource chunked(kExample);
  languageDict a;
  ASSERT_FALSE(fromCompiledFile(a, chunked));
  EXPECT_EQ(a.hash, d.hash);

  StringSink gz;
  GzipSink zip(gz);
  languageDict fresh = makeDict({{"Main", {"A", "Bc"}}});
  ASSERT_FALSE(toCompiledFile(fresh, zip));
  // Has to come before `gz.bytes()` is used: the gzip stream is complete only once it is finished.
  ASSERT_FALSE(zip.finish());
  EXPECT_EQ(dictionaryHash(fresh).value, d.hash);  // the hash covers the uncompressed bytes
  MemorySource gzSrc(gz.bytes());
  auto plain = openGzipSource(gzSrc);
  ASSERT_TRUE(plain.ok());
  languageDict b;
  ASSERT_FALSE(fromCompiledFile(b, *plain.value));
  EXPECT_EQ(b.hash, d.hash);

  // The reader stops at the size the header implies, so the tail changes neither the result nor
  // the hash.
  std::string withTail = kExample + "trailing junk";
  MemorySource longer(withTail);
  languageDict c;
  auto ce = fromCompiledFile(c, longer);
  ASSERT_FALSE(ce) << ce->message;
  EXPECT_EQ(c.hash, d.hash);
}

// Replaces `count` bytes at `pos` of the example.
std::string patched(size_t pos, const std::string& bytes) {
  // Overwrites as many bytes as it inserts, so the length and all later positions stay the same.
  // Patches with zero bytes come through `hex`, because a plain literal would end at its first
  // zero.
  std::string s = kExample;
  s.replace(pos, bytes.size(), bytes);
  return s;
}

// The positions follow from the example's layout: ID records at 20, ID text at 24, the namespace
// record at 27 with its name length at 30, and the name at 31. The cap cases go one past the
// limit. Exactly 1,000 namespaces pass the cap, but then the block needs 1000 * 4 + 4 bytes where
// only 8 are left, so the read fails at 27.
TEST(DictionaryFile, ReaderReportsEachFaultWithItsPosition) {
  struct Case {
    const char* what;
    std::string file;
    std::string message;  // empty: the file is accepted
    // Only the cap cases override it; a file that is cut or contradicts itself counts as corrupt.
    ReadErrorKind kind = ReadErrorKind::Corrupt;
  } cases[] = {
      {"empty", "", "@0 File ended early"},
      {"short header", kExample.substr(0, 10), "@0 File ended early"},
      {"magic", patched(0, "DTX"), "@0 Invalid file header"},
      {"padding is ignored", patched(3, "\x07"), ""},
      {"namespaces cap", patched(8, hex("E9 03 00 00 ")),
       "@0 Num Namespaces cannot be larger than 1,000", ReadErrorKind::TooLarge},
      {"namespaces at cap", patched(8, hex("E8 03 00 00 ")),
       "@27 Read error [translation ID offsets] File ended early"},
      {"huge translation count", patched(4, hex("FF FF FF FF ")),
       "@0 Num Translations cannot be larger than 1,000,000", ReadErrorKind::TooLarge},
      {"ids size cap", patched(12, hex("01 00 00 02 ")),
       "@0 IDs Size cannot be larger than 33,554,432", ReadErrorKind::TooLarge},
      {"namespaces size cap", patched(16, hex("01 00 10 00 ")),
       "@0 Namespaces Size cannot be larger than 1,048,576", ReadErrorKind::TooLarge},
      {"cut inside the ID text", kExample.substr(0, 26),
       "@20 Read error [translation IDs] File ended early"},
      {"ID lengths short of idsSize",
       hex("44 54 52 00 02 00 00 00 01 00 00 00 09 00 00 00 04 00 00 00 03 00 04 00 ") +
           "abcdefghi",
       "@24 Length of accumulated [translation IDs] data read (7) did not reach the end (9)"},
      {"ID lengths beyond idsSize", patched(22, hex("05 00 ")),
       "@22 Length of accumulated [translation IDs] data read (6) at index (1) has exceeded "
       "given data length (3)"},
      {"namespace holds too many IDs", patched(27, hex("03 00 00 ")),
       "@27 Length of accumulated [translation ID offsets] data read (3) at index (0) has "
       "exceeded given data length (2)"},
      {"namespaces hold too few IDs", patched(27, hex("01 00 00 ")),
       "@31 Length of accumulated [translation ID offsets] data read (1) did not reach the end "
       "(2)"},
      {"namespace name beyond namespacesSize", patched(30, "\x05"),
       "@30 Length of accumulated [namespace names] data read (5) at index (0) has exceeded "
       "given data length (4)"},
      {"namespace name short of namespacesSize", patched(30, "\x03"), ""},
      {"cut inside the namespace names", kExample.substr(0, 33),
       "@27 Read error [translation ID offsets] File ended early"},
      {"duplicate ID",
       hex("44 54 52 00 02 00 00 00 01 00 00 00 02 00 00 00 04 00 00 00 01 00 01 00 41 41 02 00 "
           "00 04 ") +
           "Main",
       "@22 Duplicate translation ID \u201cA\u201d in namespace \u201cMain\u201d"},
  };
  for (const Case& c : cases) {
    languageDict d;
    MemorySource src(c.file);
    auto e = fromCompiledFile(d, src);
    if (c.message.empty()) {
      // The message is streamed only when the check fails, that is, when `e` holds an error.
      EXPECT_FALSE(e) << c.what << ": " << e->message;
    } else {
      // Ends the test when there is no error, since the next lines read through `e`.
      ASSERT_TRUE(e) << c.what;
      EXPECT_EQ(e->message, c.message) << c.what;
      EXPECT_EQ(e->kind, c.kind) << c.what;
    }
  }
}

// The namespace block starts at 20 + 4 + 2 = 26, after the header, two ID lengths and two ID
// bytes. Its second record, the one that repeats the name, is at 26 + 4 = 30.
TEST(DictionaryFile, ReaderRefusesARepeatedNamespace) {
  std::string file = hex("44 54 52 00 02 00 00 00 02 00 00 00 02 00 00 00 02 00 00 00 01 00 01 00 "
                         "41 42 01 00 00 01 "
                         "01 00 00 01 ") +
                     "NN";
  languageDict d;
  MemorySource src(file);
  EXPECT_EQ(messageOf(fromCompiledFile(d, src)), "@30 Duplicate namespace name \u201cN\u201d");
}

TEST(DictionaryFile, WriterMessages) {
  languageDict d = makeDict({{"Main", {"A", "Bc"}}});
  FailingSink presizeFails(true);
  // 35 is the full size of the example: the writer asks for all its room before it writes.
  EXPECT_EQ(toCompiledFile(d, presizeFails), "Could not grow file to needed size (35): no space");
  FailingSink writeFails(false);
  // Here the presize succeeds, and the first write to fail is the 20-byte header.
  EXPECT_EQ(toCompiledFile(d, writeFails), "Could not write 20 bytes: disk full");
  EXPECT_TRUE(d.hash.empty());  // no hash from a failed write

  // A broken dictionary (an index outside its namespace) is refused, not written.
  languageDict broken = makeDict({{"Main", {"A"}}});
  // The namespace holds one ID, so 0 is the only index that fits.
  broken.namespaces["Main"].ids["A"] = 7;
  StringSink out;
  EXPECT_TRUE(toCompiledFile(broken, out).has_value());
  // Not even the header has gone out, so the check comes before the first write.
  EXPECT_TRUE(out.bytes().empty());
}

}  // namespace
}  // namespace zavrin::format
