// Runs the built zavrin binary in a temporary copy of a fixture project from tests/data and
// captures its exit status, standard output and standard error.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace zavrin::test_support {

namespace fs = std::filesystem;

// A temporary working directory, filled from tests/data/<fixture> when one is named.
class Project : public ::testing::Test {
 protected:
  // Copies tests/data/<fixture> into the project and creates compiled/ and const/.
  void copyFixture(const std::string& fixture) {
    fs::copy(fs::path(ZAVRIN_TEST_DATA) / fixture, dir_, fs::copy_options::recursive);
    fs::create_directories(dir_ / "compiled");
    fs::create_directories(dir_ / "const");
  }

  // Runs the binary with `args` in the project directory.
  RunResult run(const std::vector<std::string>& args) const {
    RunOptions options;
    options.cwd = dir_;
    return runZavrin(args, options);
  }

  fs::path path(const std::string& relative) const { return dir_ / relative; }

  // Every regular file below `relative` with its bytes, keyed by its relative path.
  std::map<std::string, std::string> snapshot(const std::string& relative) const {
    std::map<std::string, std::string> files;
    for (auto& [name, bytes] : test_support::snapshot(dir_ / relative))
      files[(fs::path(relative) / name).string()] = std::move(bytes);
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

  TempDir temp_{"zavrin-e2e"};
  fs::path dir_ = temp_.path();
};

}  // namespace zavrin::test_support
