// Byte sources and sinks that the compiled-file readers and writers work on, so the same
// code serves plain files, gzip streams, memory buffers and a sink that discards.
// Implementations: MemorySource, StringSink, DiscardSink here; files in file_stream.h,
// gzip in gzip_stream.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/error.h"

namespace zavrin::model {

struct ReadResult {
  size_t count = 0;  // bytes placed into the buffer
  bool end = false;  // the source has no more data after these bytes
  text::Error error;  // a failure of the source other than its end
  // What the failure is: a source that could not deliver its bytes (a file), or, for a
  // source that decodes what it reads (gzip), bytes that are corrupt or too large.
  text::ReadErrorKind errorKind = text::ReadErrorKind::Io;
};

struct WriteResult {
  size_t count = 0;  // bytes accepted
  text::Error error;  // set when fewer bytes than asked were accepted
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes. Returns fewer only at the end of data or on an error.
  virtual ReadResult read(uint8_t* buffer, size_t n) = 0;
  // The number of bytes left when the source knows it (a plain file, a buffer), else -1.
  virtual int64_t remainingHint() const { return -1; }
  // The most bytes the source will still deliver, when it promises a bound (a buffer: what
  // is left; a plain file: see FileSource), else -1. Unlike the hint, never exceeded.
  virtual int64_t remainingBound() const { return -1; }
  // Lends the next n bytes in place instead of copying them, when the source holds them in
  // memory that no later read moves (a buffer, fully decompressed gzip data): they count as
  // read and stay valid as long as the source. nullptr, with nothing consumed, when it
  // cannot (a file, fewer than n bytes left, a failure): the caller then reads the bytes,
  // and read() reports why they are missing.
  virtual const uint8_t* borrow(size_t /*n*/) { return nullptr; }
  // Hands the source's last n bytes over as `out` (its contents replaced) without copying
  // them, when exactly n are left and the source holds them in a string of its own (fully
  // decompressed gzip data): true then, the bytes count as read, and what borrow() lent
  // before is gone. false, with nothing consumed, when it cannot: the caller reads them.
  virtual bool takeRest(std::string& /*out*/, size_t /*n*/) { return false; }
  // Passes over up to `most` of the next bytes without reading them when the source knows
  // they are all NUL bytes (a hole of a sparse file); returns how many it passed over, and
  // they count as read. Sources that cannot tell pass over none.
  virtual uint64_t skipZeros(uint64_t /*most*/) { return 0; }
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual WriteResult write(const uint8_t* data, size_t n) = 0;
  WriteResult write(std::string_view bytes) {
    return write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // A plain file can be set to its final length before it is filled.
  virtual bool canPresize() const { return false; }
  virtual text::Error presize(uint64_t /*size*/) { return std::nullopt; }
};

// Reads a byte string or buffer.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  ReadResult read(uint8_t* buffer, size_t n) override;
  int64_t remainingHint() const override { return static_cast<int64_t>(bytes_.size() - pos_); }
  int64_t remainingBound() const override { return remainingHint(); }
  const uint8_t* borrow(size_t n) override;

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// Collects everything written into a string.
class StringSink : public ByteSink {
 public:
  WriteResult write(const uint8_t* data, size_t n) override;
  using ByteSink::write;
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Accepts and forgets everything (for a writer run only for its result).
class DiscardSink : public ByteSink {
 public:
  WriteResult write(const uint8_t*, size_t n) override { return {n, std::nullopt}; }
  using ByteSink::write;
};

// Reads a source to its end, refusing more than `limit` bytes. A source of known size above
// the limit is refused before anything is read; with a bound, the result is allocated once.
// On a failure, `failureKind` (when given) receives TooLarge for a source above the limit
// and the source's own kind for a failed read.
text::Result<std::string> readAll(ByteSource& source, uint64_t limit,
                                  text::ReadErrorKind* failureKind = nullptr);

}  // namespace zavrin::model
