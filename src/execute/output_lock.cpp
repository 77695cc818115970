#include "execute/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "translate/file_stream.h"

namespace zavrin::execute {

namespace {

// Takes the exclusive lock on `fd`; false when the file system offers none.
bool lockExclusive(int fd, const std::string& path, bool& noticed, const LockWaitNoticeFn& notice) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    break;
  }
  if (!noticed && notice) {
    notice("Another run is writing to “" + path + "”; waiting for it to finish");
    noticed = true;
  }
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

OutputLocks::OutputLocks(const ProcessSettings& settings) : notice_(settings.LockWaitNotice) {
  if (settings.OutputGoDictionary) directories_.push_back({settings.GoOutputPath, true});
  if (settings.OutputCompiled) directories_.push_back({settings.CompiledOutputPath, false});
}

OutputLocks::OutputLocks(std::vector<Directory> directories, LockWaitNoticeFn notice)
    : directories_(std::move(directories)), notice_(std::move(notice)) {}

OutputLocks::~OutputLocks() {
  for (int fd : fds_) ::close(fd);
}

void OutputLocks::acquire() {
  std::lock_guard guard(mutex_);
  if (acquired_) return;
  acquired_ = true;

  struct Opened {
    dev_t device;
    ino_t inode;
    int fd;
    Directory directory;
  };
  std::vector<Opened> opened;
  std::vector<Directory> unlocked;
  for (const Directory& directory : directories_) {
    int fd = ::open(directory.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      if (fd >= 0) ::close(fd);
      unlocked.push_back(directory);
      continue;
    }
    // One directory named twice (the same path for both outputs, or two spellings of it)
    // is locked once: a second lock of it would wait for the first forever.
    auto same = std::find_if(opened.begin(), opened.end(), [&](const Opened& o) {
      return o.device == st.st_dev && o.inode == st.st_ino;
    });
    if (same != opened.end()) {
      ::close(fd);
      same->directory.withSubdirectories |= directory.withSubdirectories;
      continue;
    }
    opened.push_back({st.st_dev, st.st_ino, fd, directory});
  }
  // One order for every run, whatever the paths are called, so two runs never each hold a
  // lock the other waits for.
  std::sort(opened.begin(), opened.end(), [](const Opened& a, const Opened& b) {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
  });

  bool noticed = false;
  std::vector<Directory> locked;
  for (Opened& o : opened) {
    fds_.push_back(o.fd);
    if (lockExclusive(o.fd, o.directory.path, noticed, notice_)) {
      locked.push_back(o.directory);
    } else {
      unlocked.push_back(o.directory);
    }
  }
  // Under the lock no other run is writing here, so every temporary file is a killed
  // run's; without it only those that are safely old.
  for (const Directory& d : locked) {
    translate::removeStaleTemporaryFiles(d.path, d.withSubdirectories, 0);
  }
  for (const Directory& d : unlocked) {
    translate::removeStaleTemporaryFiles(d.path, d.withSubdirectories,
                                         translate::kStaleTemporaryFileAgeNanos);
  }
}

}  // namespace zavrin::execute
