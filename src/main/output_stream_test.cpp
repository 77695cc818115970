// The standard-output stream: bytes pass through unchanged, and the first failed write is
// kept with the system's reason.
#include "main/output_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace zavrin::cli {
namespace {

std::string readAll(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

TEST(DescriptorBuf, WritesEveryByteInOrder) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const std::string big(20000, 'x');  // larger than the buffer: written past it
  {
    DescriptorBuf buffer(p[1]);
    std::ostream out(&buffer);
    out << "first\n" << big << 'c' << "\n";
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_FALSE(buffer.failure());
  }
  ::close(p[1]);
  EXPECT_EQ(readAll(p[0]), "first\n" + big + "c\n");
  ::close(p[0]);
}

TEST(DescriptorBuf, KeepsTheReasonOfTheFirstFailure) {
  // A pipe whose reader is gone fails with EPIPE once SIGPIPE is ignored, as the program
  // ignores it.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[0]);
  int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  int closed = ::dup(full);
  ::close(closed);
  const struct {
    int fd;
    const char* reason;
  } cases[] = {
      {full, "No space left on device"}, {p[1], "Broken pipe"}, {closed, "Bad file descriptor"}};
  for (const auto& c : cases) {
    DescriptorBuf buffer(c.fd);
    std::ostream out(&buffer);
    out << "Success\n";
    out.flush();
    EXPECT_FALSE(out.good()) << c.reason;
    ASSERT_TRUE(buffer.failure()) << c.reason;
    EXPECT_EQ(*buffer.failure(), c.reason);
    out.clear();
    out << "more" << std::flush;  // dropped; the first reason stays
    EXPECT_EQ(*buffer.failure(), c.reason);
  }
  ::close(full);
  ::close(p[1]);
  sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
}  // namespace zavrin::cli
