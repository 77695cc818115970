#include "execute/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "format/file_stream.h"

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

// Removes the temporary files of `kind`'s targets in `path` that are at least
// `minAgeNanos` old.
void removeStale(const std::string& path, OutputLocks::Kind kind, int64_t minAgeNanos) {
  removeLeftoverTemporaries(path, kind, minAgeNanos);
}

// Takes the exclusive lock on `fd` if no one holds it: 1 taken, 0 held by another, -1 the
// file system offers none.
int tryLockExclusive(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? 0 : -1;
  }
}

}  // namespace

OutputLocks::OutputLocks(const ProcessSettings& settings) : notice_(settings.LockWaitNotice) {
  if (settings.OutputGoDictionary) directories_.push_back({settings.GoOutputPath, Kind::Go});
  if (settings.OutputCompiled) {
    directories_.push_back({settings.CompiledOutputPath, Kind::Compiled});
  }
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
  lockAndClean(true);
}

void OutputLocks::removeLeftovers() {
  std::lock_guard guard(mutex_);
  if (acquired_) return;
  const bool any = std::any_of(directories_.begin(), directories_.end(), [](const Directory& d) {
    return hasLeftoverTemporaries(d.path, d.kind);
  });
  if (any) acquired_ = lockAndClean(false);
}

bool OutputLocks::lockAndClean(bool wait) {
  struct Opened {
    dev_t device;
    ino_t inode;
    int fd;
    std::string path;
    std::vector<Kind> kinds;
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
      same->kinds.push_back(directory.kind);
      continue;
    }
    opened.push_back({st.st_dev, st.st_ino, fd, directory.path, {directory.kind}});
  }
  // One order for every run, whatever the paths are called, so two runs never each hold a
  // lock the other waits for.
  std::sort(opened.begin(), opened.end(), [](const Opened& a, const Opened& b) {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
  });

  bool noticed = false;
  std::vector<Directory> locked;
  for (Opened& o : opened) {
    bool held = false;
    if (wait) {
      held = lockExclusive(o.fd, o.path, noticed, notice_);
    } else {
      const int taken = tryLockExclusive(o.fd);
      if (taken == 0) {
        // Another run is at work: it removes what killed runs left when it takes the locks;
        // until then only what is safely old goes.
        for (Opened& each : opened) ::close(each.fd);
        for (const Directory& d : directories_) {
          removeStale(d.path, d.kind, format::kStaleTemporaryFileAgeNanos);
        }
        return false;
      }
      held = taken == 1;
    }
    for (Kind kind : o.kinds) (held ? locked : unlocked).push_back({o.path, kind});
  }
  for (Opened& o : opened) fds_.push_back(o.fd);
  // Under the lock no other run is writing these targets here, so every temporary file of
  // them is a killed run's; without it only those that are safely old.
  for (const Directory& d : locked) removeStale(d.path, d.kind, 0);
  for (const Directory& d : unlocked) {
    removeStale(d.path, d.kind, format::kStaleTemporaryFileAgeNanos);
  }
  return true;
}

}  // namespace zavrin::execute
