// Runs that write the same output directories go one at a time. A run keeps one
// OutputLocks from its start to its end; its first write calls acquire(), which takes an
// advisory lock (flock) on every output directory the run may write, all at once and in
// one fixed order, and holds them until the run ends. A run that writes nothing never
// calls it and so never waits. The lock is on the directory itself: no file is left behind.
// Temporary files that killed runs left are removed under the locks, or without them only
// once they are old (removeLeftovers, at the start of every run).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "execute/leftover_temporaries.h"
#include "execute/settings.h"

namespace zavrin::execute {

class OutputLocks {
 public:
  // What a run writes in an output directory, and so whose temporary files that
  // directory's cleanup may take.
  using Kind = OutputKind;
  struct Directory {
    std::string path;
    Kind kind;
  };

  // The output directories that `settings` (checked) has a run write: the Go output path,
  // whose namespace directories lie below it, and the compiled output path, each when on.
  explicit OutputLocks(const ProcessSettings& settings);
  OutputLocks(std::vector<Directory> directories, LockWaitNoticeFn notice);
  ~OutputLocks();
  OutputLocks(const OutputLocks&) = delete;
  OutputLocks& operator=(const OutputLocks&) = delete;

  // Takes the locks, once; later calls return at once. Safe to call from the run's tasks
  // at the same time: they all wait for the first. A run that has to wait for another one
  // says so once through the notice. Then removes the temporary files that killed runs left
  // in the directories: all of them where the lock is held, only old ones where it could
  // not be taken (a file system without locks, a directory that cannot be opened), in
  // which case the run goes on unlocked. Only the temporary files of what the run writes
  // there are taken (Kind).
  void acquire();

  // For the start of a run, which may write nothing: when an output directory holds a
  // temporary file of the run's outputs (found by listing them, without the locks), takes
  // the locks unless another run holds one, and then removes every such file as acquire()
  // does, keeping the locks for the run. When another run holds one it waits for nothing:
  // only the old files go, and the locks are left to the run's first write. Without such
  // files it does nothing more.
  void removeLeftovers();

 private:
  // Opens and locks the directories, waiting for other runs when `wait`, and removes the
  // temporary files. Without `wait`, a lock that another run holds gives every lock back
  // and removes only old files; returns false then.
  bool lockAndClean(bool wait);

  std::mutex mutex_;
  bool acquired_ = false;
  std::vector<Directory> directories_;
  LockWaitNoticeFn notice_;
  std::vector<int> fds_;
};

}  // namespace zavrin::execute
