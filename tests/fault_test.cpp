// Faults around a real directory run: the process killed at each file-changing call, the
// disk filling up, outputs and inputs that are not what they should be, and corrupted
// compiled files. Every test ends with the outputs checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "support/run_binary.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::runZavrin;
using test_support::snapshot;
using test_support::TempDir;
using test_support::writeFile;
using ::testing::HasSubstr;
using Files = std::map<std::string, std::string>;

constexpr const char* kTemp = ".zavrin-tmp";

// A copy of the fault fixture with empty output directories.
class FaultRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(ZAVRIN_TEST_DATA) / "faults", dir_.path(), fs::copy_options::recursive);
    fs::create_directories(dir_ / "compiled");
    fs::create_directories(dir_ / "const");
  }

  RunResult run(std::vector<std::string> args = {}, RunOptions options = {}) {
    options.cwd = dir_.path();
    return runZavrin(args, options);
  }

  // The outputs of both output directories, keyed "compiled/..." and "const/...".
  Files outputs() {
    Files all;
    for (const char* sub : {"compiled", "const"})
      for (auto& [name, bytes] : snapshot(dir_ / sub)) all[std::string(sub) + "/" + name] = bytes;
    return all;
  }

  // Puts `files` back as the only outputs, dated an hour ago (older than any input).
  void restoreOutputs(const Files& files) {
    fs::remove_all(dir_ / "compiled");
    fs::remove_all(dir_ / "const");
    fs::create_directories(dir_ / "compiled");
    fs::create_directories(dir_ / "const");
    auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& [name, bytes] : files) {
      writeFile(dir_ / name, bytes);
      fs::last_write_time(dir_ / name, past);
    }
  }

  // Changes one text in every language so that every compiled file changes.
  void editEveryLanguage() {
    for (const auto& e : fs::directory_iterator(dir_ / "translations")) {
      std::string text = readFile(e.path());
      auto pos = text.find("{{.Name}}");
      ASSERT_NE(pos, std::string::npos) << e.path();
      text.insert(pos, "New ");
      writeFile(e.path(), text);
    }
  }

  static std::vector<std::string> tempFiles(const Files& files) {
    std::vector<std::string> temps;
    for (const auto& [name, bytes] : files)
      if (name.find(kTemp) != std::string::npos) temps.push_back(name);
    return temps;
  }

  TempDir dir_;
};

TEST_F(FaultRun, KilledAtEachFileChangingCallLeavesOnlyOldOrFinishedOutputs) {
#ifdef ZAVRIN_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime must be loaded first; preloading is not possible";
#endif
  ASSERT_EQ(run().status, 0);
  const Files old = outputs();
  editEveryLanguage();

  // The uninterrupted run from the old outputs, counting the file-changing calls.
  restoreOutputs(old);
  const std::string countFile = (dir_ / "calls.txt").string();
  RunOptions counting;
  counting.env = {std::string("LD_PRELOAD=") + ZAVRIN_KILL_LIBRARY,
                  "ZAVRIN_CALL_COUNT_FILE=" + countFile};
  ASSERT_EQ(run({}, counting).status, 0);
  const Files fresh = outputs();
  const long calls = std::stol(readFile(countFile));
  ASSERT_GT(calls, 3);
  // Texts changed, names did not: every translation file changes, the dictionary stays.
  for (const char* name : {"compiled/en-US.gtr.gz", "compiled/de.gtr.gz", "compiled/fr.gtr.gz"})
    ASSERT_NE(old.at(name), fresh.at(name)) << name << " did not change";

  for (long at = 1; at <= calls; ++at) {
    SCOPED_TRACE("killed at call " + std::to_string(at));
    restoreOutputs(old);
    RunOptions killing;
    killing.env = {std::string("LD_PRELOAD=") + ZAVRIN_KILL_LIBRARY,
                   "ZAVRIN_KILL_AT=" + std::to_string(at)};
    RunResult killed = run({}, killing);
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    for (const auto& [name, bytes] : outputs()) {
      if (name.find(kTemp) != std::string::npos) continue;
      auto before = old.find(name);
      auto after = fresh.find(name);
      bool isOld = before != old.end() && before->second == bytes;
      bool isNew = after != fresh.end() && after->second == bytes;
      EXPECT_TRUE(isOld || isNew) << name << " is partial or foreign";
    }
    RunResult next = run();
    ASSERT_EQ(next.status, 0) << next.out << next.err;
    Files recovered = outputs();
    EXPECT_EQ(tempFiles(recovered), std::vector<std::string>{});
    EXPECT_EQ(recovered, fresh);
  }
}

TEST_F(FaultRun, DiskFullNamesTheFileAndKeepsThePreviousOutputs) {
  ASSERT_EQ(run().status, 0);
  const Files old = outputs();
  editEveryLanguage();
  RunOptions full;
  full.fileSizeLimit = 64;  // every output is larger: its first write beyond fails
  RunResult r = run({"-i"}, full);
  EXPECT_EQ(r.status, 1);
  std::string said = r.out + r.err;
  bool namesAFile = false;
  for (const auto& [name, bytes] : old)
    namesAFile |= said.find(fs::path(name).filename().string()) != std::string::npos;
  EXPECT_TRUE(namesAFile) << said;
  EXPECT_EQ(outputs(), old);
}

// Output and input paths that are not what they should be: a clear error, exit status 1,
// no output touched.
TEST_F(FaultRun, PathsOfTheWrongKindAreRefusedWithoutTouchingOutputs) {
  ASSERT_EQ(run().status, 0);
  const Files old = outputs();
  writeFile(dir_ / "plainfile", "x");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"-o", "plainfile"}, "not a directory"},
      {{"-g", "plainfile"}, "not a directory"},
      {{"-p", "plainfile"}, "not a directory"},
      {{"-p", "missing"}, "could not be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out + r.err, HasSubstr(c.says));
    EXPECT_EQ(outputs(), old);
  }
}

// A language "file" that is a FIFO or a device must never block or be read without end.
TEST_F(FaultRun, NonRegularLanguageFilesEndInAnErrorNotAHang) {
  ASSERT_EQ(mkfifo((dir_ / "translations/it.yaml").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir_ / "translations/es.yaml");
  RunOptions bounded;
  bounded.timeoutSeconds = 20;
  RunResult r = run({}, bounded);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_THAT(r.out + r.err, HasSubstr("it.yaml"));
  EXPECT_THAT(r.out + r.err, HasSubstr("es.yaml"));
  // The other languages are still compiled.
  EXPECT_TRUE(fs::exists(dir_ / "compiled/fr.gtr.gz"));
}

// Damaged compiled files beside valid text files: never a crash, and -i always recovers
// the outputs of a clean run.
TEST_F(FaultRun, CorruptedCompiledFilesNeverCrashAndIgnoringTimestampsRecovers) {
  ASSERT_EQ(run().status, 0);
  const Files good = outputs();
  struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
  } damages[] = {
      {"truncated", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"emptied", [](const fs::path& p) { fs::resize_file(p, 0); }},
      {"bit flips",
       [](const fs::path& p) {
         std::string b = readFile(p);
         for (size_t i = 3; i < b.size(); i += 7) b[i] ^= 0x5A;
         writeFile(p, b);
       }},
      {"directory in its place",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       }},
      {"header claiming gigabytes",
       [](const fs::path& p) {
         writeFile(p, std::string("DTR\0\xff\xff\xff\xff\xff\xff\xff\x7f", 12));
       }},
  };
  for (const char* target : {"compiled/dictionary.gtr.gz", "compiled/variables.gtr.gz",
                             "compiled/de.gtr.gz", "compiled/en-US.gtr.gz"}) {
    for (const auto& d : damages) {
      SCOPED_TRACE(std::string(target) + ": " + d.name);
      restoreOutputs(good);
      for (const auto& e : fs::directory_iterator(dir_ / "translations"))
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(2));
      d.apply(dir_ / target);
      RunResult r = run();
      EXPECT_LT(r.status, 2) << r.out << r.err;
      if (fs::is_directory(dir_ / target)) fs::remove(dir_ / target);
      RunResult recovered = run({"-i"});
      EXPECT_EQ(recovered.status, 0) << recovered.out << recovered.err;
      EXPECT_EQ(outputs(), good);
    }
  }
}

TEST_F(FaultRun, GarbledNamespaceHashesAreRegenerated) {
  ASSERT_EQ(run().status, 0);
  const Files good = outputs();
  for (const char* garbage : {"", "{", "[1,2]", "{\"Main\": 7}", "\xff\xfe"}) {
    writeFile(dir_ / "const/NamespaceHashes.json", garbage);
    RunResult r = run({"-i"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(outputs(), good) << "after garbage " << garbage;
  }
}

}  // namespace
}  // namespace zavrin::e2e
