#include "format/gzip_stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace zavrin::format {

using model::ByteSource;
using model::readAll;
using model::ReadResult;
using model::WriteResult;
using text::Error;
using text::Result;

namespace {

// Deflate level of compiled files.
constexpr int kCompressionLevel = 6;
// Bytes of the fixed member header and of the trailer (CRC-32, size modulo 2^32).
constexpr size_t kHeaderSize = 10;
constexpr size_t kTrailerSize = 8;
// ID1 ID2, CM deflate, FLG none, MTIME 0, XFL 0, OS 255 (unknown).
constexpr uint8_t kHeader[kHeaderSize] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};

// zlib's window bits for gzip members only (15: the 32 KiB window, +16: gzip, not zlib).
constexpr int kGzipWindowBits = 15 + 16;
// Most bytes handed to zlib, in or out, in one call: its counters are 32 bits wide.
constexpr size_t kMaxZlibChunk = size_t(1) << 30;

// Streams up to this size are decompressed at once; larger ones serve their first bytes
// as soon as they are opened and are decompressed whole only when a reader wants more
// than that, that is after it has accepted the file's header.
constexpr size_t kPrefixBytes = 64 * 1024;
// "All of it", as the amount of output asked of the decompressor.
constexpr uint64_t kEverything = UINT64_MAX;

void putLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// zlib tells its failures apart only by text; these three are worded as ours.
bool zlibSays(const z_stream& zs, const char* text) {
  return zs.msg != nullptr && std::strcmp(zs.msg, text) == 0;
}

// The members of one gzip file, decompressed by zlib, which checks every header, CRC-32
// and size itself. Members follow each other (RFC 1952): the data is their concatenation.
// The whole of a file is first tried as the one member that compiled files are: libdeflate
// decompresses that in about half of zlib's time, and anything else is left to zlib.
// Failures are worded as the messages of the file's single-member checks, which read the
// claimed size from the file's last four bytes: "size mismatch" when the data is not that
// size, "trailing data after the stream" when the trailer is not at the end of the file.
class GzipSource : public ByteSource {
 public:
  GzipSource(std::string compressed, uint64_t limit)
      : compressed_(std::move(compressed)), limit_(limit) {}
  ~GzipSource() override { stop(); }
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  // Checks the first header and the claimed size, then decompresses the start of the data
  // (all of it for a small file).
  Error open();

  ReadResult read(uint8_t* buffer, size_t n) override {
    if (failed_) return {0, false, failed_};
    if (!ended_ && n > size_ - pos_) {
      if (Error e = inflateUntil(kEverything)) {
        failed_ = e;
        stop();
        return {0, false, failed_};
      }
    }
    size_t count = std::min(n, size_ - pos_);
    if (count > 0) std::memcpy(buffer, data_.get() + pos_, count);
    pos_ += count;
    return {count, ended_ && pos_ == size_, std::nullopt};
  }
  int64_t remainingHint() const override {
    return static_cast<int64_t>(ended_ ? size_ : std::max<uint64_t>(claim_, size_)) -
           static_cast<int64_t>(pos_);
  }

 private:
  // Decompresses until `want` bytes are there or the stream has ended, verified.
  Error inflateUntil(uint64_t want);
  // The whole of a file that is one member of the claimed size with a right checksum, at
  // libdeflate's speed; false, with nothing changed, for any other file.
  bool decompressWholeMember();
  // The end of a member: the end of the file, another member, or bytes that are neither.
  Error endMember();
  // The message for a zlib result other than progress and the end of a member.
  std::string failure(int result) const;
  // Data beyond the bound: in the first member, more than the file claims; after it, more
  // than the caller accepts.
  std::string beyondBound() const {
    return member_ == 0 ? "gzip: size mismatch" : "gzip: decompressed size too large";
  }
  // Whether another member starts at `offset`: by its magic bytes, that is.
  bool startsMember(size_t offset) const {
    return compressed_.size() - std::min(offset, compressed_.size()) >= 2 &&
           uint8_t(compressed_[offset]) == 0x1f && uint8_t(compressed_[offset + 1]) == 0x8b;
  }
  void stop() {
    if (started_) inflateEnd(&zs_);
    started_ = false;
  }

  std::string compressed_;
  size_t in_ = 0;  // bytes of compressed_ that zlib has consumed
  z_stream zs_{};
  gz_header header_{};  // only `done` is used: whether the member's header is complete
  bool started_ = false;
  uint64_t limit_;
  size_t dataStart_ = 0;  // where the first member's deflate data begins
  uint32_t claim_ = 0;    // the size in the file's last trailer
  uint64_t bound_ = 0;  // the most data accepted: the caller's limit, or less than it
  unsigned member_ = 0;
  uint64_t memberOut_ = 0;  // data of the current member so far
  // Room for capacity_ bytes, left uninitialised: zlib writes every byte that is read.
  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
  size_t size_ = 0;  // the data so far
  size_t pos_ = 0;
  bool ended_ = false;
  Error failed_;
};

Error GzipSource::open() {
  const auto* p = reinterpret_cast<const uint8_t*>(compressed_.data());
  const size_t size = compressed_.size();
  // Shorter than a header: not gzip, whatever its first bytes say.
  if (size < kHeaderSize) return std::string("gzip: invalid header");
  if (inflateInit2(&zs_, kGzipWindowBits) != Z_OK) {
    return std::string("gzip: could not start the decompressor");
  }
  started_ = true;
  inflateGetHeader(&zs_, &header_);
  // Z_BLOCK stops right after the header, with no bits of the data consumed.
  uint8_t none = 0;
  while (header_.done == 0 && in_ < size) {
    zs_.next_in = const_cast<Bytef*>(p + in_);  // zlib's type; it never writes the input
    zs_.avail_in = static_cast<uInt>(std::min(size - in_, kMaxZlibChunk));
    zs_.next_out = &none;
    zs_.avail_out = 0;
    int result = inflate(&zs_, Z_BLOCK);
    const size_t before = in_;
    in_ = static_cast<size_t>(zs_.next_in - p);
    if (result != Z_OK) return failure(result);
    if (in_ == before) break;
  }
  if (header_.done != 1) return std::string("gzip: invalid header");
  if (size - in_ < kTrailerSize) return std::string("gzip: unexpected end of stream");
  dataStart_ = in_;
  claim_ = getLE32(p + size - 4);
  if (claim_ > limit_) return std::string("gzip: decompressed size too large");
  const uint64_t deflateSize = size - in_ - kTrailerSize;
  const uint64_t mostPossible = (deflateSize + 1) * kMaxDeflateRatio;
  if (claim_ > mostPossible) return std::string("gzip: implausible decompressed size");
  bound_ = std::min(limit_, mostPossible);
  return inflateUntil(claim_ <= kPrefixBytes ? kEverything : kPrefixBytes);
}

Error GzipSource::inflateUntil(uint64_t want) {
  const auto* p = reinterpret_cast<const uint8_t*>(compressed_.data());
  if (want == kEverything && member_ == 0 && decompressWholeMember()) ended_ = true;
  while (!ended_ && size_ < want) {
    if (size_ == capacity_) {
      // Room for the claimed size first, which is all that one member needs; more only
      // for data beyond the claim, up to one byte past the bound, which proves it broken.
      uint64_t room = size_ < claim_ ? claim_ : std::max<uint64_t>(2 * capacity_, kPrefixBytes);
      capacity_ = static_cast<size_t>(std::min({room, want, bound_ + 1}));
      auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity_);
      if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
      data_ = std::move(grown);
    }
    uint8_t* out = data_.get() + size_;
    zs_.next_in = const_cast<Bytef*>(p + in_);
    zs_.avail_in = static_cast<uInt>(std::min(compressed_.size() - in_, kMaxZlibChunk));
    zs_.next_out = out;
    zs_.avail_out = static_cast<uInt>(
        std::min<uint64_t>({capacity_ - size_, want - size_, kMaxZlibChunk}));
    int result = inflate(&zs_, Z_NO_FLUSH);
    in_ = static_cast<size_t>(zs_.next_in - p);
    const size_t produced = static_cast<size_t>(zs_.next_out - out);
    size_ += produced;
    memberOut_ += produced;
    if (size_ > bound_) return beyondBound();
    if (result == Z_STREAM_END) {
      if (Error e = endMember()) return e;
      continue;
    }
    // Z_OK is progress; Z_BUF_ERROR, none with room to write: the input was cut short.
    if (result != Z_OK) return failure(result);
  }
  if (ended_) {
    std::string().swap(compressed_);
    stop();
  }
  return std::nullopt;
}

bool GzipSource::decompressWholeMember() {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (d == nullptr) return false;
  auto whole = std::make_unique_for_overwrite<uint8_t[]>(claim_);
  const auto* p = reinterpret_cast<const uint8_t*>(compressed_.data());
  const size_t size = compressed_.size();
  size_t usedIn = 0;
  size_t actualOut = 0;
  libdeflate_result result =
      libdeflate_deflate_decompress_ex(d, p + dataStart_, size - dataStart_, whole.get(), claim_,
                                       &usedIn, &actualOut);
  libdeflate_free_decompressor(d);
  if (result != LIBDEFLATE_SUCCESS || actualOut != claim_ ||
      dataStart_ + usedIn + kTrailerSize != size ||
      libdeflate_crc32(0, whole.get(), actualOut) != getLE32(p + size - kTrailerSize)) {
    return false;  // zlib finds out what is wrong, or reads the members that follow
  }
  data_ = std::move(whole);
  capacity_ = size_ = claim_;
  return true;
}

Error GzipSource::endMember() {
  if (in_ == compressed_.size()) {
    ended_ = true;
    return std::nullopt;
  }
  if (!startsMember(in_)) {
    // Not another member: the file is one member with bytes after it, so its claim came
    // from those bytes.
    return std::string(member_ == 0 && memberOut_ != claim_
                           ? "gzip: size mismatch"
                           : "gzip: trailing data after the stream");
  }
  inflateReset(&zs_);
  header_ = gz_header{};
  inflateGetHeader(&zs_, &header_);
  ++member_;
  memberOut_ = 0;
  return std::nullopt;
}

std::string GzipSource::failure(int result) const {
  if (result == Z_MEM_ERROR) return "gzip: could not start the decompressor";
  if (header_.done != 1) {
    if (zlibSays(zs_, "unknown compression method")) return "gzip: unsupported compression method";
    return "gzip: invalid header";
  }
  // A rejected trailer: zlib has read the CRC-32 and, when that was right, the size.
  const bool badChecksum = zlibSays(zs_, "incorrect data check");
  if (!badChecksum && !zlibSays(zs_, "incorrect length check")) return "gzip: corrupt stream";
  const size_t trailerEnd = in_ + (badChecksum ? 4 : 0);
  if (member_ > 0 || startsMember(trailerEnd)) {
    return badChecksum ? "gzip: checksum mismatch" : "gzip: size mismatch";
  }
  // A file of one member: checked in the order of its size (claimed at the end of the
  // file), where its trailer is, then its checksum.
  if (memberOut_ != claim_) return "gzip: size mismatch";
  if (trailerEnd != compressed_.size()) return "gzip: trailing data after the stream";
  return badChecksum ? "gzip: checksum mismatch" : "gzip: size mismatch";
}

}  // namespace

WriteResult GzipSink::write(const uint8_t* data, size_t n) {
  if (finished_) return {0, std::string("Compressed stream already finished")};
  buffer_.append(reinterpret_cast<const char*>(data), n);
  return {n, std::nullopt};
}

Error GzipSink::finish() {
  if (finished_) return std::nullopt;
  finished_ = true;
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kCompressionLevel);
  if (compressor == nullptr) return std::string("Could not start the gzip compressor");
  size_t bound = libdeflate_deflate_compress_bound(compressor, buffer_.size());
  std::string out(kHeaderSize + bound + kTrailerSize, '\0');
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(o, kHeader, kHeaderSize);
  size_t deflated = libdeflate_deflate_compress(compressor, buffer_.data(), buffer_.size(),
                                                o + kHeaderSize, bound);
  libdeflate_free_compressor(compressor);
  if (deflated == 0) return std::string("gzip compression failed");
  uint32_t crc = libdeflate_crc32(0, buffer_.data(), buffer_.size());
  putLE32(o + kHeaderSize + deflated, crc);
  putLE32(o + kHeaderSize + deflated + 4, static_cast<uint32_t>(buffer_.size()));
  out.resize(kHeaderSize + deflated + kTrailerSize);
  std::string().swap(buffer_);
  WriteResult w = target_.write(out);
  if (w.error) return w.error;
  if (w.count != out.size()) return std::string("Short write of the gzip stream");
  return std::nullopt;
}

Result<std::unique_ptr<ByteSource>> openGzipSource(ByteSource& compressed, uint64_t limit) {
  using R = Result<std::unique_ptr<ByteSource>>;
  // A file that decompresses to at most `limit` bytes is at most this large compressed
  // (stored blocks add 5 bytes per 65,535), plus its header fields.
  uint64_t compressedLimit = limit + limit / 8 + (1 << 20);
  Result<std::string> all = readAll(compressed, compressedLimit);
  if (!all.ok()) return R::failure("gzip: " + *all.error);
  auto source = std::make_unique<GzipSource>(std::move(all.value), limit);
  if (Error e = source->open()) return R::failure(*e);
  return R::success(std::move(source));
}

}  // namespace zavrin::format
