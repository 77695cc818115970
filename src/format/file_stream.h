// Files on disk: a reading source, a safe writer that replaces its target only after every
// byte was written and the file closed (a temporary file of its own beside the target, then
// rename), and the few file-system queries the driver needs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_stream.h"

namespace zavrin::format {

// Suffix of the temporary files written beside a target, named
// <target>.<random>.zavrin-tmp. Each writer makes a fresh one and removes only its own; those
// left by killed runs are removed by the runs that own the targets (execute/leftover_temporaries.h).
inline constexpr const char* kTempSuffix = ".zavrin-tmp";

// A temporary file whose last change is this old is taken for one left by a killed run even
// when no lock says that no writer is at work: no write of a real project pauses that long.
inline constexpr int64_t kStaleTemporaryFileAgeNanos = 3600LL * 1'000'000'000;

struct FileStatus {
  bool exists = false;
  bool isDirectory = false;
  bool isRegular = false;
  int64_t mtimeNanos = 0;  // modification time, nanoseconds since the epoch
  uint64_t size = 0;
  text::Error error;  // set when the query failed (exists is false then)
};

FileStatus statPath(const std::string& path);

// The system's clock now, in nanoseconds since the epoch, as file times are given.
int64_t nowNanos();

// A file time (stat's st_mtim, say) in nanoseconds since the epoch.
int64_t nanosOf(const timespec& t);

// Bytes a file may grow by while it is read. A file that is appended to meanwhile, or
// extended to gigabytes of holes, must not make its reader take memory or time beyond what
// its size promised when it was opened; an editor's save rewrites a translation file whole
// and is seen again by the next run, so a larger growth is refused rather than followed.
inline constexpr uint64_t kFileGrowthMargin = 64 * 1024;

// A regular file opened for reading. Opening anything else (a FIFO, a device, a directory)
// fails, since reading it to its end could block or never end. At most its size when
// opened plus kFileGrowthMargin bytes are delivered; a file that holds more by then ends
// the read with an error.
class FileSource : public model::ByteSource {
 public:
  static text::Result<std::unique_ptr<FileSource>> open(const std::string& path);
  ~FileSource() override;
  model::ReadResult read(uint8_t* buffer, size_t n) override;
  int64_t remainingHint() const override;
  int64_t remainingBound() const override;
  // The holes of a sparse file, as the file system reports them (none where it cannot).
  uint64_t skipZeros(uint64_t most) override;

 private:
  explicit FileSource(int fd, uint64_t size)
      : fd_(fd), size_(size), cap_(size + kFileGrowthMargin) {}
  // Called at the cap: the end of the file, or an error when it grew beyond the margin.
  model::ReadResult checkEndAtCap(model::ReadResult result);
  int fd_;
  uint64_t size_;  // when opened
  uint64_t cap_;   // the most bytes delivered
  uint64_t pos_ = 0;
};

// Writes `path` safely. Bytes are buffered and written to a temporary file of this writer's
// own beside the target (created exclusively, so two writers of one target never share
// one); commit() writes, closes and renames it over the target. Without commit() the
// destructor removes the temporary file and the target stays as it was. create() fails,
// before anything is created, when the target is a directory.
class AtomicFileWriter : public model::ByteSink {
 public:
  static text::Result<std::unique_ptr<AtomicFileWriter>> create(const std::string& path,
                                                                mode_t mode);
  ~AtomicFileWriter() override;
  model::WriteResult write(const uint8_t* data, size_t n) override;
  using model::ByteSink::write;
  bool canPresize() const override { return true; }
  text::Error presize(uint64_t size) override;
  // Hands what is buffered to the kernel: after it the file holds every byte written so
  // far and has its final modification time, unless setModificationTime() changes it.
  text::Error flush();
  // Writes out what is buffered and tells the file's modification time (nanoseconds since
  // the epoch): that of its last write.
  text::Result<int64_t> modificationTime();
  // Writes out what is buffered and gives the file this modification time (nanoseconds
  // since the epoch); the last step before commit(), since any later write changes it.
  text::Error setModificationTime(int64_t mtimeNanos);
  text::Error commit();
  const std::string& path() const { return path_; }
  const std::string& temporaryPath() const { return tempPath_; }

 private:
  AtomicFileWriter(std::string path, std::string tempPath, int fd)
      : path_(std::move(path)), tempPath_(std::move(tempPath)), fd_(fd) {}
  std::string path_;
  std::string tempPath_;
  int fd_;
  std::string buffer_;
  text::Error failed_;
  bool committed_ = false;
};

// The names in the directory `path` but "." and "..", sorted by byte order, or the system
// error text.
text::Result<std::vector<std::string>> listDirectory(const std::string& path);

// Reads a whole regular file; refuses other kinds of files and files above `limit` bytes.
text::Result<std::string> readRegularFile(const std::string& path, uint64_t limit);

// Writes a whole file through AtomicFileWriter.
text::Error writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode);

// The text of errno as the system gives it.
std::string systemErrorText(int err);

}  // namespace zavrin::format
