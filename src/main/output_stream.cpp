/*
 * Collects stream output in a fixed buffer and passes it to write() when the buffer cannot hold
 * more, on a flush and in the destructor. drain() empties the buffer through writeAll(), which
 * records the first error in failure_ and refuses further writes. A separate function fills closed
 * standard descriptors.
 */
#include "main/output_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "format/file_stream.h"

namespace zavrin::cli {

DescriptorBuf::DescriptorBuf(int fd) : fd_(fd) {
  setp(buffer_, buffer_ + kBufferBytes);
  if (::fcntl(fd_, F_GETFD) < 0) failure_ = format::systemErrorText(errno);
}

DescriptorBuf::~DescriptorBuf() {
  drain();
}

bool DescriptorBuf::writeAll(const char* data, size_t size) {
  if (failure_) return false;
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = format::systemErrorText(n < 0 ? errno : EIO);
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool DescriptorBuf::drain() {
  const size_t pending = static_cast<size_t>(pptr() - pbase());
  // Resetting the put area only moves pointers, so the pending bytes are still there for the
  // write. If it fails they are dropped, not retried.
  setp(buffer_, buffer_ + kBufferBytes);
  return writeAll(buffer_, pending);
}

DescriptorBuf::int_type DescriptorBuf::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorBuf::xsputn(const char* s, std::streamsize n) {
  if (failure_) return 0;
  const size_t size = static_cast<size_t>(n);
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
  }
  // Buffered bytes go out first to keep the order; the large block then bypasses the buffer.
  if (!drain() || !writeAll(s, size)) return 0;
  return n;
}

int DescriptorBuf::sync() {
  return drain() ? 0 : -1;
}

void holdStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open() takes the lowest free number, which is `fd` or a lower one still closed.
    int held = ::open("/dev/null", O_RDWR);
    if (held < 0) return;
    if (held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace zavrin::cli
