// Standard output as a stream that remembers why a write failed. The front end prints
// through it and looks at failure() after its last write (and after every watch event),
// so a full disk, a closed descriptor or a reader that went away ends in a message on
// standard error and exit status 1 instead of a report silently lost.
#pragma once

#include <streambuf>

#include "text/error.h"

namespace zavrin::cli {

// The message printed to standard error when the results could not be written.
inline constexpr const char* kStdoutFailedPrefix = "Could not write to standard output: ";

// A buffered stream buffer over a file descriptor it does not own. After the first failed
// write it drops everything (the stream goes bad) and keeps the system's message. A
// descriptor that is not open counts as failed from the start.
class DescriptorBuf final : public std::streambuf {
 public:
  explicit DescriptorBuf(int fd);
  ~DescriptorBuf() override;
  DescriptorBuf(const DescriptorBuf&) = delete;
  DescriptorBuf& operator=(const DescriptorBuf&) = delete;

  // The system's message for the first write that failed; empty while all went well.
  const text::Error& failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Writes the buffered bytes out; false (with failure_ set) when that failed.
  bool drain();
  bool writeAll(const char* data, size_t size);

  static constexpr size_t kBufferBytes = 8192;
  int fd_;
  char buffer_[kBufferBytes];
  text::Error failure_;
};

// Opens /dev/null on whichever of the descriptors 0, 1 and 2 is closed. Otherwise the
// first file a run opens would get that number, and the report or the messages meant for
// a closed standard output or error would be written into it. Call it after the stream
// buffers of those descriptors were made, so that they still see them closed.
void holdStandardDescriptors();

}  // namespace zavrin::cli
