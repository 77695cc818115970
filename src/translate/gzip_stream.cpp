#include "translate/gzip_stream.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

#include "translate/inflate_prefix.h"

namespace zavrin::translate {

namespace {

// Deflate level of compiled files.
constexpr int kCompressionLevel = 6;
// Bytes of the fixed member header and of the trailer (CRC-32, size modulo 2^32).
constexpr size_t kHeaderSize = 10;
constexpr size_t kTrailerSize = 8;
// ID1 ID2, CM deflate, FLG none, MTIME 0, XFL 0, OS 255 (unknown).
constexpr uint8_t kHeader[kHeaderSize] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};

// Header flag bits.
constexpr uint8_t kFlagHcrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
constexpr uint8_t kFlagReserved = 0xe0;

void putLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The decompressed bytes, owned by the source.
class OwnedMemorySource : public ByteSource {
 public:
  explicit OwnedMemorySource(std::string bytes) : bytes_(std::move(bytes)), view_(bytes_) {}
  ReadResult read(uint8_t* buffer, size_t n) override { return view_.read(buffer, n); }
  int64_t remainingHint() const override { return view_.remainingHint(); }

 private:
  std::string bytes_;
  MemorySource view_;
};

// Streams up to this size are decompressed at once; larger ones serve their first bytes
// from a prefix and are decompressed whole only when a reader wants more than that, that
// is after it has accepted the file's header.
constexpr size_t kPrefixBytes = 64 * 1024;

// The deflate data of one member, its claimed size and checksum.
struct Member {
  std::string compressed;  // the whole file
  size_t deflateStart = 0;
  size_t deflateSize = 0;
  uint32_t size = 0;
  uint32_t crc = 0;
};

Result<std::string> decompressWhole(const Member& m) {
  using R = Result<std::string>;
  std::string out(m.size, '\0');
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (d == nullptr) return R::failure("gzip: could not start the decompressor");
  size_t usedIn = 0;
  size_t actualOut = 0;
  libdeflate_result res =
      libdeflate_deflate_decompress_ex(d, m.compressed.data() + m.deflateStart, m.deflateSize,
                                       out.data(), out.size(), &usedIn, &actualOut);
  libdeflate_free_decompressor(d);
  if (res == LIBDEFLATE_INSUFFICIENT_SPACE) return R::failure("gzip: size mismatch");
  if (res != LIBDEFLATE_SUCCESS) return R::failure("gzip: corrupt stream");
  if (actualOut != m.size) return R::failure("gzip: size mismatch");
  if (usedIn != m.deflateSize) return R::failure("gzip: trailing data after the stream");
  if (libdeflate_crc32(0, out.data(), out.size()) != m.crc) {
    return R::failure("gzip: checksum mismatch");
  }
  return R::success(std::move(out));
}

// Serves a verified prefix first and decompresses the whole member on demand.
class LazyGzipSource : public ByteSource {
 public:
  LazyGzipSource(Member member, std::string prefix)
      : member_(std::move(member)), data_(std::move(prefix)) {}
  ReadResult read(uint8_t* buffer, size_t n) override {
    if (failed_) return {0, false, failed_};
    if (!whole_ && n > data_.size() - pos_) {
      Result<std::string> all = decompressWhole(member_);
      if (!all.ok()) {
        failed_ = all.error;
        return {0, false, failed_};
      }
      data_ = std::move(all.value);
      std::string().swap(member_.compressed);
      whole_ = true;
    }
    size_t count = std::min(n, data_.size() - pos_);
    if (count > 0) std::memcpy(buffer, data_.data() + pos_, count);
    pos_ += count;
    return {count, whole_ && pos_ == data_.size(), std::nullopt};
  }
  int64_t remainingHint() const override { return static_cast<int64_t>(member_.size - pos_); }

 private:
  Member member_;
  std::string data_;
  size_t pos_ = 0;
  bool whole_ = false;
  Error failed_;
};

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
  // A member that decompresses to at most `limit` bytes is at most this large compressed
  // (stored blocks add 5 bytes per 65,535), plus its header fields.
  uint64_t compressedLimit = limit + limit / 8 + (1 << 20);
  Result<std::string> all = readAll(compressed, compressedLimit);
  if (!all.ok()) return R::failure("gzip: " + *all.error);
  Member m;
  m.compressed = std::move(all.value);
  const auto* p = reinterpret_cast<const uint8_t*>(m.compressed.data());
  size_t size = m.compressed.size();
  if (size < kHeaderSize || p[0] != 0x1f || p[1] != 0x8b) return R::failure("gzip: invalid header");
  if (p[2] != 8) return R::failure("gzip: unsupported compression method");
  uint8_t flags = p[3];
  if (flags & kFlagReserved) return R::failure("gzip: invalid header");
  size_t pos = kHeaderSize;
  if (flags & kFlagExtra) {
    if (size - pos < 2) return R::failure("gzip: invalid header");
    size_t xlen = p[pos] | size_t(p[pos + 1]) << 8;
    pos += 2;
    if (size - pos < xlen) return R::failure("gzip: invalid header");
    pos += xlen;
  }
  for (uint8_t flag : {kFlagName, kFlagComment}) {
    if (!(flags & flag)) continue;
    const void* zero = std::memchr(p + pos, 0, size - pos);
    if (zero == nullptr) return R::failure("gzip: invalid header");
    pos = static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) + 1;
  }
  if (flags & kFlagHcrc) {
    if (size - pos < 2) return R::failure("gzip: invalid header");
    pos += 2;
  }
  if (size - pos < kTrailerSize) return R::failure("gzip: unexpected end of stream");
  // One member is expected, so the trailer is the last eight bytes; anything appended
  // after the member shows up as trailing data when it is decompressed.
  m.deflateStart = pos;
  m.deflateSize = size - pos - kTrailerSize;
  m.crc = getLE32(p + size - 8);
  m.size = getLE32(p + size - 4);
  if (m.size > limit) return R::failure("gzip: decompressed size too large");
  if (m.size > (m.deflateSize + 1) * kMaxDeflateRatio) {
    return R::failure("gzip: implausible decompressed size");
  }
  if (m.size <= kPrefixBytes) {
    Result<std::string> whole = decompressWhole(m);
    if (!whole.ok()) return R::failure(*whole.error);
    return R::success(std::make_unique<OwnedMemorySource>(std::move(whole.value)));
  }
  Result<std::string> prefix = inflatePrefix(p + m.deflateStart, m.deflateSize, kPrefixBytes);
  if (!prefix.ok()) return R::failure("gzip: corrupt stream");
  if (prefix.value.size() < kPrefixBytes) return R::failure("gzip: size mismatch");
  return R::success(std::make_unique<LazyGzipSource>(std::move(m), std::move(prefix.value)));
}

}  // namespace zavrin::translate
