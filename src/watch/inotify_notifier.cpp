// Part of notifier.h: the Linux inotify notifier (newInotifyNotifier), the mapping of inotify
// masks to change kinds, and the wake-up that interrupts a waiting notifier.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>

#include "watch/notifier.h"

namespace zavrin::watch {

using text::Error;
using text::Result;
namespace {

// Write end of the signal pipe of the open notifier, -1 when none is open.
std::atomic<int> gSignalPipeWrite{-1};

void onSignal(int) {
  int saved = errno;
  int fd = gSignalPipeWrite.load();
  if (fd >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void interruptInotifyNotifier() {
  onSignal(SIGINT);
}

namespace {

std::string systemError(int err) {
  return std::strerror(err);
}

constexpr uint32_t kWatchMask = IN_CREATE | IN_MODIFY | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Room for at least one event with the longest file name.
constexpr size_t kReadBufferBytes = 64 * 1024;

// How often, while no event arrives, the watched path is checked to still lead to the
// watched directory: a symlink on the path re-pointed elsewhere gives no event at all. One
// stat() per interval (and one per batch of events read).
constexpr int kPathCheckIntervalMs = 1000;

constexpr const char* kOverflowText = "Too many changes at once; some were lost";

class InotifyNotifier final : public Notifier {
 public:
  InotifyNotifier(int inotifyFd, int pipeRead, int pipeWrite)
      : fd_(inotifyFd), pipeRead_(pipeRead), pipeWrite_(pipeWrite) {
    gSignalPipeWrite.store(pipeWrite_);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
  }
  ~InotifyNotifier() override { close(); }

  Error add(const std::string& directory) override {
    if (fd_ < 0) return std::string("Notifier is closed");
    int wd = inotify_add_watch(fd_, directory.c_str(), kWatchMask);
    if (wd < 0) return "Could not watch “" + directory + "”: " + systemError(errno);
    // The directory watched is the one the path leads to now; remember which it is.
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0) {
      int err = errno;
      inotify_rm_watch(fd_, wd);
      return "Could not watch “" + directory + "”: " + systemError(err);
    }
    wd_ = wd;
    path_ = directory;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    gone_ = false;
    prefix_ = directory;
    if (prefix_.empty() || prefix_.back() != '/') prefix_ += "/";
    return std::nullopt;
  }

  Notice next() override {
    for (;;) {
      if (!pending_.empty()) {
        Notice n = std::move(pending_.front());
        pending_.pop_front();
        return n;
      }
      if (fd_ < 0 || gone_) return Notice{Notice::ChangesClosed, {}, {}};
      pollfd fds[2] = {{pipeRead_, POLLIN, 0}, {fd_, POLLIN, 0}};
      int r = poll(fds, 2, wd_ >= 0 ? kPathCheckIntervalMs : -1);
      if (r < 0) {
        if (errno == EINTR) continue;
        return Notice{Notice::Failure, {}, systemError(errno)};
      }
      if (r == 0) {
        checkPath();
        continue;
      }
      if (fds[0].revents & POLLIN) {
        char drain[16];
        [[maybe_unused]] ssize_t n = read(pipeRead_, drain, sizeof drain);
        return Notice{Notice::Signal, {}, {}};
      }
      if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
        return Notice{Notice::ChangesClosed, {}, {}};
      }
      if (fds[1].revents & POLLIN) {
        readEvents();
        // Changes seen in a directory the path no longer leads to must not be processed
        // against the files the path leads to now.
        checkPath();
      }
    }
  }

  void close() override {
    if (fd_ < 0) return;
    gSignalPipeWrite.store(-1);
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
    ::close(fd_);
    ::close(pipeRead_);
    ::close(pipeWrite_);
    fd_ = pipeRead_ = pipeWrite_ = -1;
  }

 private:
  void readEvents() {
    alignas(inotify_event) char buf[kReadBufferBytes];
    ssize_t len = read(fd_, buf, sizeof buf);
    if (len < 0) {
      if (errno != EINTR && errno != EAGAIN) {
        pending_.push_back(Notice{Notice::Failure, {}, systemError(errno)});
      }
      return;
    }
    for (ssize_t off = 0; off + static_cast<ssize_t>(sizeof(inotify_event)) <= len;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
      off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->mask & IN_Q_OVERFLOW) {
        pending_.push_back(Notice{Notice::Overflow, {}, kOverflowText});
        continue;
      }
      if (wd_ < 0 || ev->wd != wd_) continue;
      // The directory itself was removed or moved away, or its watch ended (removal,
      // unmount).
      if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        markGone();
        return;
      }
      // Subdirectories are not files to process.
      if (ev->mask & IN_ISDIR) continue;
      ChangeKinds kinds = kindsFromInotifyMask(ev->mask);
      if (kinds == 0 || ev->len == 0) continue;
      pending_.push_back(Notice{Notice::Change, {prefix_ + ev->name, kinds}, {}});
    }
  }

  // Ends the watch of a directory that was moved, removed or replaced: what is pending is
  // dropped (it concerns the old directory) and only the DirectoryGone notice is left.
  void markGone() {
    if (gone_) return;
    gone_ = true;
    pending_.clear();
    pending_.push_back(
        Notice{Notice::DirectoryGone,
               {},
               "Watched directory “" + prefix_ + "” was moved, removed or replaced"});
    inotify_rm_watch(fd_, wd_);
    wd_ = -1;
  }

  // The path must still lead to the directory watched. Errors other than a missing path
  // (a denied search, say) tell nothing about that; the next check looks again.
  void checkPath() {
    if (wd_ < 0 || gone_) return;
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) markGone();
      return;
    }
    if (st.st_dev != device_ || st.st_ino != inode_) markGone();
  }

  int fd_;
  int pipeRead_;
  int pipeWrite_;
  int wd_ = -1;
  bool gone_ = false;
  std::string path_;  // as given to add()
  dev_t device_ = 0;  // identity of the directory watched
  ino_t inode_ = 0;
  std::string prefix_;
  std::deque<Notice> pending_;
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace

ChangeKinds kindsFromInotifyMask(uint32_t mask) {
  ChangeKinds kinds = 0;
  if (mask & (IN_CREATE | IN_MOVED_TO)) kinds |= kChangeCreate;
  if (mask & IN_DELETE) kinds |= kChangeRemove;
  if (mask & IN_MODIFY) kinds |= kChangeWrite;
  if (mask & IN_MOVED_FROM) kinds |= kChangeRename;
  if (mask & IN_ATTRIB) kinds |= kChangeChmod;
  return kinds;
}

Result<std::unique_ptr<Notifier>> newInotifyNotifier() {
  using R = Result<std::unique_ptr<Notifier>>;
  if (gSignalPipeWrite.load() >= 0) return R::failure("A notifier is already open");
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) return R::failure(systemError(errno));
  int p[2];
  if (pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) {
    int err = errno;
    close(fd);
    return R::failure(systemError(err));
  }
  return R::success(std::make_unique<InotifyNotifier>(fd, p[0], p[1]));
}

}  // namespace zavrin::watch
