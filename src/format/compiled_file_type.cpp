// Part of format/compiled_file_type.h.
#include "format/compiled_file_type.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "format/gzip_stream.h"
#include "model/compiled_headers.h"

namespace zavrin::format {

using model::kDictFileType;
using model::kFileTypeSize;
using model::kLangFileType;
using model::kVarFileType;

namespace {

// Up to kCompiledTypeProbeBytes of the regular file at `path`, which is not followed when it
// is a link; nothing when it is something else or cannot be read.
std::string probeStart(const std::string& path) {
  struct stat before;
  // Looked at before it is opened: opening a device may already do something.
  if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return {};
  // O_NOFOLLOW and O_NONBLOCK: whatever took its place since (a link, a FIFO without a
  // writer) is refused or opened without waiting, and then refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {};
  std::string bytes;
  struct stat opened;
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
    bytes.resize(kCompiledTypeProbeBytes);
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

CompiledFileType compiledFileTypeAt(const std::string& path, bool gzip) {
  std::string start = probeStart(path);
  if (gzip) start = gzipStart(start, kFileTypeSize);
  const std::string_view type = std::string_view(start).substr(0, kFileTypeSize);
  if (type == kDictFileType) return CompiledFileType::Dictionary;
  if (type == kLangFileType) return CompiledFileType::Translation;
  if (type == kVarFileType) return CompiledFileType::Variables;
  return CompiledFileType::Other;
}

}  // namespace zavrin::format
