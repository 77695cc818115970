#include "format/file_stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace zavrin::format {

using model::readAll;
using model::ReadResult;
using model::WriteResult;
using text::Error;
using text::Result;

namespace {
// Bytes collected before the writer hands them to the kernel.
constexpr size_t kWriteBuffer = 1 << 20;

// The kernel may take only part of the data, so the loop goes on from where it stopped. A call
// interrupted by a signal is repeated, and zero bytes succeed without a call.
Error writeAllToFd(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return systemErrorText(errno);
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return std::nullopt;
}

// Characters of the random part of a temporary file's name, and its length: 36^12 names,
// so that an exclusive create practically never meets an existing one.
constexpr std::string_view kNameAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomNameLength = 12;
// Exclusive creates tried before giving up on a directory full of our names.
constexpr int kCreateAttempts = 64;

// Draws one byte per character from the kernel. Uniqueness does not rest on it: `create` opens the
// file exclusively and draws again on a clash.
std::string randomNamePart() {
  uint8_t bytes[kRandomNameLength];
  size_t got = 0;
  // `getrandom` may be interrupted or return fewer bytes than asked. Any other failure leaves the
  // loop for the fallback below.
  while (got < sizeof bytes) {
    ssize_t r = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  if (got < sizeof bytes) {
    // No kernel randomness: the process, the time and a counter still differ between
    // writers, and the exclusive create settles any clash.
    static std::atomic<uint64_t> counter{0};
    // Zeroed first, so the mix is still defined if the clock cannot be read.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
                   static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                   (counter.fetch_add(1) << 48);
    // Each step advances a multiply-and-add generator and takes its top byte, because the low bits
    // of such a generator repeat after short periods.
    for (size_t k = 0; k < sizeof bytes; ++k) {
      mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
      bytes[k] = static_cast<uint8_t>(mix >> 56);
    }
  }
  std::string name(kRandomNameLength, 'a');
  // The remainder picks the character: byte 40 gives 40 % 36 = 4, the letter e.
  for (size_t k = 0; k < kRandomNameLength; ++k) name[k] = kNameAlphabet[bytes[k] % 36];
  return name;
}

}  // namespace

int64_t nanosOf(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::string systemErrorText(int err) {
  char buffer[256];
  // The GNU variant returns a pointer that may or may not be the buffer.
  const char* text = strerror_r(err, buffer, sizeof buffer);
  return text;
}

int64_t nowNanos() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanosOf(now);
}

// Follows symbolic links. `exists` false without an error means nothing is there; with an error,
// the state of the path is unknown.
FileStatus statPath(const std::string& path) {
  FileStatus status;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // A missing file (or a missing directory on the way) is an answer, not a failure.
    if (errno != ENOENT && errno != ENOTDIR) status.error = systemErrorText(errno);
    return status;
  }
  status.exists = true;
  status.isDirectory = S_ISDIR(st.st_mode);
  status.isRegular = S_ISREG(st.st_mode);
  status.mtimeNanos = nanosOf(st.st_mtim);
  status.size = static_cast<uint64_t>(st.st_size);
  return status;
}

// The type is checked on the open descriptor, not on the path, so it describes the very file that
// will be read even if the path is replaced meanwhile.
Result<std::unique_ptr<FileSource>> FileSource::open(const std::string& path) {
  using R = Result<std::unique_ptr<FileSource>>;
  // O_NONBLOCK keeps the open of a FIFO without writer from blocking; it is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return R::failure(systemErrorText(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Saved before `close`, which may change `errno`.
    int err = errno;
    ::close(fd);
    return R::failure(systemErrorText(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return R::failure(systemErrorText(EISDIR));
    return R::failure("Not a regular file");
  }
  // The flag was needed only for the open, so normal blocking mode is restored. If that fails, the
  // file is used as it is.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return R::success(
      std::unique_ptr<FileSource>(new FileSource(fd, static_cast<uint64_t>(st.st_size))));
}

FileSource::~FileSource() {
  ::close(fd_);
}

// Keeps reading until `n` bytes are there, the file ends or an error occurs. On an error, `count`
// still tells how many bytes arrived before it.
ReadResult FileSource::read(uint8_t* buffer, size_t n) {
  ReadResult result;
  // Keeps `pos_` from passing `cap_`, so the unsigned difference cannot wrap here or in
  // `remainingBound`.
  if (n > cap_ - pos_) n = static_cast<size_t>(cap_ - pos_);
  while (result.count < n) {
    ssize_t r = ::read(fd_, buffer + result.count, n - result.count);
    if (r < 0) {
      if (errno == EINTR) continue;
      result.error = systemErrorText(errno);
      return result;
    }
    if (r == 0) {
      result.end = true;
      return result;
    }
    result.count += static_cast<size_t>(r);
    pos_ += static_cast<uint64_t>(r);
  }
  // At the limit the loop cannot see the end of the file, since it asks for no more bytes, so that
  // case needs its own probe.
  return pos_ == cap_ ? checkEndAtCap(result) : result;
}

// Tries one more byte to tell a file that ends exactly at the limit from one that goes on. A byte
// that does arrive is not passed on, because the result is then an error.
ReadResult FileSource::checkEndAtCap(ReadResult result) {
  uint8_t probe;
  for (;;) {
    ssize_t r = ::read(fd_, &probe, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      result.error = systemErrorText(errno);
    } else if (r == 0) {
      result.end = true;
    } else {
      result.error = "File grew by more than " + std::to_string(kFileGrowthMargin) +
                     " bytes while it was read";
    }
    return result;
  }
}

uint64_t FileSource::skipZeros(uint64_t most) {
  most = std::min(most, cap_ - pos_);
  if (most == 0) return 0;
  const off_t here = static_cast<off_t>(pos_);
  off_t data = ::lseek(fd_, here, SEEK_DATA);
  if (data < 0) {
    // No data after here: a hole to the end of the file, as long as the file is now.
    struct stat st;
    if (errno != ENXIO || ::fstat(fd_, &st) != 0) data = here;
    else data = std::max(here, static_cast<off_t>(st.st_size));
  }
  const uint64_t skipped = std::min(static_cast<uint64_t>(data - here), most);
  // The search moved the file's offset: it goes to just past the hole, or back.
  if (::lseek(fd_, here + static_cast<off_t>(skipped), SEEK_SET) < 0) {
    ::lseek(fd_, here, SEEK_SET);
    return 0;
  }
  pos_ += skipped;
  return skipped;
}

// Based on the size at opening. A file that has grown since can be read past that size, and the
// hint then stays 0 instead of wrapping.
int64_t FileSource::remainingHint() const {
  return pos_ >= size_ ? 0 : static_cast<int64_t>(size_ - pos_);
}

// Counts up to the limit, not the size at opening, so it also covers bytes added while the file is
// read.
int64_t FileSource::remainingBound() const {
  return static_cast<int64_t>(cap_ - pos_);
}

Result<std::unique_ptr<AtomicFileWriter>> AtomicFileWriter::create(const std::string& path,
                                                                   mode_t mode) {
  using R = Result<std::unique_ptr<AtomicFileWriter>>;
  // A directory in the target's place could never be replaced: refused before anything is
  // written. (A symbolic link there is replaced by the file, as rename does.)
  struct stat st;
  // A failing `lstat` is no obstacle: usually the target just does not exist yet.
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return R::failure(systemErrorText(EISDIR));
  }
  // A fresh file of this writer's own, with `mode` (less the umask); a name that exists
  // belongs to another writer and is left alone.
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    // Built from the target's own path, so both lie in one directory and the later rename stays
    // within it.
    std::string tempPath = path + "." + randomNamePart() + kTempSuffix;
    // `O_EXCL` makes the create fail on an existing name, even a symbolic link, so another
    // writer's file is never opened or truncated.
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      return R::success(
          std::unique_ptr<AtomicFileWriter>(new AtomicFileWriter(path, tempPath, fd)));
    }
    // Only a taken name is worth another try; a missing directory or a lack of permission would
    // fail the same way again.
    if (errno != EEXIST) return R::failure(systemErrorText(errno));
  }
  return R::failure(systemErrorText(EEXIST));
}

// Also cleans up after a failed `commit`: the descriptor is then already closed, but `committed_`
// is still false.
AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(tempPath_.c_str());
}

// The first write error is kept in `failed_` and returned from then on. Part of the data may have
// reached the file, so going on would leave a gap in it.
Error AtomicFileWriter::flush() {
  if (failed_) return failed_;
  if (buffer_.empty()) return std::nullopt;
  failed_ = writeAllToFd(fd_, reinterpret_cast<const uint8_t*>(buffer_.data()), buffer_.size());
  buffer_.clear();
  return failed_;
}

// Small pieces are collected, large ones go straight to the file after a flush that keeps the
// order. With 1,000,000 bytes waiting, 100,000 more would pass the 1,048,576 limit, so the old
// ones are flushed and the new ones buffered. Success may only mean that the data is buffered; its
// write error then shows in a later call, at the latest in `commit`.
WriteResult AtomicFileWriter::write(const uint8_t* data, size_t n) {
  if (committed_ || fd_ < 0) return {0, std::string("File already closed")};
  if (failed_) return {0, failed_};
  if (buffer_.size() + n <= kWriteBuffer) {
    buffer_.append(reinterpret_cast<const char*>(data), n);
    return {n, std::nullopt};
  }
  if (Error e = flush()) return {0, e};
  if (n < kWriteBuffer) {
    buffer_.append(reinterpret_cast<const char*>(data), n);
    return {n, std::nullopt};
  }
  failed_ = writeAllToFd(fd_, data, n);
  if (failed_) return {0, failed_};
  return {n, std::nullopt};
}

// `ftruncate` does not move the write position, so later data still follows what was written
// before. A size beyond the data in the end leaves zero bytes behind it.
Error AtomicFileWriter::presize(uint64_t size) {
  if (committed_ || fd_ < 0) return std::string("File already closed");
  if (Error e = flush()) return e;
  while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return systemErrorText(errno);
  }
  return std::nullopt;
}

Result<int64_t> AtomicFileWriter::modificationTime() {
  using R = Result<int64_t>;
  if (committed_ || fd_ < 0) return R::failure("File already closed");
  if (Error e = flush()) return R::failure(*e);
  struct stat st;
  if (::fstat(fd_, &st) != 0) return R::failure(systemErrorText(errno));
  return R::success(nanosOf(st.st_mtim));
}

Error AtomicFileWriter::setModificationTime(int64_t mtimeNanos) {
  if (committed_ || fd_ < 0) return std::string("File already closed");
  // Buffered data has to go out first, since writing it later would set the time anew. For the
  // same reason this call belongs after the last `write`.
  if (Error e = flush()) return e;
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(mtimeNanos / 1'000'000'000);
  times[1].tv_nsec = static_cast<long>(mtimeNanos % 1'000'000'000);
  // Division rounds toward zero, but the nanoseconds must not be negative. For -1 the quotient is
  // 0 and the remainder -1, which becomes second -1 and 999,999,999 nanoseconds.
  if (times[1].tv_nsec < 0) {
    times[1].tv_nsec += 1'000'000'000;
    times[1].tv_sec -= 1;
  }
  if (::futimens(fd_, times) != 0) return systemErrorText(errno);
  return std::nullopt;
}

// Flushes, closes and then renames, so the target's name never points at a file with data still in
// the buffer. It works once: after a failure the writer is closed as well, and its destructor
// removes the temporary file.
Error AtomicFileWriter::commit() {
  if (committed_ || fd_ < 0) return std::string("File already closed");
  Error e = flush();
  int fd = fd_;
  // Cleared before closing, so the destructor cannot close the same number again after it was
  // given to another file.
  fd_ = -1;
  // The descriptor is closed even if the flush failed, and the flush error is the one reported. A
  // close error counts too, because some file systems report failed writes only then.
  if (::close(fd) != 0 && !e) e = systemErrorText(errno);
  if (e) return e;
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) return systemErrorText(errno);
  committed_ = true;
  return std::nullopt;
}

Result<std::vector<std::string>> listDirectory(const std::string& path) {
  using Names = Result<std::vector<std::string>>;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return Names::failure(systemErrorText(errno));
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return Names::failure(systemErrorText(errno));
      break;
    }
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return Names::success(std::move(names));
}

Result<std::string> readRegularFile(const std::string& path, uint64_t limit) {
  auto opened = FileSource::open(path);
  if (!opened.ok()) return Result<std::string>::failure(*opened.error);
  return readAll(*opened.value, limit);
}

// On each early return `created` is destroyed, which deletes the temporary file and leaves the
// target alone.
Error writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  auto created = AtomicFileWriter::create(path, mode);
  if (!created.ok()) return created.error;
  WriteResult w = created.value->write(bytes);
  if (w.error) return w.error;
  return created.value->commit();
}

}  // namespace zavrin::format
