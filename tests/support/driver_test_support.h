// Test support for the driver: a temporary project (translations/, compiled/, const/) with
// settings pointing at it, small translation files, and file helpers. Each test starts
// with a fresh run (no current dictionary), which the driver calls get as run_.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "execute/driver.h"
#include "execute/run.h"
#include "support/temp_dir.h"

namespace zavrin::test_support {

namespace fs = std::filesystem;

// A language file in YAML: its settings and one namespace "General" with the given
// "ID: text" lines. `fallback` empty leaves FallbackLanguage out.
inline std::string yamlLanguage(const std::string& identifier, const std::string& fallback,
                                const std::vector<std::string>& entries) {
  std::string text = "Settings:\n  LanguageIdentifier: " + identifier + "\n  LanguageName: Lang " +
                     identifier + "\n  MissingPluralRule: \"^\"\n";
  if (!fallback.empty()) text += "  FallbackLanguage: " + fallback + "\n";
  text += "General:\n";
  for (const auto& entry : entries) text += "  " + entry + "\n";
  return text;
}

// The same in JSON.
inline std::string jsonLanguage(const std::string& identifier, const std::string& fallback,
                                const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text = "{\"Settings\": {\"LanguageIdentifier\": \"" + identifier +
                     "\", \"LanguageName\": \"Lang " + identifier +
                     "\", \"MissingPluralRule\": \"^\"";
  if (!fallback.empty()) text += ", \"FallbackLanguage\": \"" + fallback + "\"";
  text += "},\n\"General\": {";
  for (size_t k = 0; k < entries.size(); ++k) {
    text += (k ? ", \"" : "\"") + entries[k].first + "\": \"" + entries[k].second + "\"";
  }
  return text + "}}\n";
}

// The default language en-US with two translations.
inline std::string defaultYaml() {
  return yamlLanguage("en-US", "", {"Hello: Hello", "Bye: Goodbye"});
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = execute::Run{};
    for (const char* dir : {"translations", "compiled", "const"}) fs::create_directory(root_ / dir);
    settings_.InputPath = (root_ / "translations").string() + "/";
    settings_.CompiledOutputPath = (root_ / "compiled").string() + "/";
    settings_.GoOutputPath = (root_ / "const").string() + "/";
  }
  void TearDown() override { run_ = execute::Run{}; }

  // A fresh run of the tool: no dictionary is current.
  void newRun() { run_ = execute::Run{}; }

  std::string path(const std::string& relative) const { return (root_ / relative).string(); }
  void write(const std::string& relative, const std::string& bytes) {
    std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  bool exists(const std::string& relative) const { return fs::exists(path(relative)); }
  // Sets the modification time to `seconds` after the epoch plus `nanos`.
  void setMtime(const std::string& relative, time_t seconds, long nanos = 0) {
    timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
    ASSERT_EQ(utimensat(AT_FDCWD, path(relative).c_str(), times, 0), 0) << relative;
  }
  // Every file below the project whose name ends in the writer's temporary suffix.
  std::vector<std::string> leftoverTempFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 11 && name.ends_with(".zavrin-tmp")) found.push_back(name);
    }
    return found;
  }

  // A ProcessedFile as the modes create it.
  static execute::ProcessedFile record(
      const std::string& identifier, const std::string& fileName,
      execute::ProcessedFileFlag flags = execute::Load_NotAttempted) {
    execute::ProcessedFile file;
    file.LangIdentifier = identifier;
    file.InputFileName = fileName;
    file.Flags = flags;
    return file;
  }

  TempDir temp_{"zavrin-driver"};
  fs::path root_ = temp_.path();
  execute::ProcessSettings settings_;
  execute::Run run_;
};

}  // namespace zavrin::test_support
