// Runs the built binary in watch mode on a temporary directory and edits files the way
// editors do, checking the printed events and the exit status. Every wait has a generous
// deadline; nothing depends on how fast the machine is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(60);

std::string language(const std::string& ident, const std::string& hello) {
  return "Settings:\n  LanguageIdentifier: " + ident + "\n  LanguageName: " + ident +
         "\n  MissingPluralRule: missing\nMain:\n  Hello: " + hello + "\n";
}

class WatchBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "compiled");
    fs::create_directories(dir_ / "const");
    // The default settings: en-US in translations/, outputs in compiled/ and const/.
    std::ofstream(dir_ / "settings-zavrin.json") << "{}";
  }
  void TearDown() override { stop(); }

  // Kills the watch if it still runs and forgets its output.
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
    pending_.clear();
  }

  void save(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "translations" / name, std::ios::binary | std::ios::trunc) << text;
  }

  // The watch, with `flags` after -w.
  void start(const std::vector<std::string>& flags = {}) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(p[1], 1);
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 0);
      dup2(devnull, 2);
      close(p[0]);
      close(p[1]);
      if (chdir(dir_.c_str()) != 0) _exit(127);
      std::vector<const char*> argv{ZAVRIN_BINARY, "-w"};
      for (const std::string& flag : flags) argv.push_back(flag.c_str());
      argv.push_back(nullptr);
      execv(ZAVRIN_BINARY, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(p[1]);
    out_ = p[0];
  }

  // Reads lines until one contains `needle`; returns the lines read, that one included.
  // Fails the test (and returns what came) at end of output or after the deadline.
  std::vector<std::string> linesUntil(const std::string& needle) {
    std::vector<std::string> lines;
    auto deadline = Clock::now() + kPatience;
    for (;;) {
      size_t nl;
      while ((nl = pending_.find('\n')) != std::string::npos) {
        lines.push_back(pending_.substr(0, nl));
        pending_.erase(0, nl + 1);
        if (lines.back().find(needle) != std::string::npos) return lines;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd fd{out_, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
        ADD_FAILURE() << "no line with " << needle << " in time";
        return lines;
      }
      char buf[4096];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) {
        ADD_FAILURE() << "output ended before a line with " << needle;
        return lines;
      }
      pending_.append(buf, static_cast<size_t>(n));
    }
  }

  int waitExit() {
    auto deadline = Clock::now() + kPatience;
    int raw = 0;
    while (waitpid(pid_, &raw, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  static int count(const std::vector<std::string>& lines, const std::string& needle) {
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }

  zavrin::test_support::TempDir temp_{"zavrin-e2e-watch"};
  fs::path dir_ = temp_.path();
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

TEST_F(WatchBinaryTest, EditorSavesAreProcessedOnceAndInterruptEndsTheWatch) {
  fs::create_directories(dir_ / "translations");
  save("en-US.yaml", language("en-US", "Hello"));
  save("fr.yaml", language("fr", "Bonjour"));
  save("it.yaml", language("it", "Ciao"));
  start();
  std::vector<std::string> lines = linesUntil("Initiating watch");
  EXPECT_EQ(lines.front(), "Finished processing input directory");
  EXPECT_EQ(lines[1], "Success");

  const std::string frDone = "Processing file “fr.yaml”: Success";
  // Saved in place: the truncation and the write are one change.
  save("fr.yaml", language("fr", "Salut"));
  lines = linesUntil(frDone);
  EXPECT_EQ(count(lines, "Change (WRITE) occurred on “fr.yaml”"), 1);
  EXPECT_EQ(count(lines, "Processing file"), 1);

  // Saved through a temporary file renamed over the original.
  save("fr.yaml.tmp", language("fr", "Coucou"));
  fs::rename(dir_ / "translations" / "fr.yaml.tmp", dir_ / "translations" / "fr.yaml");
  lines = linesUntil(frDone);
  EXPECT_EQ(count(lines, "Change (CREATE) occurred on “fr.yaml”"), 1);
  EXPECT_EQ(count(lines, "Processing file"), 1);

  // Three quick writes are one run; the run for it.yaml comes after it, so a second run
  // for fr.yaml would show up before it.
  for (const char* text : {"Un", "Deux", "Trois"}) save("fr.yaml", language("fr", text));
  lines = linesUntil(frDone);
  save("it.yaml", language("it", "Salve"));
  std::vector<std::string> more = linesUntil("Processing file “it.yaml”: Success");
  lines.insert(lines.end(), more.begin(), more.end());
  EXPECT_EQ(count(lines, "occurred on “fr.yaml”"), 1);
  EXPECT_EQ(count(lines, "Processing file"), 2);

  // The default language reprocesses the whole directory.
  save("en-US.yaml", language("en-US", "Hi"));
  lines = linesUntil("Finished processing input directory");
  EXPECT_EQ(count(lines, "Change (WRITE) occurred on “en-US.yaml”"), 1);
  EXPECT_EQ(count(lines, "Processing file"), 0);

  // Other names and removals are ignored silently; the fr.yaml save after them is the next
  // thing reported.
  for (const char* name : {"notes.txt", "notes.json", "fr.yml", "fr.YAML"}) save(name, "a: b\n");
  fs::remove(dir_ / "translations" / "it.yaml");
  save("fr.yaml", language("fr", "Bonsoir"));
  lines = linesUntil(frDone);
  ASSERT_GE(lines.size(), 2u);
  size_t first = lines.size() - 2;
  for (size_t k = 0; k < first; ++k) {
    // Only the rest of the directory run's report may precede it.
    EXPECT_EQ(lines[k].find("Change ("), std::string::npos) << lines[k];
  }
  EXPECT_NE(lines[first].find("Change (WRITE) occurred on “fr.yaml”"), std::string::npos);

  kill(pid_, SIGINT);
  lines = linesUntil("Exiting watch");
  EXPECT_EQ(lines.back(), "Exiting watch");
  EXPECT_EQ(waitExit(), 0);
}

// A save of the default language that only swaps two variable declarations keeps the
// dictionary, yet reaches every other language: the directory run it starts compiles them
// again and reports that their declarations no longer match.
TEST_F(WatchBinaryTest, ChangedVariablesOfTheDefaultLanguageAreCheckedInEveryLanguage) {
  const auto withVariables = [](const std::string& ident, const char* first, const char* second) {
    return "Settings:\n  LanguageIdentifier: " + ident + "\n  LanguageName: " + ident +
           "\n  MissingPluralRule: \"^\"\nMain:\n  Total:\n    " + first + "\n    " + second +
           "\n    \"^\": \"{{.Amount}} {{.Order}}\"\n";
  };
  fs::create_directories(dir_ / "translations");
  save("en-US.yaml", withVariables("en-US", "Amount: Floating", "Order: Integer"));
  save("fr.yaml", withVariables("fr", "Amount: Floating", "Order: Integer"));
  start();
  std::vector<std::string> lines = linesUntil("Initiating watch");
  EXPECT_EQ(count(lines, "does not match the default language"), 0);

  save("en-US.yaml", withVariables("en-US", "Order: Integer", "Amount: Floating"));
  lines = linesUntil("Main.Total: Variable #1 does not match the default language");
  EXPECT_EQ(count(lines, "Change (WRITE) occurred on “en-US.yaml”"), 1);
  EXPECT_EQ(count(lines, "Lang “fr”: Main.Total: Variable #1"), 1);

  kill(pid_, SIGINT);
  linesUntil("Exiting watch");
  EXPECT_EQ(waitExit(), 0);
}

// A translator who saves a language file sees its warnings at once, after the line of its
// run, in the text report's layout or in the form asked for.
TEST_F(WatchBinaryTest, ASavedLanguageShowsItsWarningsAfterItsLine) {
  const auto language = [](const std::string& ident, bool withBye) {
    return "Settings:\n  LanguageIdentifier: " + ident + "\n  LanguageName: " + ident +
           "\n  MissingPluralRule: \"^\"\nMain:\n  Hello: hello\n" +
           (withBye ? "  Bye: bye\n" : "");
  };
  fs::create_directories(dir_ / "translations");
  save("en-US.yaml", language("en-US", true));
  save("fr.yaml", language("fr", true));
  // Each form prints the run's block after the line: the warning, then what follows it.
  struct Case {
    std::vector<std::string> flags;
    std::string warning;
    std::string after;  // a line after the warning, or empty
  };
  const std::string textWarning = "Lang “fr”: Main.Bye: Translation is missing from namespace";
  const Case cases[] = {
      {{}, textWarning, ""},
      {{"--format=gnu"},
       "translations/fr.yaml:5:1: warning: Main.Bye: Translation is missing from namespace "
       "[missing]",
       "Success"},
      {{"--format=github"},
       "::warning file=translations/fr.yaml,line=5,col=1,title=missing::Main.Bye: Translation is "
       "missing from namespace",
       "Success"},
      {{"--statistics", "--min-translated=90"},
       textWarning,
       "Lang “fr”: 50% translated, below the minimum of 90%"},
  };
  for (const Case& c : cases) {
    const std::string label = c.flags.empty() ? "(none)" : c.flags[0];
    start(c.flags);
    linesUntil("Initiating watch");
    save("fr.yaml", language("fr", false));
    std::vector<std::string> lines = linesUntil(c.warning);
    const auto at = [&](const std::string& needle) {
      for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos) return i;
      return lines.size();
    };
    EXPECT_LT(at("Processing file “fr.yaml”: Success"), at(c.warning)) << label;
    if (c.flags.empty()) {
      EXPECT_EQ(lines.at(at(c.warning) - 1), "Warnings:");
    }
    if (!c.after.empty()) {
      std::vector<std::string> rest = linesUntil(c.after);
      if (c.flags[0] == "--statistics") {
        EXPECT_EQ(count(rest, "Statistics:"), 1) << label;
        EXPECT_EQ(count(rest, "|fr  |  2|         1|      1|    0|  50%|"), 1) << label;
      } else {
        EXPECT_EQ(rest.size(), 1u) << label;  // the status line right after the warning
      }
    }
    stop();
    save("fr.yaml", language("fr", true));
  }
}

// Moving the input directory away or re-pointing the symlink it is reached through ends
// the watch; a save in the old directory afterwards is not processed.
TEST_F(WatchBinaryTest, MovedOrRepointedInputDirectoryEndsTheWatch) {
  struct Case {
    const char* name;
    bool throughSymlink;  // translations -> v1
    const char* oldDir;   // where the watched files are afterwards
  };
  for (const Case& c : {Case{"moved away", false, "old"}, Case{"symlink re-pointed", true, "v1"}}) {
    SCOPED_TRACE(c.name);
    for (const char* d : {"translations", "old", "v1", "v2"}) fs::remove_all(dir_ / d);
    fs::path files = dir_ / (c.throughSymlink ? "v1" : "translations");
    fs::create_directories(files);
    if (c.throughSymlink) fs::create_directory_symlink("v1", dir_ / "translations");
    save("en-US.yaml", language("en-US", "Hello"));
    save("fr.yaml", language("fr", "Bonjour"));
    start();
    linesUntil("Initiating watch");

    if (c.throughSymlink) {
      fs::create_directories(dir_ / "v2");
      fs::copy(dir_ / "v1", dir_ / "v2");
      fs::create_directory_symlink("v2", dir_ / "next");
      fs::rename(dir_ / "next", dir_ / "translations");
    } else {
      fs::rename(dir_ / "translations", dir_ / "old");
      fs::create_directories(dir_ / "translations");
      fs::copy(dir_ / "old", dir_ / "translations");
    }
    std::ofstream(dir_ / c.oldDir / "fr.yaml", std::ios::trunc) << language("fr", "Salut");
    std::vector<std::string> lines = linesUntil("Fatal error, exiting: ");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "Fatal error, exiting: Watched directory “translations/” was moved, removed or "
              "replaced");
    EXPECT_EQ(count(lines, "Processing file"), 0);
    EXPECT_EQ(waitExit(), 1);
    stop();
  }
}

TEST_F(WatchBinaryTest, MissingInputDirectoryIsFatalAtOnce) {
  start();
  std::vector<std::string> lines = linesUntil("Fatal error, exiting: ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("No such file or directory"), std::string::npos) << lines[0];
  EXPECT_EQ(waitExit(), 1);
}

}  // namespace
