#include "format/gzip_stream.h"

#include <libdeflate.h>
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace zavrin::format {

using model::ByteSource;
using model::readAll;
using model::ReadResult;
using model::WriteResult;
using text::Error;
using text::ReadError;
using text::ReadErrorKind;

namespace {

// A reader's failure: a message and its kind. A bare message is a corrupt stream; these
// two are not about the stream's bytes, or about more of them than the reader accepts.
using GzipError = std::optional<ReadError>;
ReadError noDecompressor() {
  return ReadError{ReadErrorKind::Io, "gzip: could not start the decompressor"};
}
ReadError tooLarge() {
  return ReadError{ReadErrorKind::TooLarge, "gzip: decompressed size too large"};
}

// Deflate level of compiled files.
constexpr int kCompressionLevel = 6;
// Bytes of the fixed member header and of the trailer (CRC-32, size modulo 2^32).
constexpr size_t kHeaderSize = 10;
constexpr size_t kTrailerSize = 8;
// ID1 ID2, CM deflate, FLG none, MTIME 0, XFL 0, OS 255 (unknown).
constexpr uint8_t kHeader[kHeaderSize] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};
constexpr uint8_t kMethodDeflate = 8;

// zlib's window bits: a gzip member header only (15: the 32 KiB window, +16: gzip, not
// zlib), and raw deflate data, whose trailer is checked here.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kRawWindowBits = -15;
// Most bytes handed to zlib, in or out, in one call: its counters are 32 bits wide.
constexpr size_t kMaxZlibChunk = size_t(1) << 30;

// Streams up to this size are decompressed at once; larger ones serve their first bytes
// as soon as they are opened and are decompressed whole only when a reader wants more
// than that, that is after it has accepted the file's header.
constexpr size_t kPrefixBytes = 64 * 1024;
// "All of it", as the amount of output asked of the decompressor.
constexpr uint64_t kEverything = UINT64_MAX;
// A large file whose claim is at most this many times its deflate data (compiled files
// compress about 5:1) is decompressed whole as soon as it is opened, into room that is
// zero-filled and so touched: what a file that lies about its size can cost before its
// reader has seen its header stays this small multiple of its own size. A file claiming
// more serves its first kPrefixBytes first, as any file that is not one sound member does.
constexpr uint64_t kEagerRatio = 16;
// A first member larger than the file's claim is decompressed into this much room, over
// and over, to find out whether another member follows it: its data is not kept.
constexpr size_t kScratchBytes = 64 * 1024;

void putLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A gzip file, read as the one member that compiled files are unless it turns out to be
// several (RFC 1952: members follow each other, the data is their concatenation).
//
// As one member, the file ends in the trailer, whose size is the claim: the deflate data
// lies between the header and the last eight bytes, is decompressed into room for the
// claim and no more, and the checks come in the order of that file's faults: "size
// mismatch" when the data is not the claimed size, "trailing data after the stream" when
// it ends before the trailer, "checksum mismatch". libdeflate decompresses it whole (about
// half of zlib's time), at once when it is sound; zlib serves the start of a large file
// that is not, before its fault is reported.
//
// The file is several members only when the first one ends, before the last eight bytes,
// and a member's magic bytes follow its trailer. A first member that stops short of the
// claim shows where it ends at once. One that runs past the claim is legal too (the claim
// is the last member's size), but is what a hostile file does: whether a member follows
// is then found by decompressing the first into scratch room, kept only if it does, and
// not at all when no magic bytes in the file could follow a first member that large. As
// members, the data may grow to the caller's limit, each member checked by its trailer.
class GzipSource : public ByteSource {
 public:
  GzipSource(std::string compressed, uint64_t limit)
      : compressed_(std::move(compressed)), limit_(limit) {}
  ~GzipSource() override { stop(); }
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  // Checks the first header and the claimed size, then decompresses the start of the data
  // (all of it for a small file).
  GzipError open();

  ReadResult read(uint8_t* buffer, size_t n) override {
    if (!decompressFor(n)) return failure();
    size_t count = std::min(n, size_ - pos_);
    if (count > 0) std::memcpy(buffer, at(pos_), count);
    pos_ += count;
    return {count, ended_ && pos_ == size_, std::nullopt};
  }
  const uint8_t* borrow(size_t n) override {
    // Only once all the data is there: until then a later read may move the buffer.
    if (!decompressFor(n) || !ended_ || n > size_ - pos_) return nullptr;
    const uint8_t* p = at(pos_);
    pos_ += n;
    return p;
  }
  bool takeRest(std::string& out, size_t n) override {
    if (!decompressFor(n) || !ended_ || n != size_ - pos_) return false;
    // In place: the bytes before the rest are moved out of the way, and the room, only as
    // large as the claimed size, becomes the caller's.
    data_.resize(size_);
    data_.erase(0, pos_);
    out = std::move(data_);
    data_.clear();
    size_ = capacity_ = pos_ = 0;
    return true;
  }
  int64_t remainingHint() const override {
    return static_cast<int64_t>(ended_ ? size_ : std::max<uint64_t>(claim_, size_)) -
           static_cast<int64_t>(pos_);
  }
  uint64_t largestReservation() const { return largestReservation_; }

 private:
  // Decompresses the rest when n bytes are more than what is there; false on a failure,
  // which failed_ keeps.
  bool decompressFor(size_t n) {
    if (failed_) return false;
    if (!ended_ && n > size_ - pos_) {
      if (GzipError e = members_ ? inflateMembers(kEverything) : decompressWhole()) {
        failed_ = std::move(e);
        stop();
        return false;
      }
    }
    return true;
  }
  ReadResult failure() const { return {0, false, failed_->message, failed_->kind}; }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(compressed_.data()); }
  // Where the deflate data of a file of one member ends: at its trailer, the last 8 bytes.
  size_t oneMemberEnd() const { return compressed_.size() - kTrailerSize; }
  // Reads the member header at in_ and leaves zlib at its deflate data.
  GzipError readHeader();
  // As one member: the first kPrefixBytes with zlib.
  GzipError inflatePrefix();
  // As one member: all of it with libdeflate, or as members when that shows there are more.
  GzipError decompressWhole();
  // One libdeflate pass over the data as one member, into room for the claim.
  struct Whole {
    bool started = false;  // false: the decompressor could not be started
    std::string data;
    libdeflate_result result = LIBDEFLATE_BAD_DATA;
    size_t usedIn = 0;
    size_t actualOut = 0;
  };
  Whole inflateWhole();
  // Keeps the data when that pass finds one member of the claimed size and checksum.
  bool decompressedAtOnce();
  // Whether the first member, larger than the claim, ends and is followed by another.
  bool followedAfterClaim();
  // Reads the file as members from the start, `want` bytes of data first.
  GzipError startMembers(uint64_t want);
  // Decompresses members until `want` bytes are there or the last has ended, verified.
  GzipError inflateMembers(uint64_t want);
  // The trailer of the member just decompressed, and what comes after it.
  GzipError endMember();
  // Whether another member starts at `offset`: by its magic bytes, that is.
  bool startsMember(size_t offset) const {
    return compressed_.size() - std::min(offset, compressed_.size()) >= 2 &&
           bytes()[offset] == 0x1f && bytes()[offset + 1] == 0x8b;
  }
  // One call of zlib on the input from in_ to `end`, with room for `room` bytes at `out`;
  // returns its result, and moves in_ past the input it consumed.
  int inflateSome(size_t end, uint8_t* out, uint64_t room, size_t& produced,
                  int flush = Z_NO_FLUSH);
  // Room for n bytes of data, kept or scratch. A string, so that the whole data can become
  // the reader's without a copy (takeRest); it is zero-filled, which costs less than that
  // copy. A file that lies about its size thus touches as much memory as an honest file of
  // its compressed size could fill: no more than kMaxDeflateRatio times that, and the limit.
  std::string reserve(size_t n) {
    largestReservation_ = std::max<uint64_t>(largestReservation_, n);
    return std::string(n, '\0');
  }
  uint8_t* at(size_t offset) { return reinterpret_cast<uint8_t*>(data_.data()) + offset; }
  static uint8_t* start(std::string& room) { return reinterpret_cast<uint8_t*>(room.data()); }
  void finish() {
    ended_ = true;
    std::string().swap(compressed_);
    stop();
  }
  void stop() {
    if (started_) inflateEnd(&zs_);
    started_ = false;
  }

  std::string compressed_;
  size_t in_ = 0;  // bytes of compressed_ that zlib has consumed
  z_stream zs_{};
  bool started_ = false;
  uint64_t limit_;
  size_t dataStart_ = 0;  // where the first member's deflate data begins
  uint32_t claim_ = 0;    // the size in the file's last trailer
  uint64_t bound_ = 0;    // the most data accepted: the caller's limit, or less than it
  bool members_ = false;  // read as members, one after the other
  uint64_t memberOut_ = 0;  // data of the current member so far
  uint32_t memberCrc_ = 0;
  bool atHeader_ = false;  // the next member's header is still to be read
  // Room for capacity_ bytes.
  std::string data_;
  size_t capacity_ = 0;
  size_t size_ = 0;  // the data so far
  size_t pos_ = 0;
  bool ended_ = false;
  GzipError failed_;
  uint64_t largestReservation_ = 0;
};

GzipError GzipSource::open() {
  const size_t size = compressed_.size();
  // Shorter than a header: not gzip, whatever its first bytes say.
  if (size < kHeaderSize) return std::string("gzip: invalid header");
  if (inflateInit2(&zs_, kRawWindowBits) != Z_OK) return noDecompressor();
  started_ = true;
  if (GzipError e = readHeader()) return e;
  if (size - in_ < kTrailerSize) return std::string("gzip: unexpected end of stream");
  dataStart_ = in_;
  claim_ = getLE32(bytes() + size - 4);
  if (claim_ > limit_) return tooLarge();
  const uint64_t deflateSize = size - in_ - kTrailerSize;
  const uint64_t mostPossible = (deflateSize + 1) * kMaxDeflateRatio;
  if (claim_ > mostPossible) {
    return ReadError{ReadErrorKind::TooLarge, "gzip: implausible decompressed size"};
  }
  bound_ = std::min(limit_, mostPossible);
  if (claim_ <= kPrefixBytes) return decompressWhole();
  // A large file that is the one sound member it should be is decompressed and checked in
  // one pass now, when its claim is plausible; any other serves its start before its faults
  // are looked into.
  if (claim_ <= kEagerRatio * deflateSize && decompressedAtOnce()) return std::nullopt;
  return inflatePrefix();
}

GzipError GzipSource::readHeader() {
  // zlib parses and checks the header; Z_BLOCK stops right after it, with no bit of the
  // data consumed, and the data is then read raw.
  const size_t start = in_;
  gz_header header{};
  inflateReset2(&zs_, kGzipWindowBits);
  inflateGetHeader(&zs_, &header);
  uint8_t none = 0;
  int result = Z_OK;
  while (header.done == 0 && in_ < compressed_.size() && result == Z_OK) {
    size_t unused = 0;
    const size_t before = in_;
    result = inflateSome(compressed_.size(), &none, 0, unused, Z_BLOCK);
    if (in_ == before) break;
  }
  inflateReset2(&zs_, kRawWindowBits);  // which also forgets `header`
  if (result == Z_MEM_ERROR) return noDecompressor();
  if (header.done != 1) {
    // zlib checks the magic bytes before the method, so a header it refuses with the magic
    // right and another method was refused for its method.
    const uint8_t* h = bytes() + start;
    const bool method = compressed_.size() - start >= 3 && h[0] == 0x1f && h[1] == 0x8b &&
                        h[2] != kMethodDeflate;
    return std::string(method ? "gzip: unsupported compression method" : "gzip: invalid header");
  }
  return std::nullopt;
}

int GzipSource::inflateSome(size_t end, uint8_t* out, uint64_t room, size_t& produced,
                            int flush) {
  zs_.next_in = bytes() + in_;
  zs_.avail_in = static_cast<uInt>(std::min(end - in_, kMaxZlibChunk));
  zs_.next_out = out;
  zs_.avail_out = static_cast<uInt>(std::min<uint64_t>(room, kMaxZlibChunk));
  int result = inflate(&zs_, flush);
  in_ = static_cast<size_t>(zs_.next_in - bytes());
  produced = static_cast<size_t>(zs_.next_out - out);
  return result;
}

GzipError GzipSource::inflatePrefix() {
  data_ = reserve(kPrefixBytes);
  capacity_ = kPrefixBytes;
  while (size_ < kPrefixBytes) {
    size_t produced = 0;
    int result = inflateSome(oneMemberEnd(), at(size_), kPrefixBytes - size_, produced);
    size_ += produced;
    if (size_ == kPrefixBytes) break;
    if (result == Z_STREAM_END) {
      // Shorter than the claim: another member, or a wrong size.
      if (startsMember(in_ + kTrailerSize)) return startMembers(kPrefixBytes);
      return std::string("gzip: size mismatch");
    }
    if (result == Z_MEM_ERROR) return noDecompressor();
    // Z_OK is progress; Z_BUF_ERROR, none: the data ends before the trailer.
    if (result != Z_OK) return std::string("gzip: corrupt stream");
  }
  return std::nullopt;
}

GzipSource::Whole GzipSource::inflateWhole() {
  Whole w;
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (d == nullptr) return w;
  w.started = true;
  w.data = reserve(claim_);
  w.result = libdeflate_deflate_decompress_ex(d, bytes() + dataStart_, oneMemberEnd() - dataStart_,
                                              start(w.data), claim_, &w.usedIn, &w.actualOut);
  libdeflate_free_decompressor(d);
  return w;
}

bool GzipSource::decompressedAtOnce() {
  Whole w = inflateWhole();
  if (!w.started || w.result != LIBDEFLATE_SUCCESS || w.usedIn != oneMemberEnd() - dataStart_ ||
      w.actualOut != claim_ ||
      libdeflate_crc32(0, start(w.data), w.actualOut) != getLE32(bytes() + oneMemberEnd())) {
    return false;
  }
  data_ = std::move(w.data);
  capacity_ = size_ = claim_;
  finish();
  return true;
}

GzipError GzipSource::decompressWhole() {
  Whole w = inflateWhole();
  if (!w.started) return noDecompressor();
  std::string& whole = w.data;
  const size_t deflateSize = oneMemberEnd() - dataStart_;
  const size_t usedIn = w.usedIn;
  const size_t actualOut = w.actualOut;
  const libdeflate_result result = w.result;
  // Several members, decompressed again into the room for the claim and beyond.
  const auto asMembers = [&] {
    data_ = std::move(whole);
    capacity_ = claim_;
    return startMembers(kEverything);
  };
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
    if (followedAfterClaim()) return asMembers();
    return std::string("gzip: size mismatch");
  }
  if (result != LIBDEFLATE_SUCCESS) return std::string("gzip: corrupt stream");
  if (usedIn != deflateSize && startsMember(dataStart_ + usedIn + kTrailerSize)) {
    return asMembers();
  }
  if (actualOut != claim_) return std::string("gzip: size mismatch");
  if (usedIn != deflateSize) return std::string("gzip: trailing data after the stream");
  if (libdeflate_crc32(0, start(whole), actualOut) != getLE32(bytes() + oneMemberEnd())) {
    return std::string("gzip: checksum mismatch");
  }
  data_ = std::move(whole);
  capacity_ = size_ = claim_;
  finish();
  return std::nullopt;
}

bool GzipSource::followedAfterClaim() {
  // A member that follows the first starts with the magic bytes and has the first's size
  // just before them: the first can be no larger than the largest such size in the file.
  const uint8_t* p = bytes();
  const size_t size = compressed_.size();
  uint64_t most = 0;
  for (size_t at = dataStart_ + kTrailerSize; at + 1 < size; ++at) {
    const void* found = std::memchr(p + at, 0x1f, size - 1 - at);
    if (found == nullptr) break;
    at = static_cast<size_t>(static_cast<const uint8_t*>(found) - p);
    if (p[at + 1] == 0x8b) most = std::max<uint64_t>(most, getLE32(p + at - 4));
  }
  most = std::min(most, bound_);
  if (most <= claim_) return false;
  inflateReset2(&zs_, kRawWindowBits);
  in_ = dataStart_;
  auto scratch = reserve(kScratchBytes);
  uint64_t out = 0;
  for (;;) {
    size_t produced = 0;
    int result = inflateSome(size, start(scratch), kScratchBytes, produced);
    out += produced;
    if (out > most) return false;
    if (result == Z_STREAM_END) return startsMember(in_ + kTrailerSize);
    if (result != Z_OK) return false;
  }
}

GzipError GzipSource::startMembers(uint64_t want) {
  members_ = true;
  inflateReset2(&zs_, kRawWindowBits);
  in_ = dataStart_;
  size_ = 0;
  memberOut_ = 0;
  memberCrc_ = 0;
  return inflateMembers(want);
}

GzipError GzipSource::inflateMembers(uint64_t want) {
  while (!ended_ && size_ < want) {
    if (atHeader_) {
      if (GzipError e = readHeader()) return e;
      atHeader_ = false;
    }
    if (size_ == capacity_) {
      // Room for the claimed size first, which the data reaches when the last member is
      // the largest; more only as data arrives, up to one byte past the bound, which
      // proves it too large.
      uint64_t room = size_ < claim_ ? claim_ : std::max<uint64_t>(2 * capacity_, kPrefixBytes);
      capacity_ = static_cast<size_t>(std::min({room, want, bound_ + 1}));
      auto grown = reserve(capacity_);
      if (size_ > 0) std::memcpy(start(grown), at(0), size_);
      data_ = std::move(grown);
    }
    uint8_t* out = at(size_);
    size_t produced = 0;
    int result = inflateSome(compressed_.size(), out, std::min<uint64_t>(capacity_, want) - size_,
                             produced);
    size_ += produced;
    memberOut_ += produced;
    memberCrc_ = libdeflate_crc32(memberCrc_, out, produced);
    if (size_ > bound_) return tooLarge();
    if (result == Z_STREAM_END) {
      if (GzipError e = endMember()) return e;
      continue;
    }
    if (result == Z_MEM_ERROR) return noDecompressor();
    // Z_OK is progress; Z_BUF_ERROR, none with room to write: the input was cut short.
    if (result != Z_OK) return std::string("gzip: corrupt stream");
  }
  if (ended_) finish();
  return std::nullopt;
}

GzipError GzipSource::endMember() {
  const uint8_t* p = bytes();
  if (compressed_.size() - in_ < kTrailerSize) return std::string("gzip: corrupt stream");
  if (getLE32(p + in_) != memberCrc_) return std::string("gzip: checksum mismatch");
  if (getLE32(p + in_ + 4) != static_cast<uint32_t>(memberOut_)) {
    return std::string("gzip: size mismatch");
  }
  in_ += kTrailerSize;
  if (in_ == compressed_.size()) {
    ended_ = true;
    return std::nullopt;
  }
  if (!startsMember(in_)) return std::string("gzip: trailing data after the stream");
  atHeader_ = true;
  memberOut_ = 0;
  memberCrc_ = 0;
  return std::nullopt;
}

}  // namespace

uint64_t gzipLargestReservation(const ByteSource& source) {
  const auto* gz = dynamic_cast<const GzipSource*>(&source);
  return gz == nullptr ? 0 : gz->largestReservation();
}

WriteResult GzipSink::write(const uint8_t* data, size_t n) {
  if (finished_) return {0, std::string("Compressed stream already finished")};
  buffer_.append(reinterpret_cast<const char*>(data), n);
  return {n, std::nullopt};
}

text::Result<std::string> gzipCompress(std::string_view data) {
  using R = text::Result<std::string>;
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kCompressionLevel);
  if (compressor == nullptr) return R::failure("Could not start the gzip compressor");
  // Room for the worst case, left uninitialised: compressed data is a fraction of it, and
  // only the pages written are touched; the result is copied out at its size.
  size_t bound = libdeflate_deflate_compress_bound(compressor, data.size());
  auto room = std::make_unique_for_overwrite<uint8_t[]>(kHeaderSize + bound + kTrailerSize);
  uint8_t* o = room.get();
  std::memcpy(o, kHeader, kHeaderSize);
  size_t deflated =
      libdeflate_deflate_compress(compressor, data.data(), data.size(), o + kHeaderSize, bound);
  libdeflate_free_compressor(compressor);
  if (deflated == 0) return R::failure("gzip compression failed");
  uint32_t crc = libdeflate_crc32(0, data.data(), data.size());
  putLE32(o + kHeaderSize + deflated, crc);
  putLE32(o + kHeaderSize + deflated + 4, static_cast<uint32_t>(data.size()));
  return R::success(std::string(reinterpret_cast<const char*>(o), kHeaderSize + deflated + kTrailerSize));
}

Error GzipSink::finish() {
  if (finished_) return std::nullopt;
  finished_ = true;
  text::Result<std::string> out = gzipCompress(buffer_);
  std::string().swap(buffer_);
  if (!out.ok()) return out.error;
  WriteResult w = target_.write(out.value);
  if (w.error) return w.error;
  if (w.count != out.value.size()) return std::string("Short write of the gzip stream");
  return std::nullopt;
}

std::string gzipStart(std::string_view compressed, size_t wanted) {
  std::string out(std::min(wanted, kMaxZlibChunk), '\0');
  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) return {};
  zs.next_in = reinterpret_cast<const Bytef*>(compressed.data());
  zs.avail_in = static_cast<uInt>(std::min(compressed.size(), kMaxZlibChunk));
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  // Each call makes progress or says why not: a full output, the end of the input (a
  // buffer error), the end of the member or a fault.
  while (zs.avail_out > 0 && inflate(&zs, Z_SYNC_FLUSH) == Z_OK) {
  }
  out.resize(out.size() - zs.avail_out);
  inflateEnd(&zs);
  return out;
}

OpenedGzip openGzipSource(ByteSource& compressed, uint64_t limit) {
  // A file that decompresses to at most `limit` bytes is at most this large compressed
  // (stored blocks add 5 bytes per 65,535), plus its header fields.
  uint64_t compressedLimit = limit + limit / 8 + (1 << 20);
  ReadErrorKind kind = ReadErrorKind::Io;
  text::Result<std::string> all = readAll(compressed, compressedLimit, &kind);
  if (!all.ok()) return {nullptr, ReadError{kind, "gzip: " + *all.error}};
  auto source = std::make_unique<GzipSource>(std::move(all.value), limit);
  if (GzipError e = source->open()) return {nullptr, std::move(e)};
  return {std::move(source), std::nullopt};
}

}  // namespace zavrin::format
