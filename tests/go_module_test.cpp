// The Go files generated for the example project compile with the Go toolchain against the
// runtime package, offline, and their constants carry the numbers of the compiled dictionary.
#include <gtest/gtest.h>

#include <sstream>

#include "execute/language_files.h"
#include "format/file_stream.h"
#include "support/go_support.h"
#include "support/run_binary.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::haveGo;
using test_support::runGo;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::runtimeSourceDir;
using test_support::runZavrin;
using test_support::TempDir;
using test_support::useRuntime;

TEST(GeneratedGoModule, BuildsAndItsConstantsMatchTheDictionary) {
  if (!haveGo()) GTEST_SKIP() << "no Go toolchain";
  TempDir dir;
  const fs::path project = dir / "project";
  const fs::path module = dir / "module";
  // Working on copies in a temporary directory keeps the generated files out of the source tree.
  fs::copy(fs::path(ZAVRIN_SOURCE_DIR) / "examples", project, fs::copy_options::recursive);
  fs::copy(fs::path(ZAVRIN_SOURCE_DIR) / "tests/go_module", module, fs::copy_options::recursive);
  fs::remove_all(project / "compiled");  // outputs of an earlier example run, if any
  fs::remove_all(project / "go/const");
  fs::create_directories(project / "compiled");
  fs::create_directories(module / "const");
  RunOptions inProject;
  inProject.cwd = project;
  // The output path is relative to the project, the working directory, while the constants go by
  // full path into the Go module that will import them.
  RunResult run = runZavrin({"-g", (module / "const").string(), "-o", "compiled"}, inProject);
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  // A fatal assertion inside a helper ends only the helper, so this wrapper is what stops the
  // test.
  ASSERT_NO_FATAL_FAILURE(useRuntime(module, runtimeSourceDir(), dir.path()));
  RunResult go = runGo({"run", "."}, module, dir.path());
  ASSERT_EQ(go.status, 0) << go.out << go.err;

  execute::CurrentDictionary dict;
  auto source = format::FileSource::open((project / "compiled/dictionary.gtr.gz").string());
  ASSERT_TRUE(source.ok()) << *source.error;
  // The expected numbers come from the compiled dictionary rather than the generated constants, so
  // the two outputs check each other.
  auto loaded = execute::LanguageBinaryFileCompiled.LoadDictionary(dict, *source.value, true);
  ASSERT_FALSE(loaded.error) << loaded.error->message;
  std::istringstream lines(go.out);
  std::string name;
  unsigned value = 0;
  int checked = 0;
  // The program prints a name and a number per constant. A line "Main.Count 2" would split at the
  // first dot into namespace Main and ID Count, whose index must be 2. An unknown name makes `at`
  // throw, which also fails the test.
  while (lines >> name >> value) {
    auto dot = name.find('.');
    const auto& ns = dict->namespaces.at(name.substr(0, dot));
    EXPECT_EQ(value, ns.ids.at(name.substr(dot + 1))) << name;
    ++checked;
  }
  // Without this, a program that printed nothing would pass, since the loop would never run.
  EXPECT_GT(checked, 0) << go.out;
}

}  // namespace
}  // namespace zavrin::e2e
