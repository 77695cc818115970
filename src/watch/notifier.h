// The file-change notifier the watcher waits on: change events of one directory, the
// notifier's own error reports, and the interrupt and termination signals, all from one
// blocking next(). The real one uses Linux inotify; tests feed their own implementation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "text/error.h"
#include "watch/change_event.h"

namespace zavrin::watch {

// One thing the watcher has to handle.
struct Notice {
  enum Kind {
    Change,          // `change` holds the event
    Failure,         // `failure` holds the notifier's error text; watching goes on
    Overflow,        // changes were lost (`failure` says so); the whole directory is stale
    DirectoryGone,   // the watched directory was moved, removed or replaced (`failure`
                     // names it); no more change events will come
    Signal,          // an interrupt or termination signal arrived
    ChangesClosed,   // no more change events will come
    FailuresClosed,  // no more error reports will come
  };
  Kind kind = Change;
  ChangeEvent change;
  std::string failure;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Watches `directory` (not recursively). Event names are `directory` joined with the
  // file name by one "/". The directory is the one the path leads to when it is added; once
  // the path leads elsewhere or nowhere, next() reports DirectoryGone.
  virtual text::Error add(const std::string& directory) = 0;
  // Blocks until the next notice.
  virtual Notice next() = 0;
  // Stops watching and releases everything; further calls are harmless.
  virtual void close() = 0;
};

// An inotify notifier that also turns SIGINT and SIGTERM into Signal notices while it is
// open (one such notifier at a time in a process). Fails with the system's error.
text::Result<std::unique_ptr<Notifier>> newInotifyNotifier();

// Makes the open inotify notifier report a Signal notice, as SIGINT does, so that its watch
// ends as after an interrupt. Callable from any thread; does nothing when none is open.
void interruptInotifyNotifier();

// The change kinds of one inotify event mask: a file moved into the directory counts as
// created, one moved out as renamed.
ChangeKinds kindsFromInotifyMask(uint32_t mask);

}  // namespace zavrin::watch
