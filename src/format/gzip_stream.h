// gzip for compiled files. Written: one RFC 1952 member, deflate level 6, a 10-byte header
// with modification time 0, extra flags 0, operating system 255, no name or comment. Read
// (with libdeflate and zlib): any gzip file, members one after the other giving their data
// concatenated.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/byte_stream.h"

namespace zavrin::format {

// Decompressed data is never allowed to exceed this, whatever a stream's trailer claims:
// it is above the largest compiled file the soft caps allow (about 3.6 GB) only by margin.
inline constexpr uint64_t kMaxDecompressedBytes = 4294967295ULL;

// Deflate cannot expand data by more than this factor (1032:1 is its limit), so a stream
// claiming more than compressed size times this is rejected before memory is reserved.
inline constexpr uint64_t kMaxDeflateRatio = 1032;

// Buffers everything written and writes the compressed member to `target` on finish().
class GzipSink : public model::ByteSink {
 public:
  explicit GzipSink(model::ByteSink& target) : target_(target) {}
  model::WriteResult write(const uint8_t* data, size_t n) override;
  using model::ByteSink::write;
  // Compresses and writes the whole member; the writer's result is reported separately.
  text::Error finish();

 private:
  model::ByteSink& target_;
  std::string buffer_;
  bool finished_ = false;
};

// `data` as one whole gzip member, as GzipSink writes it; fails only when the compressor
// cannot be started or fails.
text::Result<std::string> gzipCompress(std::string_view data);

// Reads the whole compressed source and returns a source over the decompressed bytes.
// An invalid header, a corrupt stream or an implausible size is an error, and so is a
// stream that would decompress to more than `limit` bytes (callers pass the largest file
// they could accept). The size claimed at the end of the file is checked against `limit`
// and against what deflate can expand the data to before any memory for the data is
// reserved. A file of one member is decompressed into room for that claim and no more:
// data beyond it is "gzip: size mismatch" as soon as it shows, unless another member
// follows the first (found out without keeping the first's data); only a file of several
// members, whose last one alone the claim describes, grows beyond it, up to `limit`.
// A file of more than 64 KiB that is one sound member (what the writer makes) and claims
// at most 16 times its compressed size is decompressed and verified whole when opened, in
// one pass. Any other serves its first 64 KiB first and is decompressed and verified to its
// end only when more is read, so a reader that rejects the start of such a file reports
// that, not what is wrong later, and a file that lies about its size costs no more than
// that before its reader has seen its start.
// A failure has its kind: TooLarge for a size above a limit, Io when the compressed source
// could not be read (or the decompressor not started), Corrupt for everything else; a read
// of the returned source that fails later carries its kind in ReadResult::errorKind.
struct OpenedGzip {
  std::unique_ptr<model::ByteSource> value;
  std::optional<text::ReadError> error;
  bool ok() const { return !error.has_value(); }
};
OpenedGzip openGzipSource(model::ByteSource& compressed, uint64_t limit = kMaxDecompressedBytes);

// The first `wanted` bytes that `compressed`, the start of a gzip file, decompresses to:
// fewer when those bytes end first, are no gzip or turn out corrupt. Nothing beyond them
// is decompressed or checked (no checksum, no size), so the cost is bounded by `compressed`
// and `wanted`: for a look at what a file holds, never for reading it.
std::string gzipStart(std::string_view compressed, size_t wanted);

// For tests of the memory bound: the largest buffer that `source`, opened by
// openGzipSource, has reserved at once for decompressed data, kept or scratch (zlib's own
// 32 KiB window aside); 0 for any other source.
uint64_t gzipLargestReservation(const model::ByteSource& source);

}  // namespace zavrin::format
