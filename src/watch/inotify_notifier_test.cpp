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

#include "watch/notifier.h"

namespace zavrin::watch {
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
  fs::path dir;
  std::unique_ptr<Notifier> notifier;

  void SetUp() override {
    char tmpl[] = "/tmp/zavrin-watch-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    auto r = newInotifyNotifier();
    ASSERT_TRUE(r.ok()) << *r.error;
    notifier = std::move(r.value);
  }
  void TearDown() override {
    if (notifier) notifier->Close();
    fs::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
  }
  // Reads notices until one matches; false when something else ends the wait.
  bool nextMatching(const std::function<bool(const Notice&)>& match) {
    for (;;) {
      Notice n = notifier->Next();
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
  ASSERT_FALSE(notifier->Add(dir.string()));
  Watchdog watchdog;

  write("fr.yaml", "a: 2\n");  // saved in place
  EXPECT_TRUE(nextMatching(change("fr.yaml", ChangeWrite)));

  write("fr.yaml.tmp", "a: 3\n");  // saved through a temporary file
  fs::rename(dir / "fr.yaml.tmp", dir / "fr.yaml");
  EXPECT_TRUE(nextMatching(change("fr.yaml.tmp", ChangeRename)));
  EXPECT_TRUE(nextMatching(change("fr.yaml", ChangeCreate)));

  chmod((dir / "fr.yaml").c_str(), 0600);
  EXPECT_TRUE(nextMatching(change("fr.yaml", ChangeChmod)));
  fs::remove(dir / "fr.yaml");
  EXPECT_TRUE(nextMatching(change("fr.yaml", ChangeRemove)));

  // The interrupt signal arrives as a notice instead of ending the process.
  raise(SIGINT);
  EXPECT_TRUE(nextMatching([](const Notice& n) { return n.kind == Notice::Signal; }));
}

TEST_F(InotifyFixture, RemovingTheWatchedDirectoryClosesTheChanges) {
  ASSERT_FALSE(notifier->Add(dir.string() + "/"));
  Watchdog watchdog;
  write("de.json", "{}");
  EXPECT_TRUE(nextMatching(change("de.json", ChangeCreate)));  // one "/" between the parts
  fs::remove_all(dir);
  EXPECT_TRUE(nextMatching([](const Notice& n) { return n.kind == Notice::ChangesClosed; }));
}

TEST_F(InotifyFixture, WatchingAMissingDirectoryOrAFileFails) {
  Error e = notifier->Add((dir / "missing").string());
  ASSERT_TRUE(e.has_value());
  EXPECT_NE(e->find("No such file or directory"), std::string::npos) << *e;
  write("plain", "");
  EXPECT_TRUE(notifier->Add((dir / "plain").string()).has_value());
  // Only one notifier owns the signals at a time.
  EXPECT_FALSE(newInotifyNotifier().ok());
  notifier->Close();
  notifier->Close();
  EXPECT_TRUE(newInotifyNotifier().ok());
}

}  // namespace
}  // namespace zavrin::watch
