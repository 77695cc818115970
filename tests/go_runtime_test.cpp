// The Go runtime against what zavrin writes: the import path the generator writes is the
// runtime's module path; a catalog compiled from tests/data/runtime renders every
// translation of every language as tests/runtime_e2e's table says; and a module outside the
// repository builds and runs offline against the installed copy of the runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "go/go_writer.h"
#include "support/go_support.h"
#include "support/run_binary.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::buildDir;
using test_support::haveGo;
using test_support::kOfflineXText;
using test_support::readFile;
using test_support::runBinary;
using test_support::runGo;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::runtimeSourceDir;
using test_support::runZavrin;
using test_support::TempDir;
using test_support::useRuntime;
using test_support::writeFile;

// The module path of a go.mod: its `module` line, without quotes or a trailing comment.
std::string modulePathOf(const std::string& goMod) {
  std::istringstream lines(goMod);
  std::string line;
  while (std::getline(lines, line)) {
    if (auto comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    std::string keyword, path;
    if (words >> keyword >> path && keyword == "module") {
      if (path.size() >= 2 && (path.front() == '"' || path.front() == '`')) {
        path = path.substr(1, path.size() - 2);
      }
      return path;
    }
  }
  return {};
}

TEST(GoRuntime, ModulePathIsTheImportPathTheGeneratorWrites) {
  EXPECT_EQ(modulePathOf(readFile(runtimeSourceDir() / "go.mod")), go::kTranslatePackageImportPath);
}

// Compiles tests/data/runtime into `module`: constants in const/, plain files in
// compiled-plain/, gzip files in compiled-gzip/.
void compileFixtureInto(const TempDir& dir, const fs::path& module) {
  const fs::path project = dir / "project";
  fs::copy(fs::path(ZAVRIN_TEST_DATA) / "runtime", project, fs::copy_options::recursive);
  for (const char* sub : {"const", "compiled-plain", "compiled-gzip"})
    fs::create_directories(module / sub);
  RunOptions inProject;
  inProject.cwd = project;
  for (const auto& [out, compress] : {std::pair{"compiled-plain", "-m=false"},
                                      std::pair{"compiled-gzip", "-m=true"}}) {
    RunResult run = runZavrin(
        {"-i", compress, "-g", (module / "const").string(), "-o", (module / out).string()},
        inProject);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_TRUE(run.out.starts_with("Success\n")) << run.out;
  }
}

TEST(GoRuntime, RendersEveryTranslationOfACompiledProject) {
  if (!haveGo()) GTEST_SKIP() << "no Go toolchain";
  TempDir dir;
  const fs::path module = dir / "module";
  fs::copy(fs::path(ZAVRIN_SOURCE_DIR) / "tests/runtime_e2e", module,
           fs::copy_options::recursive);
  ASSERT_NO_FATAL_FAILURE(compileFixtureInto(dir, module));
  ASSERT_NO_FATAL_FAILURE(useRuntime(module, runtimeSourceDir(), dir.path()));
  RunResult test = runGo({"test", "-count=1", "."}, module, dir.path());
  EXPECT_EQ(test.status, 0) << test.out << test.err;
}

// The indented block of using_in_go.md whose first line starts with `first`, without its
// indentation: the lines up to the next line that is not indented.
std::string usingInGoBlock(const std::string& first) {
  std::istringstream guide(readFile(fs::path(ZAVRIN_SOURCE_DIR) / "using_in_go.md"));
  std::string block, line, pendingBlank;
  bool inside = false;
  while (std::getline(guide, line)) {
    if (!inside) {
      inside = line.starts_with("    " + first);
      if (!inside) continue;
    }
    if (line.empty()) {
      pendingBlank += "\n";
      continue;
    }
    if (!line.starts_with("    ")) break;
    block += pendingBlank + line.substr(4) + "\n";
    pendingBlank.clear();
  }
  return block;
}

TEST(GoRuntime, OutsideModuleBuildsOfflineAgainstTheInstalledRuntime) {
  if (!haveGo()) GTEST_SKIP() << "no Go toolchain";
  TempDir dir;
  const fs::path prefix = dir / "prefix";
  RunOptions quiet;
  quiet.timeoutSeconds = 120;
  RunResult install =
      runBinary("/bin/sh",
                {"-c", "exec cmake --install '" + buildDir().string() + "' --prefix '" +
                           prefix.string() + "' --component go_runtime"},
                quiet);
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  // The module's source and the guide; no tests or test data.
  const fs::path installed = prefix / "share/zavrin/go/translate";
  EXPECT_TRUE(fs::is_regular_file(installed / "go.mod"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/zavrin/using_in_go.md"));
  EXPECT_EQ(readFile(installed / "go.mod"), readFile(runtimeSourceDir() / "go.mod"));
  size_t sources = 0;
  for (const auto& entry : fs::recursive_directory_iterator(installed)) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.ends_with("_test.go") || name == "testdata") << entry.path();
    if (name.ends_with(".go")) {
      ++sources;
      EXPECT_EQ(readFile(entry.path()), readFile(runtimeSourceDir() / name)) << name;
    }
  }
  EXPECT_GT(sources, 0u);

  // An application of its own: its go.mod points at the installed copy, its constants
  // and compiled files come from zavrin. Its go.mod is the one using_in_go.md tells a user
  // to write, with this test's prefix for /usr/local, and the guide's offline line for x/text.
  const fs::path app = dir / "app";
  std::string goMod = usingInGoBlock("module example.com/app");
  ASSERT_FALSE(goMod.empty()) << "using_in_go.md shows no go.mod";
  const std::string shownPath = "/usr/local/share/zavrin/go/translate";
  ASSERT_NE(goMod.find("replace zavrin.dev/translate => " + shownPath), std::string::npos) << goMod;
  goMod.replace(goMod.find(shownPath), shownPath.size(), installed.string());
  const std::string offline = usingInGoBlock("replace golang.org/x/text => ");
  ASSERT_EQ(offline, "replace golang.org/x/text => " + std::string(kOfflineXText) + "\n");
  writeFile(app / "go.mod", goMod + "\n" + offline);
  writeFile(app / "main.go", R"(package main

import (
	"fmt"
	"os"

	"example.com/app/const/Shop"
	"zavrin.dev/translate"
)

func main() {
	catalog, err := translate.Load("compiled-gzip", "en")
	if err != nil {
		fmt.Println(err)
		os.Exit(1)
	}
	fmt.Println(catalog.Match("de-CH").Text(Shop.Welcome, "Ada"))
	fmt.Println(catalog.Default().Plural(Shop.Apples, 1234))
}
)");
  ASSERT_NO_FATAL_FAILURE(compileFixtureInto(dir, app));
  RunResult run = runGo({"run", "."}, app, dir.path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "Willkommen im Quartierladen, Ada!\n1,234 apples\n");
}

// What README.md shows the example command printing: the indented block after "From a
// clean clone it prints:", without its indentation.
std::vector<std::string> readmeExampleOutput() {
  std::istringstream readme(readFile(fs::path(ZAVRIN_SOURCE_DIR) / "README.md"));
  std::vector<std::string> block;
  std::string line;
  bool inside = false;
  while (std::getline(readme, line)) {
    if (!inside) {
      inside = line.ends_with("From a clean clone it prints:");
    } else if (line.starts_with("    ")) {
      block.push_back(line.substr(4));
    } else if (!line.empty() || !block.empty()) {
      break;
    }
  }
  return block;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first line of `shown` that `actual` does not have in its place, or "" when all do:
// shown lines follow each other in `actual` as they do in `shown`, except that a line
// "..." (indented or not) stands for any number of lines left out.
std::string firstLineNotAsShown(const std::vector<std::string>& shown,
                                const std::vector<std::string>& actual) {
  size_t next = 0;
  bool skip = false;
  for (const std::string& line : shown) {
    if (line.find_first_not_of(' ') != std::string::npos &&
        line.substr(line.find_first_not_of(' ')) == "...") {
      skip = true;
      continue;
    }
    size_t at = next;
    while (skip && at < actual.size() && actual[at] != line) ++at;
    if (at >= actual.size() || actual[at] != line) return line;
    next = at + 1;
    skip = false;
  }
  return {};
}

// What the README's example command runs: zavrin in examples/, then `go run .` in
// examples/go with its go.mod as committed (the runtime found at ../../runtime/go).
TEST(GoRuntime, ExampleProgramRendersEveryLanguage) {
  if (!haveGo()) GTEST_SKIP() << "no Go toolchain";
  TempDir dir;
  const fs::path examples = dir / "examples";
  fs::copy(fs::path(ZAVRIN_SOURCE_DIR) / "examples", examples, fs::copy_options::recursive);
  fs::remove_all(examples / "compiled");  // outputs of an earlier example run, if any
  fs::remove_all(examples / "go/const");
  fs::create_directories(examples / "compiled");
  fs::create_directories(examples / "go/const");
  fs::create_directories(dir / "runtime");
  fs::create_directory_symlink(runtimeSourceDir(), dir / "runtime/go");
  const std::string goMod = readFile(examples / "go/go.mod");

  RunOptions inExamples;
  inExamples.cwd = examples;
  RunResult run = runZavrin({}, inExamples);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  RunResult go = runGo({"run", "."}, examples / "go", dir.path());
  ASSERT_EQ(go.status, 0) << go.out << go.err;
  for (const char* line : {
           "== de: Deutsch, falls back to en-US ==\n",
           "== de-AT: Deutsch (Österreich), falls back to de ==\n",
           "== en-US: English (United States) ==\n",
           "== fr: Français, falls back to en-US ==\n",
           "  Cart (1234)     You have 1,234 items in your cart\n",
           "  Total           Summe: 00042.50 EUR\n",
           "  Last login      Letzte Anmeldung: 05.03.2024 um 14:07\n",
           "  Welcome         Bienvenue dans Zavrin Notes, Ada !\n",
           "  Retry (90)      Zavrin Notes could not connect. Retrying later\n",
       }) {
    EXPECT_NE(go.out.find(line), std::string::npos) << line << "\n" << go.out;
  }
  // The README shows the report to the letter and the rendered part with lines left out.
  const std::vector<std::string> readme = readmeExampleOutput();
  auto rendered = std::find_if(readme.begin(), readme.end(),
                               [](const std::string& line) { return line.starts_with("== "); });
  ASSERT_NE(rendered, readme.end()) << "no example output found in README.md";
  EXPECT_EQ(std::vector<std::string>(readme.begin(), rendered), linesOf(run.out))
      << "README.md shows another report than the example run prints:\n" << run.out;
  EXPECT_EQ(firstLineNotAsShown(std::vector<std::string>(rendered, readme.end()), linesOf(go.out)),
            "")
      << "README.md shows this line where the Go example does not print it:\n" << go.out;
  // Running the example leaves its module as committed.
  EXPECT_EQ(readFile(examples / "go/go.mod"), goMod);
  EXPECT_FALSE(fs::exists(examples / "go/go.sum"));
}

}  // namespace
}  // namespace zavrin::e2e
