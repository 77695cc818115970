#include "execute/output_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "support/temp_dir.h"

namespace zavrin::execute {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OutputLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "compiled");
    fs::create_directories(dir_ / "const/Main");
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Whether another open of `name` could take its lock now (and gives it back at once).
  bool lockIsFree(const std::string& name) const {
    int fd = ::open(path(name).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  }

  zavrin::test_support::TempDir temp_{"zavrin-locks"};
  fs::path dir_ = temp_.path();
};

TEST_F(OutputLocksTest, HeldFromAcquireToTheEndAndOneDirectoryUnderTwoNamesLockedOnce) {
  std::vector<std::string> notices;
  {
    // Go files and compiled files in one directory, spelt two ways: a second lock of it
    // would wait for the first forever.
    OutputLocks locks({{path("compiled"), OutputLocks::Kind::Go},
                       {path("compiled/./"), OutputLocks::Kind::Compiled}},
                      [&](const std::string& line) { notices.push_back(line); });
    EXPECT_TRUE(lockIsFree("compiled"));  // nothing taken before the first write
    auto acquired = std::async(std::launch::async, [&] {
      locks.acquire();
      locks.acquire();  // later calls return at once
    });
    ASSERT_EQ(acquired.wait_for(20s), std::future_status::ready);
    EXPECT_FALSE(lockIsFree("compiled"));
  }
  EXPECT_TRUE(lockIsFree("compiled"));
  EXPECT_EQ(notices, std::vector<std::string>{});
  // The lock is on the directory itself: nothing was created.
  EXPECT_TRUE(fs::is_empty(dir_ / "compiled"));
}

TEST_F(OutputLocksTest, AWaitingRunSaysSoOnceAndGoesOnWhenTheOtherEnds) {
  // Another run holds both directories.
  std::vector<int> held;
  for (const char* name : {"compiled", "const"}) {
    held.push_back(::open(path(name).c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> notices;
  OutputLocks locks(
      {{path("const/"), OutputLocks::Kind::Go}, {path("compiled/"), OutputLocks::Kind::Compiled}},
      [&](const std::string& line) {
        std::lock_guard g(m);
        notices.push_back(line);
        cv.notify_all();
      });
  auto acquired = std::async(std::launch::async, [&] { locks.acquire(); });
  // Gives the locks back however the test ends, so the waiting call always returns.
  struct Release {
    std::vector<int>& fds;
    void now() {
      for (int fd : fds) ::close(fd);
      fds.clear();
    }
    ~Release() { now(); }
  } release{held};
  {
    std::unique_lock g(m);
    ASSERT_TRUE(cv.wait_for(g, 20s, [&] { return !notices.empty(); }));
  }
  EXPECT_EQ(acquired.wait_for(50ms), std::future_status::timeout);
  release.now();
  ASSERT_EQ(acquired.wait_for(20s), std::future_status::ready);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].starts_with("Another run is writing to “" + dir_.string() + "/co"))
      << notices[0];
  EXPECT_TRUE(notices[0].ends_with("/”; waiting for it to finish")) << notices[0];
  EXPECT_FALSE(lockIsFree("compiled"));
  EXPECT_FALSE(lockIsFree("const"));
}

TEST_F(OutputLocksTest, UnderTheLockEveryTemporaryFileOfAKilledRunGoes) {
  for (const char* name :
       {"compiled/fr.gtr.gz.a1b2c3d4e5f6.zavrin-tmp", "compiled/fr.gtr.gz.zavrin-tmp",
        "const/NamespaceHashes.json.x.zavrin-tmp", "const/Main/TranslationIDs.go.x.zavrin-tmp",
        "compiled/fr.gtr.gz", "const/Main/TranslationIDs.go"}) {
    std::ofstream(path(name)) << "x";
  }
  fs::create_directories(dir_ / "compiled/sub");
  std::ofstream(path("compiled/sub/y.zavrin-tmp")) << "not in an output directory";
  OutputLocks locks(
      {{path("const/"), OutputLocks::Kind::Go}, {path("compiled/"), OutputLocks::Kind::Compiled}},
      nullptr);
  locks.acquire();
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file()) left.push_back(fs::relative(e.path(), dir_).string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"compiled/fr.gtr.gz", "compiled/sub/y.zavrin-tmp",
                                            "const/Main/TranslationIDs.go"}));
}

// Runs with other settings may write output directories that lie inside this run's (a
// compiled directory in the Go directory) or around them (a Go directory whose namespace
// directory is this run's compiled one): their lock is not this run's, so a cleanup takes
// only the temporary files of what this run writes where it writes it.
TEST_F(OutputLocksTest, ACleanupLeavesTheTemporaryFilesOfOtherRunsOutputsAlone) {
  fs::create_directories(dir_ / "const/inner");
  const std::vector<std::string> ours = {"const/NamespaceHashes.json.a1b2c3d4e5f6.zavrin-tmp",
                                         "const/Main/TranslationIDs.go.a1b2c3d4e5f6.zavrin-tmp",
                                         "compiled/fr.gtr.a1b2c3d4e5f6.zavrin-tmp"};
  const std::vector<std::string> others = {
      "const/inner/dictionary.gtr.gz.a1b2c3d4e5f6.zavrin-tmp",     // compiled in const/inner
      "const/inner/NamespaceHashes.json.a1b2c3d4e5f6.zavrin-tmp",  // Go files in const/inner
      "const/Main/de.gtr.gz.a1b2c3d4e5f6.zavrin-tmp",              // compiled in const/Main
      "compiled/TranslationIDs.go.a1b2c3d4e5f6.zavrin-tmp",        // a namespace "compiled"
      "compiled/NamespaceHashes.json.a1b2c3d4e5f6.zavrin-tmp"};    // Go files in compiled/
  for (const auto& name : ours) std::ofstream(path(name)) << "x";
  for (const auto& name : others) std::ofstream(path(name)) << "x";
  OutputLocks locks(
      {{path("const/"), OutputLocks::Kind::Go}, {path("compiled/"), OutputLocks::Kind::Compiled}},
      nullptr);
  locks.acquire();
  for (const auto& name : ours) EXPECT_FALSE(fs::exists(path(name))) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(path(name))) << name;
}

// The names a cleanup takes as the run's own temporary files, and those it leaves.
TEST(LeftoverTemporaries, OnlyNamesOfTheRunsOwnOutputsAreTaken) {
  const struct {
    const char* name;
    OutputKind kind;
    bool below, taken;
  } cases[] = {
      {"fr.gtr.gz.a1b2c3d4e5f6.zavrin-tmp", OutputKind::Compiled, false, true},
      {"zh-TW.gtr.a1b2c3d4e5f6.zavrin-tmp", OutputKind::Compiled, false, true},
      {"dictionary.gtr.x.zavrin-tmp", OutputKind::Compiled, false, true},
      {"variables.gtr.gz.zavrin-tmp", OutputKind::Compiled, false, true},  // no random part
      {"NamespaceHashes.json.a1b2.zavrin-tmp", OutputKind::Go, false, true},
      {"TranslationIDs.go.a1b2.zavrin-tmp", OutputKind::Go, true, true},
      // Not an output of the run there, or not a writer's random part.
      {"notes.gtr.a1b2c3d4e5f6.zavrin-tmp", OutputKind::Compiled, false, false},
      {"fr.yaml.a1b2c3d4e5f6.zavrin-tmp", OutputKind::Compiled, false, false},
      {"fr.gtr.A1B2!.zavrin-tmp", OutputKind::Compiled, false, false},
      {"fr.gtr.a1b2c3d4e5f6.zavrin-tmp", OutputKind::Compiled, true, false},
      {"TranslationIDs.go.a1b2.zavrin-tmp", OutputKind::Go, false, false},
      {"NamespaceHashes.json.a1b2.zavrin-tmp", OutputKind::Go, true, false},
      {"TranslationIDs.go.a1b2.zavrin-tmp", OutputKind::Compiled, false, false},
      {"fr.gtr.a1b2c3d4e5f6", OutputKind::Compiled, false, false},
      {".zavrin-tmp", OutputKind::Compiled, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isLeftoverTemporaryName(c.name, c.kind, c.below), c.taken) << c.name;
  }
}

// A run that may write nothing looks once; it takes the locks only when there is something
// to remove, and then removes it and keeps them for the run.
TEST_F(OutputLocksTest, LeftoversAreRemovedOnlyWhenThereAreSomeAndThenUnderTheLocks) {
  const std::vector<std::string> unrelated = {
      "compiled/notes.txt", "compiled/notes.gtr.a1b2c3d4e5f6.zavrin-tmp",
      "compiled/fr.yaml.a1b2c3d4e5f6.zavrin-tmp", "const/Main/other.go.a1b2.zavrin-tmp",
      "const/Main/TranslationIDs.go"};
  for (const auto& name : unrelated) std::ofstream(path(name)) << "x";
  fs::create_directories(dir_ / "elsewhere");
  std::ofstream(path("elsewhere/TranslationIDs.go.a1b2.zavrin-tmp")) << "through a link";
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "const/Linked");
  const std::vector<OutputLocks::Directory> directories = {
      {path("const/"), OutputLocks::Kind::Go}, {path("compiled"), OutputLocks::Kind::Compiled}};
  {
    OutputLocks locks(directories, nullptr);
    locks.removeLeftovers();
    EXPECT_TRUE(lockIsFree("compiled"));
    EXPECT_TRUE(lockIsFree("const"));
  }
  const std::vector<std::string> leftovers = {"compiled/fr.gtr.gz.a1b2c3d4e5f6.zavrin-tmp",
                                              "const/Main/TranslationIDs.go.a1b2.zavrin-tmp"};
  for (const auto& name : leftovers) std::ofstream(path(name)) << "x";
  {
    OutputLocks locks(directories, nullptr);
    locks.removeLeftovers();
    EXPECT_FALSE(lockIsFree("compiled"));
    EXPECT_FALSE(lockIsFree("const"));
    locks.acquire();  // held already: returns at once
  }
  EXPECT_TRUE(lockIsFree("compiled"));
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(path(name))) << name;
  for (const auto& name : unrelated) EXPECT_TRUE(fs::exists(path(name))) << name;
  EXPECT_TRUE(fs::exists(path("elsewhere/TranslationIDs.go.a1b2.zavrin-tmp")));
}

// While another run holds a lock, the temporary file it may be writing stays: only an old
// one goes, and the run waits for nothing.
TEST_F(OutputLocksTest, LeftoversOfADirectoryAnotherRunHoldsGoOnlyWhenOld) {
  const int held = ::open(path("compiled").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::string fresh = "compiled/fr.gtr.a1b2c3d4e5f6.zavrin-tmp";
  const std::string old = "compiled/de.gtr.b1b2c3d4e5f6.zavrin-tmp";
  const std::string freshGo = "const/Main/TranslationIDs.go.c1b2.zavrin-tmp";
  for (const auto& name : {fresh, old, freshGo}) std::ofstream(path(name)) << "x";
  fs::last_write_time(path(old), fs::file_time_type::clock::now() - 2h);
  OutputLocks locks(
      {{path("const/"), OutputLocks::Kind::Go}, {path("compiled/"), OutputLocks::Kind::Compiled}},
      nullptr);
  auto done = std::async(std::launch::async, [&] { locks.removeLeftovers(); });
  const bool returned = done.wait_for(20s) == std::future_status::ready;
  ::close(held);
  ASSERT_TRUE(returned);
  EXPECT_TRUE(fs::exists(path(fresh)));
  EXPECT_TRUE(fs::exists(path(freshGo)));
  EXPECT_FALSE(fs::exists(path(old)));
  EXPECT_TRUE(lockIsFree("const"));  // given back with the other
}

}  // namespace
}  // namespace zavrin::execute
