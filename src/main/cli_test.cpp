/*
 * Drives runWith() as a user would, with arguments and a settings file in a temporary working
 * directory, and compares the exit status and the exact text on both streams. The cases together
 * pin the order in which the front end decides: a malformed command line first, then help, then
 * creating the settings file, then reading it, then mode conflicts, and last the run itself. Most
 * expected texts are full messages, so a change of wording in the parser, the settings reader or
 * the report shows up here.
 */
#include "main/cli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "execute/settings.h"
#include "main/command_line.h"
#include "main/help_text.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace zavrin::cli {
namespace {

namespace fs = std::filesystem;
using test_support::readFile;
using test_support::writeFile;

// Runs each test in a fresh working directory, since the settings file lives there.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  // Leaves the directory before the fixture's members are destroyed, so the process does not stand
  // in temp_'s directory when temp_ goes away.
  void TearDown() override { fs::current_path(previous_); }
  // Empties both streams first, so that each call is checked against its own output even when a
  // test runs several. State in the working directory does carry over between calls.
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return runWith("bin/zavrin", args, out_, err_);
  }
  // Built from an unparsed CommandLine: the help text is expected to be the same whatever flags
  // came with the request.
  std::string help() const { return helpText("bin/zavrin", CommandLine()); }

  zavrin::test_support::TempDir temp_{"zavrin-cli"};
  // dir_ is initialised from temp_, so temp_ has to stay declared above it.
  fs::path previous_, dir_ = temp_.path();
  std::ostringstream out_, err_;
};

// No settings file exists here, yet the message is about the flag, which shows that parsing comes
// first. The --help after the bad flag has no effect either, since runWith() returns on the parse
// error before it looks at help().
TEST_F(RunTest, MalformedCommandLineExitsTwoBeforeTheSettingsFile) {
  EXPECT_EQ(run({"-v", "--bogus", "--help"}), kExitUsage);
  EXPECT_EQ(err_.str(), "unknown flag: --bogus\n" + help());
  EXPECT_EQ(out_.str(), "unknown flag: --bogus\n");
}

// Each of the other arguments would lead elsewhere: -s -f -w is a mode conflict and
// --create-settings would write a file. Help is tested before both, so neither the conflict
// message nor the file may appear.
TEST_F(RunTest, HelpWinsOverEverythingAndFails) {
  EXPECT_EQ(run({"-s", "-f", "-w", "en", "--create-settings", "-h"}), kExitFailure);
  EXPECT_EQ(err_.str(), help());
  EXPECT_EQ(out_.str(), "");
  EXPECT_FALSE(fs::exists(execute::kSettingsFileName));
}

TEST_F(RunTest, CreateSettingsWritesDefaultsOverAnExistingFile) {
  writeFile(execute::kSettingsFileName, "{\"InputPath\": \"old\", \"extra\": 1234567890}");
  // Fixes the mask so that the permission is predictable: 0666 without the bits of 022 is 0644.
  // The old mask is put back right after the run, since it belongs to the whole process.
  mode_t old = ::umask(022);
  // The extra flags must leave no trace in the file: it is created from default settings before
  // applyTo() is reached.
  int status = run({"--create-settings", "-p", "other", "-m=false", "en"});
  ::umask(old);
  EXPECT_EQ(status, kExitSuccess);
  EXPECT_EQ(err_.str(), "Settings file created\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(readFile(execute::kSettingsFileName), execute::encodeSettingsFile({}));
  struct stat st;
  ASSERT_EQ(::stat(execute::kSettingsFileName, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // One directory entry means that the writer left no temporary file beside the settings file.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(RunTest, CreateSettingsReportsAFileThatCannotBeCreated) {
  // A directory in the settings file's place cannot be replaced, even by root; it is
  // found before anything is written.
  fs::create_directories(std::string(execute::kSettingsFileName) + "/x");
  EXPECT_EQ(run({"--create-settings"}), kExitFailure);
  EXPECT_EQ(err_.str(), "Error opening settings-zavrin.json: Is a directory\n");
  EXPECT_TRUE(fs::is_directory(std::string(execute::kSettingsFileName) + "/x"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(RunTest, SettingsFileProblems) {
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: no settings file
    std::string message;
  };
  // Offset 14 in the second case counts from zero: the brace is at 0, the quoted name at 1 to 11,
  // the colon at 12, the space at 13, and the unexpected '}' at 14.
  const Case cases[] = {
      {"missing", std::nullopt,
       "Could not read settings file “settings-zavrin.json”: No such file or directory\n"
       "Use --create-settings to create it.\n"},
      {"not JSON", std::string("{\"InputPath\": }"),
       "Could not read settings file “settings-zavrin.json”: invalid character '}' looking for "
       "the beginning of a value at offset 14\n"},
      {"wrong kind", std::string("{\"CompressCompiled\": \"no\"}"),
       "Could not read settings file “settings-zavrin.json”: the value of “CompressCompiled” is "
       "a string, but must be a boolean\n"},
  };
  for (const auto& c : cases) {
    fs::remove(execute::kSettingsFileName);
    if (c.file) writeFile(execute::kSettingsFileName, *c.file);
    EXPECT_EQ(run({}), kExitFailure) << c.what;
    EXPECT_EQ(err_.str(), c.message) << c.what;
    EXPECT_EQ(out_.str(), "") << c.what;
  }
  // The hint to create the file is given only when there is none.
  fs::remove(execute::kSettingsFileName);
  {
    // The value alone fills the limit, so the JSON around it pushes the file over. The inner block
    // closes the stream, and so flushes it, before the run reads the file.
    std::ofstream big(execute::kSettingsFileName);
    big << "{\"GoDictHeader\": \"" << std::string(execute::kMaxSettingsFileBytes, 'x') << "\"}";
  }
  EXPECT_EQ(run({}), kExitFailure);
  EXPECT_EQ(err_.str(),
            "Could not read settings file “settings-zavrin.json”: File is larger than 1048576 "
            "bytes\n");
  fs::remove(execute::kSettingsFileName);
  fs::create_directory(execute::kSettingsFileName);
  EXPECT_EQ(run({}), kExitFailure);
  EXPECT_EQ(err_.str(), "Could not read settings file “settings-zavrin.json”: Is a directory\n");
}

TEST_F(RunTest, ModeConflictsFailAfterTheSettingsFileIsRead) {
  // An empty object is enough to get past the settings file, so that the run reaches the mode
  // check.
  writeFile(execute::kSettingsFileName, "{}");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-s"}, "-s and -f flags cannot be used in mode=Directory\n"},
      {{"-s", "-f", "en"}, "-s -f -w flags cannot be used together\n"},
      {{"-w", "en"}, "-w flag cannot be used in mode=File\n"},
  };
  for (const auto& [args, message] : cases) {
    EXPECT_EQ(run(args), kExitFailure);
    EXPECT_EQ(err_.str(), message);
    EXPECT_EQ(out_.str(), "");
  }
}

TEST_F(RunTest, FlagsOverrideTheSettingsFileInTheRun) {
  writeFile(
      execute::kSettingsFileName,
      "{\"InputPath\": \"from-file\", \"GoOutputPath\": \"g\", \"CompiledOutputPath\": \"c\"}");
  fs::create_directories("g");
  fs::create_directories("c");
  // Both output directories exist, so the missing input directory is what gets reported, and the
  // path in the message tells which source InputPath came from.
  EXPECT_EQ(run({}), kExitFailure);
  EXPECT_EQ(out_.str(),
            "Errors: Directory “Input path” at “from-file/” could not be opened: No such file or "
            "directory\n" +
                std::string(80, '-') + "\n");
  EXPECT_EQ(run({"-p", "from-flag", "-c", "-d"}), kExitFailure);
  EXPECT_EQ(out_.str(),
            "Errors: Directory “Input path” at “from-flag/” could not be opened: No such file or "
            "directory\n" +
                std::string(80, '-') + "\n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(RunTest, FileModesPrintOneStatusLine) {
  writeFile(execute::kSettingsFileName, "{\"InputPath\": \"missing\"}");
  fs::create_directories("const");
  fs::create_directories("compiled");
  const std::string expected =
      "Directory “Input path” at “missing/” could not be opened: No such file or directory\n";
  // The second identifier changes nothing, because identifier() takes the first positional
  // argument. Unlike directory mode, the message comes without the "Errors: " prefix and the
  // dashed line.
  for (const auto& args : std::vector<std::vector<std::string>>{{"en"}, {"en", "fr"}}) {
    EXPECT_EQ(run(args), kExitFailure);
    EXPECT_EQ(out_.str(), expected);
  }
}

}  // namespace
}  // namespace zavrin::cli
