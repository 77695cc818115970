// gzip for compiled files. Written: one RFC 1952 member, deflate level 6, a 10-byte header
// with modification time 0, extra flags 0, operating system 255, no name or comment. Read
// (with zlib): any gzip file, members one after the other giving their data concatenated.
#pragma once

#include <memory>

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

// Reads the whole compressed source and returns a source over the decompressed bytes.
// An invalid header, a corrupt stream or an implausible size is an error, and so is a
// stream that would decompress to more than `limit` bytes (the size claimed at the end of
// the file is checked before any memory for the data is reserved, and decompression stops
// at the limit: callers pass the largest file they could accept). A file of more than
// 64 KiB serves its first 64 KiB first and is decompressed and verified to its end only
// when more is read, so a reader that rejects the start of a file never costs the rest.
text::Result<std::unique_ptr<model::ByteSource>> openGzipSource(
    model::ByteSource& compressed, uint64_t limit = kMaxDecompressedBytes);

}  // namespace zavrin::format
