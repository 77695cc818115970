// The Go runtime's Reloader beside the real `zavrin -w`: while the watch recompiles a project
// on every save, tests/reload_e2e renders every translation of every language from its
// reloading catalog without pause. Each save gives every translation of the default
// language, of fr and of de a new version marker, and every third one adds an ID, so that the
// dictionary changes too. Every rendering must show one version throughout, and the last
// version must be seen soon after zavrin wrote it. Every wait has a generous deadline.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/go_support.h"
#include "support/run_binary.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test_support::finishBinary;
using test_support::haveGo;
using test_support::runGo;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::runtimeSourceDir;
using test_support::startBinary;
using test_support::StartedBinary;
using test_support::TempDir;
using test_support::useRuntime;
using test_support::writeFile;

// For each step of the watch.
constexpr auto kStepPatience = std::chrono::seconds(60);
// From the watch's last write to the reloader rendering it.
constexpr auto kReloadPatience = std::chrono::seconds(20);
constexpr int kVersions = 30;
// Translations of each language besides those above: enough that a run's writes and a
// reload's reads take a while, so that a reload that read while zavrin writes would be
// caught reading half a run.
constexpr int kFillers = 2000;

// A language file of version `v`: every translation carries the marker @v<v>@, and the IDs
// Extra3, Extra6, … up to v exist.
std::string languageFile(const std::string& ident, const std::string& words, int v) {
  const std::string mark = " @v" + std::to_string(v) + "@";
  std::string text = "Settings:\n  LanguageIdentifier: " + ident + "\n  LanguageName: " + ident +
                     "\n  MissingPluralRule: \"^\"\n\nMain:\n  Hello: \"" + words + mark +
                     "\"\n  Welcome:\n    Name: String\n    \"^\": \"" + words + " {{.Name}}" +
                     mark + "\"\n  Items:\n    \"=1\": \"one" + mark +
                     "\"\n    \"^\": \"{{.PluralCount}}" + mark + "\"\n";
  for (int k = 3; k <= v; k += 3) {
    text += "  Extra" + std::to_string(k) + ": \"extra " + std::to_string(k) + mark + "\"\n";
  }
  text += "Other:\n  Bye: \"" + words + mark + "\"\n";
  for (int k = 0; k < kFillers; ++k) {
    text +=
        "  Filler" + std::to_string(k) + ": \"" + words + " " + std::to_string(k) + mark + "\"\n";
  }
  return text;
}

// A started child, killed at the end of the test unless it was finished.
struct Child {
  StartedBinary started;
  ~Child() {
    if (started.pid <= 0) return;
    kill(started.pid, SIGKILL);
    waitpid(started.pid, nullptr, 0);
    close(started.out);
    close(started.err);
  }
  // Interrupts the child and collects the rest of its output and its status.
  RunResult interrupt(std::string alreadyRead) {
    kill(started.pid, SIGINT);
    RunResult already;
    already.out = std::move(alreadyRead);
    RunResult result = finishBinary(started, 60, std::move(already));
    started.pid = -1;
    return result;
  }
};

// The lines of a child's output as they come.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd) {}

  // Reads on until every needle has been in a line read since the last call; false at the
  // end of the output or after the deadline.
  bool until(std::vector<std::string> needles, Clock::time_point deadline) {
    for (;;) {
      while (next_ < lines_.size()) {
        const std::string& line = lines_[next_++];
        std::erase_if(needles,
                      [&](const std::string& n) { return line.find(n) != std::string::npos; });
      }
      if (needles.empty()) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd fd{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return false;
      pending_.append(buffer, static_cast<size_t>(n));
      for (size_t nl; (nl = pending_.find('\n')) != std::string::npos; pending_.erase(0, nl + 1)) {
        lines_.push_back(pending_.substr(0, nl));
      }
    }
  }

  // Everything read, as it came.
  std::string text() const {
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all + pending_;
  }

 private:
  int fd_;
  std::string pending_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// Saves files as an editor that writes a temporary file and renames it does: the watch
// sees one change of each, and never half a file. The renames follow each other at once,
// well within the watch's debouncing, so that the run of the first file reads the others'
// new text too.
void save(const std::vector<std::pair<fs::path, std::string>>& files) {
  for (const auto& [file, text] : files) writeFile(fs::path(file) += ".tmp", text);
  for (const auto& [file, text] : files) fs::rename(fs::path(file) += ".tmp", file);
}

TEST(HotReload, RenderingsShowOneWholeVersionWhileTheWatchRecompiles) {
  if (!haveGo()) GTEST_SKIP() << "no Go toolchain";
  TempDir dir{"zavrin-e2e-reload"};
  const fs::path project = dir / "project";
  for (const char* sub : {"translations", "compiled", "const"})
    fs::create_directories(project / sub);
  writeFile(project / "settings-zavrin.json", R"({
	"DefaultLanguage": "en-US",
	"InputPath": "translations",
	"GoOutputPath": "const",
	"CompiledOutputPath": "compiled",
	"CompressCompiled": true
}
)");
  auto saveVersion = [&](int v) {
    save({{project / "translations/en-US.yaml", languageFile("en-US", "Hello", v)},
          {project / "translations/fr.yaml", languageFile("fr", "Bonjour", v)},
          {project / "translations/de.yaml", languageFile("de", "Hallo", v)}});
  };
  saveVersion(0);

  const fs::path module = dir / "module";
  fs::copy(fs::path(ZAVRIN_SOURCE_DIR) / "tests/reload_e2e", module, fs::copy_options::recursive);
  ASSERT_NO_FATAL_FAILURE(useRuntime(module, runtimeSourceDir(), dir.path()));
  const std::string reloaderBinary = (dir / "reloader").string();
  RunResult build = runGo({"build", "-o", reloaderBinary, "."}, module, dir.path());
  ASSERT_EQ(build.status, 0) << build.out << build.err;

  RunOptions inProject;
  inProject.cwd = project;
  Child watch{startBinary(ZAVRIN_BINARY, {"-w"}, inProject)};
  ASSERT_GT(watch.started.pid, 0);
  Lines watchOut(watch.started.out);
  ASSERT_TRUE(watchOut.until({"Initiating watch"}, Clock::now() + kStepPatience))
      << watchOut.text();

  Child reloader{startBinary(reloaderBinary, {(project / "compiled").string(), "en-US"}, {})};
  ASSERT_GT(reloader.started.pid, 0);
  Lines seen(reloader.started.out);
  ASSERT_TRUE(seen.until({"version 0"}, Clock::now() + kStepPatience)) << seen.text();

  for (int v = 1; v <= kVersions; ++v) {
    // The text files must be newer than the compiled files of the run before, or zavrin
    // would read those back as up to date.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    saveVersion(v);
    // The default language's save recompiles the whole directory, fr and de included;
    // their own runs come after it. The next save waits for all, so none lands in a run.
    ASSERT_TRUE(
        watchOut.until({"Finished processing input directory", "Processing file “fr.yaml”: Success",
                        "Processing file “de.yaml”: Success"},
                       Clock::now() + kStepPatience))
        << "version " << v << ":\n"
        << watchOut.text();
  }
  const std::string last = "version " + std::to_string(kVersions);
  EXPECT_TRUE(seen.until({last}, Clock::now() + kReloadPatience)) << seen.text();

  RunResult rendered = reloader.interrupt(seen.text());
  EXPECT_EQ(rendered.status, 0) << rendered.out << rendered.err;
  EXPECT_EQ(rendered.out.find("mix:"), std::string::npos) << rendered.out;
  EXPECT_EQ(rendered.out.find("error:"), std::string::npos) << rendered.out;
  EXPECT_NE(rendered.out.find("rendered "), std::string::npos) << rendered.out;
  RunResult watched = watch.interrupt(watchOut.text());
  EXPECT_EQ(watched.status, 0) << watched.out << watched.err;
}

}  // namespace
}  // namespace zavrin::e2e
