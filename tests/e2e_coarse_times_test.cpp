// On a file system whose times have whole seconds (ext4 with 128-byte inodes here, as FAT
// and some network file systems have), a text saved in the same second as the run that
// compiled it is still compiled by the next run: the run's outputs are dated a moment
// before their writing, so the save is newer. Needs root and a loop device; skipped
// where the image cannot be made or mounted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "support/e2e_support.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::runBinary;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::runZavrin;
using test_support::TempDir;
using test_support::writeFile;

std::string language(const std::string& identifier, const std::string& hello) {
  return "Settings:\n  LanguageIdentifier: " + identifier + "\n  LanguageName: " + identifier +
         "\n  MissingPluralRule: \"^\"\nMain:\n  Hello: " + hello + "\n";
}

RunResult shell(const std::string& command) {
  return runBinary("/bin/sh", {"-c", command + " 2>&1"}, RunOptions{});
}

class CoarseTimes : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string image = (temp_.path() / "coarse.img").string();
    fs::create_directories(mount_);
    RunResult made = shell("truncate -s 16M '" + image + "' && mkfs.ext4 -q -I 128 '" + image +
                           "' && mount -o loop '" + image + "' '" + mount_.string() + "'");
    if (made.status != 0) GTEST_SKIP() << "no file system with whole seconds: " << made.out;
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) shell("umount '" + mount_.string() + "'");
  }

  TempDir temp_{"zavrin-coarse"};
  fs::path mount_ = temp_.path() / "mnt";
  bool mounted_ = false;
};

TEST_F(CoarseTimes, ASaveInTheSecondOfTheRunIsCompiledByTheNextRun) {
  const fs::path project = mount_ / "project";
  for (const char* dir : {"translations", "compiled", "const"}) fs::create_directories(project / dir);
  writeFile(project / "settings-zavrin.json", "{}");
  writeFile(project / "translations/en-US.yaml", language("en-US", "Hello"));
  RunOptions inProject;
  inProject.cwd = project;
  // A save in the run's own second is what is tested; a machine slow enough to let the
  // second pass tries again.
  bool sameSecond = false;
  for (int attempt = 0; attempt < 5 && !sameSecond; ++attempt) {
    SCOPED_TRACE(attempt);
    writeFile(project / "translations/fr.yaml", language("fr", "Bonjour " + std::to_string(attempt)));
    // Start just after a second begins, so that the run and the save fit into it.
    const time_t start = time(nullptr);
    while (time(nullptr) == start) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const time_t second = time(nullptr);
    RunResult first = runZavrin({"-t=false"}, inProject);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    writeFile(project / "translations/fr.yaml", language("fr", "Salut " + std::to_string(attempt)));
    struct stat saved;
    ASSERT_EQ(stat((project / "translations/fr.yaml").c_str(), &saved), 0);
    sameSecond = saved.st_mtim.tv_sec == second;

    RunResult next = runZavrin({"-t=false", "-v"}, inProject);
    ASSERT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_NE(next.out.find("fr: Language_SuccessfullyLoaded, Load_YAML"), std::string::npos)
        << next.out;
  }
  if (!sameSecond) GTEST_SKIP() << "no run fitted into one second";
}

}  // namespace
}  // namespace zavrin::e2e
