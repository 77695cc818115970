// Runs the built binary and checks what reaches standard output, standard error and the
// exit status for the front end's own paths: help, malformed flags, the settings file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class BinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zavrin_e2e_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome run(const std::vector<std::string>& args) {
    std::string command = "cd " + shellQuote(dir_.string()) + " && " + ZAVRIN_BINARY;
    for (const auto& a : args) command += " " + shellQuote(a);
    command += " >stdout.txt 2>stderr.txt </dev/null";
    int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = readFile(dir_ / "stdout.txt");
    o.err = readFile(dir_ / "stderr.txt");
    fs::remove(dir_ / "stdout.txt");
    fs::remove(dir_ / "stderr.txt");
    return o;
  }

  fs::path dir_;
};

TEST_F(BinaryTest, HelpGoesToStandardErrorWithTheBareProgramName) {
  Outcome o = run({"--help", "-v"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "zavrin [Mode] [flags]:");
  EXPECT_NE(o.err.find("\n      --create-settings           Create the default"),
            std::string::npos);
  EXPECT_EQ(o.err.substr(o.err.size() - 16), "(default true)\n\n");
}

TEST_F(BinaryTest, MalformedFlagsExitTwoWithTheMessageOnBothStreams) {
  Outcome help = run({"-h"});
  Outcome o = run({"-tz"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "unknown shorthand flag: 'z' in -z\n");
  EXPECT_EQ(o.err, "unknown shorthand flag: 'z' in -z\n" + help.err);
}

TEST_F(BinaryTest, CreateSettingsThenAMissingInputDirectory) {
  Outcome created = run({"--create-settings", "-p", "elsewhere"});
  EXPECT_EQ(created.status, 0);
  EXPECT_EQ(created.err, "Settings file created\n");
  EXPECT_EQ(created.out, "");
  EXPECT_EQ(readFile(dir_ / "settings-zavrin.json"),
            "{\n\t\"DefaultLanguage\": \"en-US\",\n\t\"InputPath\": \"translations\",\n"
            "\t\"GoOutputPath\": \"const\",\n\t\"CompiledOutputPath\": \"compiled\",\n"
            "\t\"GoDictHeader\": \"//goland:noinspection NonAsciiCharacters,GoSnakeCaseUsage\",\n"
            "\t\"CompressCompiled\": true,\n\t\"AllowBigStrings\": false,\n"
            "\t\"AllowJSONTrailingComma\": false\n}\n");

  Outcome o = run({"-t", "-v", "-x"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out,
            "Errors: Directory “Input path” at “translations/” could not be opened: No such file "
            "or directory\n"
            "Directory “Go dictionary path” at “const/” could not be opened: No such file or "
            "directory\n"
            "Directory “Compiled output path” at “compiled/” could not be opened: No such file or "
            "directory\n" +
                std::string(80, '-') + "\n");
}

TEST_F(BinaryTest, MissingSettingsFileFailsWithAHint) {
  Outcome o = run({"en"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "Could not read settings file “settings-zavrin.json”: No such file or directory\n"
            "Use --create-settings to create it.\n");
}

}  // namespace
