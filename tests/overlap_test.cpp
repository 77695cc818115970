// Runs of one project that overlap (two at once, one paused while it holds its temporary
// file and its locks) and text files saved while a run that read the old text is still
// writing. Pauses are deterministic: the preloaded fault library stops the binary with
// SIGSTOP just before a chosen file-changing call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e_support.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Project;
using test_support::readFile;
using test_support::RunResult;
using test_support::StartedBinary;
using test_support::writeFile;
using ::testing::HasSubstr;

constexpr int kPatienceSeconds = 60;
constexpr const char* kWaitNotice = "Another run is writing to “";

class OverlappingRuns : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    copyFixture("project");
    ASSERT_EQ(run({}).status, 0);
    good_ = outputs();
    // Texts and outputs dated in the past, up to date, so that any save made below (dated
    // later than them, earlier than now) and any output written below are ordered
    // whatever the clock's resolution.
    for (const auto& e : fs::directory_iterator(path("translations"))) setAge(e.path(), 100);
    for (const auto& [name, bytes] : good_) setAge(path(name), 50);
  }

  // Children still running when a test ends (a failed check) are killed, never left stopped.
  void TearDown() override {
    for (const StartedBinary& child : running_) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, nullptr, 0);
      close(child.out);
      close(child.err);
    }
    Project::TearDown();
  }

  // fr.json's text as the fixture has it, with another word in place of "Bonjour".
  std::function<std::string(const char*)> frWithGreeting() const {
    const std::string text = readFile(path("translations/fr.json"));
    return [text](const char* hello) {
      return std::string(text).replace(text.find("Bonjour"), 7, hello);
    };
  }

  static void setAge(const fs::path& p, int secondsAgo) {
    const timespec then{time(nullptr) - secondsAgo, 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
  }

  std::map<std::string, std::string> outputs() const {
    auto all = snapshot("compiled");
    for (auto& [name, bytes] : snapshot("const")) all[name] = bytes;
    return all;
  }

  test_support::RunOptions options(std::vector<std::string> env = {}) const {
    test_support::RunOptions o;
    o.cwd = dir_;
    o.env = std::move(env);
    o.timeoutSeconds = kPatienceSeconds;
    return o;
  }

  StartedBinary start(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    running_.push_back(test_support::startBinary(ZAVRIN_BINARY, args, options(std::move(env))));
    return running_.back();
  }

  RunResult finish(const StartedBinary& child, RunResult early = {}) {
    std::erase_if(running_, [&](const StartedBinary& c) { return c.pid == child.pid; });
    return test_support::finishBinary(child, kPatienceSeconds, std::move(early));
  }

  // Environment that stops the binary just before its file-changing call number `call`.
  // Tests that use it skip themselves in sanitized builds, where nothing can be preloaded.
  static std::vector<std::string> stopAt(int call) {
    return {std::string("LD_PRELOAD=") + ZAVRIN_KILL_LIBRARY,
            "ZAVRIN_STOP_AT=" + std::to_string(call)};
  }

  // Waits until `child` has stopped itself; false if it ended or the wait failed.
  static bool waitStopped(const StartedBinary& child) {
    int status = 0;
    if (waitpid(child.pid, &status, WUNTRACED) != child.pid) return false;
    return WIFSTOPPED(status);
  }

  static int count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
      ++n;
    return n;
  }

  // Reads `fd` until `times` lines containing `needle` came; returns everything read.
  static std::string readUntil(int fd, const std::string& needle, int times = 1) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
    while (count(got, needle) < times || got.back() != '\n') {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

  // Saves a text file, dated `secondsAgo` (later than the outputs of SetUp).
  void save(const std::string& relative, const std::string& text, int secondsAgo) {
    writeFile(path(relative), text);
    setAge(path(relative), secondsAgo);
  }

  int64_t mtimeNanos(const std::string& relative) const {
    struct stat st;
    if (stat(path(relative).c_str(), &st) != 0) return -1;
    return int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  }

  // The outputs a clean run gives for the texts as they are now.
  std::map<std::string, std::string> cleanOutputs() {
    EXPECT_EQ(run({"-i"}).status, 0);
    return outputs();
  }

  std::map<std::string, std::string> good_;
  std::vector<StartedBinary> running_;
};

// Two runs that both write the default language's outputs (two CI jobs on one checkout),
// with a reader looking at the outputs all the while: every run succeeds, and every file
// the reader sees is a whole one.
TEST_F(OverlappingRuns, PairsOfRunsNeverFailAndNeverTearAnOutput) {
  std::atomic<bool> done = false;
  std::atomic<int> torn = 0;
  std::string tornName;
  std::thread reader;
  // Stops the reader however the test ends.
  struct Joiner {
    std::atomic<bool>& done;
    std::thread& thread;
    ~Joiner() {
      done = true;
      if (thread.joinable()) thread.join();
    }
  } joiner{done, reader};
  reader = std::thread([&] {
    while (!done) {
      for (const auto& [name, bytes] : good_) {
        std::ifstream in(path(name), std::ios::binary);
        if (!in) continue;  // between two renames the name always exists; a miss is no tear
        std::string seen{std::istreambuf_iterator<char>(in), {}};
        if (seen != bytes && torn++ == 0) tornName = name;
      }
    }
  });
  const std::vector<std::string> texts = {"translations/en-US.yaml", "translations/de.yaml",
                                          "translations/fr.json"};
  int waited = 0;
  for (int pair = 0; pair < 200; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    // Every run compiles the default language and its own one, and rewrites the Go files.
    for (const auto& t : texts) fs::last_write_time(path(t), fs::file_time_type::clock::now());
    fs::remove(path("const/NamespaceHashes.json"));
    StartedBinary fr = start({"fr"});
    StartedBinary de = start({"de"});
    for (RunResult r : {finish(fr), finish(de)}) {
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      ASSERT_EQ(r.out, "Success\n");
      if (!r.err.empty()) {
        ASSERT_THAT(r.err, HasSubstr(kWaitNotice));
        ASSERT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        ++waited;
      }
    }
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0) << tornName;
  EXPECT_TRUE(leftoverTempFiles().empty());
  EXPECT_EQ(outputs(), good_);
  RecordProperty("runs that waited", waited);
}

// A run paused while it holds its temporary file and its locks: a second run waits for it,
// says so on standard error, and both then finish with whole outputs.
TEST_F(OverlappingRuns, ARunPausedWhileWritingMakesTheNextOneWait) {
#ifdef ZAVRIN_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime must be loaded first; preloading is not possible";
#endif
  // Call 1 creates the first temporary file; paused before call 2, it is written.
  StartedBinary paused = start({"-i", "fr"}, stopAt(2));
  ASSERT_TRUE(waitStopped(paused));
  ASSERT_EQ(leftoverTempFiles().size(), 1u);
  ASSERT_TRUE(fs::exists(path("const/NamespaceHashes.json")));

  StartedBinary waiting = start({"-i", "de"});
  RunResult early;
  early.err = readUntil(waiting.err, kWaitNotice);
  // The directory it names is the first of the two in the locking order.
  EXPECT_THAT(early.err,
              ::testing::AnyOf("Another run is writing to “compiled/”; waiting for it to finish\n",
                               "Another run is writing to “const/”; waiting for it to finish\n"));
  // Nothing of the waiting run's was written meanwhile.
  EXPECT_EQ(leftoverTempFiles().size(), 1u);

  kill(paused.pid, SIGCONT);
  RunResult first = finish(paused);
  RunResult second = finish(waiting, early);
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(first.out, "Success\n");
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(second.out, "Success\n");
  EXPECT_TRUE(leftoverTempFiles().empty());
  EXPECT_EQ(outputs(), good_);
}

// Runs with other settings whose output directories nest: compiled files written into the
// Go directory's namespace directory, or into a directory inside the Go directory. Neither
// run holds the other's lock, and the run that takes its own one first must not remove the
// paused run's temporary file as a killed run's.
TEST_F(OverlappingRuns, NestedOutputDirectoriesOfOtherRunsKeepTheirTemporaryFiles) {
#ifdef ZAVRIN_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime must be loaded first; preloading is not possible";
#endif
  fs::create_directories(path("const/inner"));
  struct Case {
    const char* what;
    std::vector<std::string> paused, other;
  } cases[] = {
      {"Go files paused, compiled files into the namespace directory",
       {"-i", "-c", "fr"},
       {"-i", "-d", "-o", "const/General", "fr"}},
      {"compiled files into const/inner paused, Go files into const",
       {"-i", "-d", "-o", "const/inner", "fr"},
       {"-i", "-c", "fr"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path("const/NamespaceHashes.json"));  // the Go files are written again
    // Call 1 creates the first temporary file; paused before call 2, it is written.
    StartedBinary paused = start(c.paused, stopAt(2));
    ASSERT_TRUE(waitStopped(paused));
    ASSERT_EQ(leftoverTempFiles().size(), 1u);
    RunResult other = run(c.other);
    EXPECT_EQ(other.status, 0) << other.out << other.err;
    kill(paused.pid, SIGCONT);
    RunResult first = finish(paused);
    EXPECT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_EQ(first.out, "Success\n");
    EXPECT_TRUE(leftoverTempFiles().empty());
  }
  EXPECT_EQ(readFile(path("const/General/TranslationIDs.go")),
            good_.at("const/General/TranslationIDs.go"));
  EXPECT_EQ(readFile(path("const/inner/fr.gtr.gz")), good_.at("compiled/fr.gtr.gz"));
}

// Outputs are locked only by runs that write: an up-to-date run never waits, and the lock
// leaves nothing behind in the output directories.
TEST_F(OverlappingRuns, ARunThatWritesNothingNeverWaits) {
  const std::string compiled = path("compiled").string();
  int fd = open(compiled.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  test_support::RunOptions bounded = options();
  bounded.timeoutSeconds = 20;
  RunResult upToDate = test_support::runZavrin({}, bounded);
  EXPECT_EQ(upToDate.status, 0) << upToDate.out << upToDate.err;
  EXPECT_EQ(upToDate.err, "");
  close(fd);
  EXPECT_EQ(outputs(), good_);
  EXPECT_EQ(snapshot("compiled").size() + snapshot("const").size(), good_.size());
}

// File mode: fr.json saved again while the run that read its previous text has not yet
// written its output, or has written only part of it. That run succeeds with what it read,
// and the next run compiles the new text instead of taking the output as up to date.
TEST_F(OverlappingRuns, SaveDuringARunIsCompiledByTheNextRun) {
#ifdef ZAVRIN_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime must be loaded first; preloading is not possible";
#endif
  const auto with = frWithGreeting();
  // en-US is up to date, so the first file-changing call creates fr's output and the
  // second writes its bytes (held in the writer's buffer until then).
  for (int stop : {1, 2}) {
    SCOPED_TRACE("paused before call " + std::to_string(stop));
    for (const auto& [name, bytes] : good_) setAge(path(name), 50);
    save("translations/fr.json", with("Salut"), 20);
    StartedBinary paused = start({"fr"}, stopAt(stop));
    ASSERT_TRUE(waitStopped(paused));
    save("translations/fr.json", with("Coucou"), 10);
    const int64_t savedAt = mtimeNanos("translations/fr.json");
    kill(paused.pid, SIGCONT);
    RunResult first = finish(paused);
    EXPECT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_EQ(first.out, "Success\n");
    EXPECT_LT(mtimeNanos("compiled/fr.gtr.gz"), savedAt);

    RunResult next = run({"-t", "fr"});
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    const auto afterNext = outputs();
    EXPECT_GE(mtimeNanos("compiled/fr.gtr.gz"), savedAt);  // an ordinary output again
    EXPECT_EQ(afterNext, cleanOutputs());
  }
}

// The same in watch mode: the watch's run for the save made while its previous run was
// still writing compiles that save.
TEST_F(OverlappingRuns, SaveDuringAWatchRunIsCompiledByTheWatch) {
#ifdef ZAVRIN_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime must be loaded first; preloading is not possible";
#endif
  const auto with = frWithGreeting();
  StartedBinary watch = start({"-w"}, stopAt(1));
  std::string out = readUntil(watch.out, "Initiating watch");
  ASSERT_THAT(out, HasSubstr("Initiating watch"));
  save("translations/fr.json", with("Salut"), 20);
  // The run for that save stops before it creates its output.
  ASSERT_TRUE(waitStopped(watch));
  save("translations/fr.json", with("Coucou"), 10);
  kill(watch.pid, SIGCONT);
  // One run for each save.
  const std::string done = "Processing file “fr.json”: Success";
  out = readUntil(watch.out, done, 2);
  ASSERT_EQ(count(out, done), 2) << out;
  kill(watch.pid, SIGINT);
  RunResult ended = finish(watch);
  EXPECT_EQ(ended.status, 0) << ended.out << ended.err;
  EXPECT_EQ(ended.err, "");
  const auto watched = outputs();
  EXPECT_EQ(watched, cleanOutputs());
}

}  // namespace
}  // namespace zavrin::e2e
