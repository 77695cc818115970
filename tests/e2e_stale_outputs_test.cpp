// The binary removes the compiled files a directory run no longer owns: that of a language
// whose text file was deleted, and the other compression's files after a switch of -m. Each
// removal is a warning line of the report; file mode removes nothing; a run with nothing
// stale prints its report as before and never waits for the lock of the compiled files.
#include <gmock/gmock.h>
#include <poll.h>
#include <sys/file.h>

#include <chrono>

#include "support/e2e_support.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Project;
using test_support::readFile;
using test_support::RunOptions;
using ::testing::HasSubstr;

const std::string kDashes(80, '-');
constexpr int kPatienceSeconds = 60;

// The languages of the "project" fixture, the default one included.
const char* const kLanguages[] = {"de", "de-AT", "en-US", "fr"};

// What a rerun with nothing to compile prints.
const std::string kUpToDateReport =
    "Success\n"
    "|     |Su|De|Lo|\n"
    "|     |LD|fa|Co|\n"
    "|de   |* |  |* |\n"
    "|de-AT|* |  |* |\n"
    "|en-US|* |* |* |\n"
    "|fr   |* |  |* |\n";

// The report of a run that compiled the fixture from its text files, before its own lines.
const std::string kCompiledReport =
    "Success\n"
    "|     |Su|De|Lo|Lo|Ou|Ou|\n"
    "|     |LD|fa|YA|JS|CL|CD|\n"
    "|de   |* |  |* |  |* |  |\n"
    "|de-AT|* |  |* |  |* |  |\n"
    "|en-US|* |* |* |  |* |* |\n"
    "|fr   |* |  |  |* |* |  |\n" +
    kDashes +
    "\nWarnings:\n"
    "Lang “de-AT”: General.Bye: Translation is missing from namespace\n"
    "Lang “fr”: General.Bye: Translation is missing from namespace\n";

// The compiled files that a run with the extension `extension` writes for the fixture.
std::vector<std::string> compiledNames(const std::string& extension) {
  std::vector<std::string> names{"dictionary" + extension, "variables" + extension};
  for (const char* language : kLanguages) names.push_back(language + extension);
  std::sort(names.begin(), names.end());
  return names;
}

// The lines for the twins with `extension` that the other extension's files replace.
std::string twinLines(const std::string& extension, const std::string& replacing) {
  std::string lines;
  for (const std::string& name : compiledNames(extension)) {
    const std::string stem = name.substr(0, name.size() - extension.size());
    lines += "Removed compiled file “" + name + "”: “" + stem + replacing + "” replaces it\n";
  }
  return lines;
}

class StaleOutputs : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    copyFixture("project");
    ASSERT_EQ(run({}).status, 0);
  }

  // The names in compiled/, sorted.
  std::vector<std::string> compiledFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path("compiled"))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A compiled translation file of a language that has no text file: de's, renamed.
  void addOrphan(const std::string& name) {
    fs::copy_file(path("compiled/de.gtr.gz"), path("compiled/" + name));
  }
};

TEST_F(StaleOutputs, ADeletedLanguageFileTakesItsCompiledFileAlong) {
  fs::remove(path("translations/fr.json"));
  // Beside it, what is not the run's stays: another file, and a link named as an orphan.
  test_support::writeFile(path("compiled/notes.txt"), "mine");
  fs::create_symlink("de.gtr.gz", path("compiled/it.gtr.gz"));
  auto result = run({});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "Success\n"
            "|     |Su|De|Lo|\n"
            "|     |LD|fa|Co|\n"
            "|de   |* |  |* |\n"
            "|de-AT|* |  |* |\n"
            "|en-US|* |* |* |\n" +
                kDashes +
                "\nWarnings:\n"
                "Removed compiled file “fr.gtr.gz”: its language file is gone\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(compiledFiles(), (std::vector<std::string>{
                                 "de-AT.gtr.gz", "de.gtr.gz", "dictionary.gtr.gz", "en-US.gtr.gz",
                                 "it.gtr.gz", "notes.txt", "variables.gtr.gz"}));

  // -x leaves the warnings out, these with the others.
  addOrphan("ja.gtr.gz");
  result = run({"-x"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kUpToDateReport.substr(0, kUpToDateReport.rfind("|fr")));
  EXPECT_FALSE(fs::exists(path("compiled/ja.gtr.gz")));
}

TEST_F(StaleOutputs, SwitchingCompressionRemovesTheOtherExtensionsFiles) {
  auto plain = run({"-m=false"});
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_EQ(plain.out, kCompiledReport + twinLines(".gtr.gz", ".gtr"));
  EXPECT_EQ(compiledFiles(), compiledNames(".gtr"));

  auto gzip = run({"-m=true"});
  EXPECT_EQ(gzip.status, 0) << gzip.out << gzip.err;
  EXPECT_EQ(gzip.out, kCompiledReport + twinLines(".gtr", ".gtr.gz"));
  EXPECT_EQ(compiledFiles(), compiledNames(".gtr.gz"));
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(StaleOutputs, FailedLanguagesKeepTheirFilesAndTheExitStatusStays) {
  // fr fails; ja has no text file. The run fails for fr and still removes ja's file.
  test_support::writeFile(path("translations/fr.json"), "{");
  addOrphan("ja.gtr.gz");
  auto result = run({"-i"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, HasSubstr("Lang “fr”: Could not load language file “fr.json”"));
  // After the languages' warnings.
  EXPECT_TRUE(result.out.ends_with(
      "Warnings:\nLang “de-AT”: General.Bye: Translation is missing from namespace\n"
      "Removed compiled file “ja.gtr.gz”: its language file is gone\n"))
      << result.out;
  EXPECT_TRUE(fs::exists(path("compiled/fr.gtr.gz")));

  // A default language that fails removes nothing.
  addOrphan("ja.gtr.gz");
  test_support::writeFile(path("translations/en-US.yaml"), "Settings: [");
  result = run({"-i"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Removed")));
  EXPECT_TRUE(fs::exists(path("compiled/ja.gtr.gz")));
}

TEST_F(StaleOutputs, FileModeRemovesNothing) {
  addOrphan("ja.gtr.gz");
  ASSERT_EQ(run({"-m=false", "fr"}).status, 0);  // fr.gtr and the default language's, plain
  const auto before = compiledFiles();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"fr"}, {"-f", "fr"}, {"-s", "fr"}, {"-m=false", "-f", "fr"}}) {
    auto result = run(args);
    EXPECT_EQ(result.status, 0) << args.back() << result.out;
    EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Removed"))) << result.out;
    EXPECT_EQ(compiledFiles(), before);
  }
  // The directory run that follows takes them.
  auto result = run({});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, HasSubstr("Removed compiled file “ja.gtr.gz”: its language file is "
                                    "gone\nRemoved compiled file “variables.gtr”: "));
  EXPECT_EQ(compiledFiles(), compiledNames(".gtr.gz"));
}

// The lock of compiled/ held by the test, as another run would hold it.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& directory)
      : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { release(); }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST_F(StaleOutputs, OnlyARunWithSomethingToRemoveWaitsForTheLock) {
  HeldLock lock(path("compiled"));
  // Nothing stale: the report of before, and no wait.
  RunOptions options;
  options.cwd = dir_;
  options.timeoutSeconds = kPatienceSeconds;
  auto rerun = test_support::runZavrin({}, options);
  EXPECT_EQ(rerun.status, 0);
  EXPECT_EQ(rerun.out, kUpToDateReport);
  EXPECT_EQ(rerun.err, "");

  // Something stale: it stays until the run holds the lock.
  addOrphan("ja.gtr.gz");
  auto child = test_support::startBinary(ZAVRIN_BINARY, {}, options);
  ASSERT_GT(child.pid, 0);
  std::string err;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
  while (err.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{child.err, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(child.err, buffer, sizeof buffer);
    if (n <= 0) break;
    err.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_THAT(err, HasSubstr("Another run is writing to “compiled/”; waiting for it to finish"));
  EXPECT_TRUE(fs::exists(path("compiled/ja.gtr.gz")));
  lock.release();
  auto result = test_support::finishBinary(child, kPatienceSeconds);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_TRUE(
      result.out.ends_with("Removed compiled file “ja.gtr.gz”: its language file is gone\n"))
      << result.out;
  EXPECT_FALSE(fs::exists(path("compiled/ja.gtr.gz")));
}

// Temporary files that a killed run left go with the next run, even one that writes
// nothing; while another run holds the lock, the files it may be writing stay and the run
// does not wait for it. Files that are not the run's own temporaries always stay.
TEST_F(StaleOutputs, AnUpToDateRunRemovesWhatKilledRunsLeftButNotWhatAnotherRunWrites) {
  const std::vector<std::string> leftovers = {
      "compiled/fr.gtr.gz.a1b2c3d4e5f6.zavrin-tmp",
      "const/NamespaceHashes.json.a1b2c3d4e5f6.zavrin-tmp",
      "const/General/TranslationIDs.go.a1b2c3d4e5f6.zavrin-tmp"};
  const std::vector<std::string> unrelated = {"compiled/notes.txt",
                                              "compiled/notes.gtr.a1b2c3d4e5f6.zavrin-tmp",
                                              "const/General/notes.go.a1b2c3d4e5f6.zavrin-tmp"};
  for (const auto& name : leftovers) test_support::writeFile(path(name), "partial");
  for (const auto& name : unrelated) test_support::writeFile(path(name), "mine");
  RunOptions options;
  options.cwd = dir_;
  options.timeoutSeconds = kPatienceSeconds;
  {
    HeldLock lock(path("compiled"));
    auto held = test_support::runZavrin({}, options);
    EXPECT_EQ(held.status, 0);
    EXPECT_EQ(held.out, kUpToDateReport);
    EXPECT_EQ(held.err, "");
    for (const auto& name : leftovers) EXPECT_TRUE(fs::exists(path(name))) << name;
  }
  auto rerun = test_support::runZavrin({}, options);
  EXPECT_EQ(rerun.status, 0);
  EXPECT_EQ(rerun.out, kUpToDateReport);
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(path(name))) << name;
  for (const auto& name : unrelated) EXPECT_TRUE(fs::exists(path(name))) << name;
}

TEST_F(StaleOutputs, TheWatchsDirectoryRunReportsItsRemovals) {
  addOrphan("ja.gtr.gz");
  RunOptions options;
  options.cwd = dir_;
  auto child = test_support::startBinary(ZAVRIN_BINARY, {"-w"}, options);
  ASSERT_GT(child.pid, 0);
  test_support::RunResult early;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
  while (early.out.find("Initiating watch\n") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{child.out, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(child.out, buffer, sizeof buffer);
    if (n <= 0) break;
    early.out.append(buffer, static_cast<size_t>(n));
  }
  kill(child.pid, SIGINT);
  auto result = test_support::finishBinary(child, kPatienceSeconds, std::move(early));
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out.starts_with("Finished processing input directory\n" + kUpToDateReport +
                                     kDashes +
                                     "\nWarnings:\n"
                                     "Removed compiled file “ja.gtr.gz”: its language file is "
                                     "gone\nInitiating watch\n"))
      << result.out;
  EXPECT_FALSE(fs::exists(path("compiled/ja.gtr.gz")));
}

}  // namespace
}  // namespace zavrin::e2e
