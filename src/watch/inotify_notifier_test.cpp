#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "watch/notifier.h"

namespace zavrin::watch {

using text::Error;
namespace {

namespace fs = std::filesystem;

// Sends SIGTERM to the process if the test is still waiting after a generous time, which
// the open notifier turns into a Signal notice, so a missing event fails instead of hanging.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!cv_.wait_for(lock, std::chrono::seconds(20), [&] { return done_; })) {
            kill(getpid(), SIGTERM);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

struct InotifyFixture : ::testing::Test {
  zavrin::test_support::TempDir temp{"zavrin-watch"};
  fs::path dir = temp.path();
  std::unique_ptr<Notifier> notifier;

  void SetUp() override {
    auto r = newInotifyNotifier();
    ASSERT_TRUE(r.ok()) << *r.error;
    notifier = std::move(r.value);
  }
  void TearDown() override {
    if (notifier) notifier->close();
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
  }
  // Reads notices until one matches; false when something else ends the wait.
  bool nextMatching(const std::function<bool(const Notice&)>& match) {
    for (;;) {
      Notice n = notifier->next();
      if (match(n)) return true;
      if (n.kind != Notice::Change) return false;
    }
  }
  std::function<bool(const Notice&)> change(const std::string& name, ChangeKinds kind) {
    std::string full = (dir / name).string();
    return [full, kind](const Notice& n) {
      return n.kind == Notice::Change && n.change.Name == full && (n.change.Kinds & kind);
    };
  }
};

TEST_F(InotifyFixture, EditorSavesAndRemovalsArriveAsTheirKinds) {
  write("fr.yaml", "a: 1\n");
  ASSERT_FALSE(notifier->add(dir.string()));
  Watchdog watchdog;

  write("fr.yaml", "a: 2\n");  // saved in place
  EXPECT_TRUE(nextMatching(change("fr.yaml", kChangeWrite)));

  write("fr.yaml.tmp", "a: 3\n");  // saved through a temporary file
  fs::rename(dir / "fr.yaml.tmp", dir / "fr.yaml");
  EXPECT_TRUE(nextMatching(change("fr.yaml.tmp", kChangeRename)));
  EXPECT_TRUE(nextMatching(change("fr.yaml", kChangeCreate)));

  chmod((dir / "fr.yaml").c_str(), 0600);
  EXPECT_TRUE(nextMatching(change("fr.yaml", kChangeChmod)));
  fs::remove(dir / "fr.yaml");
  EXPECT_TRUE(nextMatching(change("fr.yaml", kChangeRemove)));

  // The interrupt signal arrives as a notice instead of ending the process.
  raise(SIGINT);
  EXPECT_TRUE(nextMatching([](const Notice& n) { return n.kind == Notice::Signal; }));
}

// Each way the watched path stops leading to the watched directory ends the changes with a
// notice naming the directory: removal, a move (of it or of a directory above it), a new
// directory put in its place, a symlink on the path re-pointed or removed.
TEST_F(InotifyFixture, DirectoryMovedRemovedOrReplacedIsGone) {
  struct Case {
    const char* name;
    bool throughSymlink;  // "in" is a symlink to "v1" instead of the directory itself
    std::function<void(const fs::path&)> act;
    const char* oldDir;  // where the watched directory is afterwards, to save a file in
  };
  auto repoint = [](const fs::path& d) {
    fs::create_directory(d / "top/v2");
    fs::create_directory_symlink("v2", d / "top/next");
    fs::rename(d / "top/next", d / "top/in");
  };
  const std::vector<Case> cases = {
      {"removed", false, [](const fs::path& d) { fs::remove_all(d / "top"); }, nullptr},
      {"moved away", false, [](const fs::path& d) { fs::rename(d / "top/in", d / "top/old"); },
       "top/old"},
      {"parent moved", false, [](const fs::path& d) { fs::rename(d / "top", d / "elsewhere"); },
       nullptr},
      {"replaced", false,
       [](const fs::path& d) {
         fs::create_directory(d / "top/new");
         fs::rename(d / "top/in", d / "top/old");
         fs::rename(d / "top/new", d / "top/in");
       },
       "top/old"},
      {"symlink re-pointed", true, repoint, nullptr},
      {"symlink re-pointed, then a save in the old directory", true, repoint, "top/v1"},
      {"symlink removed", true, [](const fs::path& d) { fs::remove(d / "top/in"); }, nullptr},
  };
  Watchdog watchdog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "top");
    fs::remove_all(dir / "elsewhere");
    if (c.throughSymlink) {
      fs::create_directories(dir / "top/v1");
      fs::create_directory_symlink("v1", dir / "top/in");
    } else {
      fs::create_directories(dir / "top/in");
    }
    notifier->close();
    auto r = newInotifyNotifier();
    ASSERT_TRUE(r.ok()) << *r.error;
    notifier = std::move(r.value);
    const std::string watched = (dir / "top/in").string();
    ASSERT_FALSE(notifier->add(watched));

    c.act(dir);
    if (c.oldDir) std::ofstream(dir / c.oldDir / "fr.yaml") << "a: 1\n";
    // Nothing seen in the old directory is passed on, and nothing comes after the notice.
    Notice n = notifier->next();
    ASSERT_EQ(n.kind, Notice::DirectoryGone) << n.change.Name << n.failure;
    EXPECT_EQ(n.failure, "Watched directory “" + watched + "/” was moved, removed or replaced");
    EXPECT_EQ(notifier->next().kind, Notice::ChangesClosed);
  }
}

TEST_F(InotifyFixture, QueueOverflowIsReportedAsLostChanges) {
  // More changes than the kernel queues for one reader; alternating between two files
  // keeps them from being merged.
  std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  if (!(limitFile >> limit) || limit <= 0 || limit > (1L << 22)) {
    GTEST_SKIP() << "inotify queue limit unknown or too large to fill";
  }
  ASSERT_FALSE(notifier->add(dir.string()));
  Watchdog watchdog;
  {
    std::ofstream a(dir / "a.yaml"), b(dir / "b.yaml");
    for (long k = 0; k <= limit; ++k) {
      a << 'x' << std::flush;
      b << 'x' << std::flush;
    }
  }
  Notice n;
  do {
    n = notifier->next();
  } while (n.kind == Notice::Change);
  EXPECT_EQ(n.kind, Notice::Overflow);
  EXPECT_EQ(n.failure, "Too many changes at once; some were lost");
  // Watching goes on after it.
  write("fr.yaml", "a: 1\n");
  EXPECT_TRUE(nextMatching(change("fr.yaml", kChangeCreate)));
}

TEST_F(InotifyFixture, WatchingAMissingDirectoryOrAFileFails) {
  Error e = notifier->add((dir / "missing").string());
  ASSERT_TRUE(e.has_value());
  EXPECT_NE(e->find("No such file or directory"), std::string::npos) << *e;
  write("plain", "");
  EXPECT_TRUE(notifier->add((dir / "plain").string()).has_value());
  // Only one notifier owns the signals at a time.
  EXPECT_FALSE(newInotifyNotifier().ok());
  notifier->close();
  notifier->close();
  EXPECT_TRUE(newInotifyNotifier().ok());
}

}  // namespace
}  // namespace zavrin::watch
