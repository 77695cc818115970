// Runs the built zavrin binary in a temporary copy of a fixture project from tests/data and
// captures its exit status, standard output and standard error.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zavrin::e2e {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A temporary working directory, filled from tests/data/<fixture> when one is named.
class Project : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zavrin-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_, ignored);
  }

  // Copies tests/data/<fixture> into the project and creates compiled/ and const/.
  void copyFixture(const std::string& fixture) {
    fs::copy(fs::path(ZAVRIN_TEST_DATA) / fixture, dir_, fs::copy_options::recursive);
    fs::create_directories(dir_ / "compiled");
    fs::create_directories(dir_ / "const");
  }

  // Runs the binary with `args` in the project directory.
  RunResult run(const std::vector<std::string>& args) const {
    const fs::path outPath = dir_.string() + ".out";
    const fs::path errPath = dir_.string() + ".err";
    // Everything the child needs is prepared before the fork.
    std::string binary = ZAVRIN_BINARY;
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    argv.push_back(binary.data());
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int in = open("/dev/null", O_RDONLY);
      if (out < 0 || err < 0 || in < 0) _exit(127);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    RunResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
  }

  fs::path path(const std::string& relative) const { return dir_ / relative; }

  // Every regular file below `relative` with its bytes, keyed by its relative path.
  std::map<std::string, std::string> snapshot(const std::string& relative) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / relative)) {
      if (entry.is_regular_file()) {
        files[fs::relative(entry.path(), dir_).string()] = readFile(entry.path());
      }
    }
    return files;
  }

  // Files left by an interrupted or failed atomic write.
  std::vector<std::string> leftoverTempFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (entry.path().filename().string().ends_with(".zavrin-tmp")) {
        found.push_back(entry.path().string());
      }
    }
    return found;
  }

  fs::path dir_;
};

}  // namespace zavrin::e2e
