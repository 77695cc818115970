// A change of the default language's variable declarations alone keeps the dictionary (the
// same namespaces and IDs), yet every other language's compiled file names variables by
// their old positions. Each run that changes them compiles the other languages again, so
// that their warnings are reported and the Go runtime renders what their texts say; a run
// that compiles only some languages leaves the rest to be compiled by the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e_support.h"
#include "support/go_support.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::haveGo;
using test_support::runBinary;
using test_support::runGo;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::runtimeSourceDir;
using test_support::useRuntime;
using test_support::writeFile;

// The default language with `declarations` (indented for a translation's object) for both
// of its translations, Shop.Total (index 0) and Shop.Items (index 1).
std::string defaultLanguage(const std::string& declarations, const std::string& total) {
  return "Settings:\n  LanguageIdentifier: en-US\n  LanguageName: English\n"
         "  MissingPluralRule: \"^\"\nShop:\n  Total:\n" +
         declarations + "    \"^\": \"" + total + "\"\n  Items:\n" + declarations +
         "    \"^\": \"{{.Order}}: {{.Amount}}\"\n";
}

const std::string kDeclarations = "    Amount: Floating\n    Order: Integer\n";

// The other languages declare their variables as the default language did when they were
// written; a translation's records name its own declarations by position.
const std::string kFrench =
    "Settings:\n  LanguageIdentifier: fr\n  LanguageName: Français\n"
    "  MissingPluralRule: \"^\"\nShop:\n"
    "  Total:\n    Amount: Floating\n    Order: Integer\n"
    "    \"^\": \"Total {{.Amount}} (commande n°{{.Order}})\"\n"
    "  Items:\n    Amount: Floating\n    Order: Integer\n    \"^\": \"{{.Order}} : {{.Amount}}\"\n";
const std::string kGerman =
    "Settings:\n  LanguageIdentifier: de\n  LanguageName: Deutsch\n"
    "  MissingPluralRule: \"^\"\nShop:\n"
    "  Total:\n    Amount: Floating\n    Order: Integer\n"
    "    \"^\": \"Summe {{.Amount}} (Bestellung {{.Order}})\"\n"
    "  Items:\n    Amount: Floating\n    Order: Integer\n    \"^\": \"{{.Order}}: {{.Amount}}\"\n";

class VariableChanges : public test_support::Project {
 protected:
  void SetUp() override {
    fs::create_directories(path("translations"));
    fs::create_directories(path("compiled"));
    fs::create_directories(path("const"));
    writeFile(path("settings-zavrin.json"), "{}");
    save("en-US.yaml", defaultLanguage(kDeclarations, "Total {{.Amount}} (order #{{.Order}})"));
    save("fr.yaml", kFrench);
    save("de.yaml", kGerman);
    RunResult first = run({});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    // Everything is up to date now: the other languages come from their compiled files.
    RunResult again = run({"-v"});
    ASSERT_EQ(again.status, 0) << again.out;
    ASSERT_TRUE(takenFromCompiled(again.out, "fr")) << again.out;
    ASSERT_TRUE(takenFromCompiled(again.out, "de")) << again.out;
  }

  // Writes a text file, newer than every compiled file however coarse the file times are:
  // written again until the clock has moved past them.
  void save(const std::string& name, const std::string& text) {
    const fs::path file = path("translations/" + name);
    fs::file_time_type newest = fs::file_time_type::min();
    for (const auto& entry : fs::directory_iterator(path("compiled"))) {
      newest = std::max(newest, entry.last_write_time());
    }
    writeFile(file, text);
    while (fs::last_write_time(file) <= newest) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      writeFile(file, text);
    }
  }

  // Whether the verbose listing of `out` says that `identifier` came from its compiled file.
  static bool takenFromCompiled(const std::string& out, const std::string& identifier) {
    const size_t line = out.find("\n" + identifier + ": ");
    if (line == std::string::npos) return false;
    const std::string flags = out.substr(line, out.find('\n', line + 1) - line);
    return flags.find("Load_Compiled") != std::string::npos;
  }

  // The Go runtime's renderings of `requests` ("<language> <index> <argument>...", see
  // tests/render_tool) from compiled/.
  std::vector<std::string> render(const std::vector<std::string>& requests) {
    if (renderTool_.empty()) {
      const fs::path module = path("render_tool");
      fs::copy(fs::path(ZAVRIN_SOURCE_DIR) / "tests/render_tool", module,
               fs::copy_options::recursive);
      useRuntime(module, runtimeSourceDir(), dir_);
      RunResult build = runGo({"build", "-o", (dir_ / "render").string(), "."}, module, dir_);
      EXPECT_EQ(build.status, 0) << build.out << build.err;
      renderTool_ = dir_ / "render";
    }
    std::vector<std::string> args{path("compiled").string(), "en-US"};
    args.insert(args.end(), requests.begin(), requests.end());
    RunResult rendered = runBinary(renderTool_.string(), args, RunOptions{});
    EXPECT_EQ(rendered.status, 0) << rendered.out << rendered.err;
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = rendered.out.find('\n', at)) != std::string::npos; at = nl + 1) {
      lines.push_back(rendered.out.substr(at, nl - at));
    }
    return lines;
  }

  fs::path renderTool_;
};

TEST_F(VariableChanges, EveryOtherLanguageIsCompiledAgainAndRendersItsText) {
  struct Case {
    const char* change;
    std::string declarations;
    std::string total;      // the default language's text of Shop.Total
    std::string arguments;  // Shop.Total's, in the new declaration order
    std::vector<std::string> warnings;  // about the other languages' own declarations
    // Shop.Total in fr and de: their own declarations, which the warnings say no longer
    // match, decide which argument each variable takes.
    std::vector<std::string> rendered;
  } cases[] = {
      {"two declarations swapped",
       "    Order: Integer\n    Amount: Floating\n",
       "Total {{.Amount}} (order #{{.Order}})",
       "i:1234 f:42.5",
       {"Shop.Items: Variable #1 does not match the default language",
        "Variable #2 does not match the default language"},
       {"Total %!f(int64=1234) (commande n°%!d(float64=42.5))",
        "Summe %!f(int64=1234) (Bestellung %!d(float64=42.5))"}},
      {"one declaration added in front",
       "    Currency: String\n    Amount: Floating\n    Order: Integer\n",
       "Total {{.Amount}} {{.Currency}} (order #{{.Order}})",
       "s:EUR f:42.5 i:1234",
       {"Shop.Items: Number of variables (2) does not match the default language (3)"},
       {"Total %!f(string=EUR) (commande n°%!d(float64=42.5))",
        "Summe %!f(string=EUR) (Bestellung %!d(float64=42.5))"}},
      {"one type changed",
       "    Amount: Floating\n    Order: String\n",
       "Total {{.Amount}} (order #{{.Order}})",
       "f:42.5 s:A-17",
       {"Shop.Items: Variable #2 does not match the default language"},
       {"Total 42.500000 (commande n°%!d(string=A-17))",
        "Summe 42.500000 (Bestellung %!d(string=A-17))"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    save("en-US.yaml", defaultLanguage(c.declarations, c.total));
    RunResult changed = run({"-v"});
    ASSERT_EQ(changed.status, 0) << changed.out << changed.err;
    EXPECT_FALSE(takenFromCompiled(changed.out, "fr")) << changed.out;
    EXPECT_FALSE(takenFromCompiled(changed.out, "de")) << changed.out;
    for (const auto& warning : c.warnings) {
      EXPECT_NE(changed.out.find(warning), std::string::npos) << warning << "\n" << changed.out;
    }
    if (haveGo()) {
      EXPECT_EQ(render({"fr 0 " + c.arguments, "de 0 " + c.arguments}), c.rendered);
    }
    // Back to the start, so that each case changes the same project.
    save("en-US.yaml", defaultLanguage(kDeclarations, "Total {{.Amount}} (order #{{.Order}})"));
    ASSERT_EQ(run({}).status, 0);
  }
}

TEST_F(VariableChanges, AnEditThatKeepsTheVariablesKeepsTheCompiledFiles) {
  save("en-US.yaml", defaultLanguage(kDeclarations, "Your total: {{.Amount}} (#{{.Order}})"));
  RunResult edited = run({"-v"});
  ASSERT_EQ(edited.status, 0) << edited.out;
  EXPECT_FALSE(takenFromCompiled(edited.out, "en-US")) << edited.out;
  EXPECT_TRUE(takenFromCompiled(edited.out, "fr")) << edited.out;
  EXPECT_TRUE(takenFromCompiled(edited.out, "de")) << edited.out;
  // The next run still finds them up to date: the rewritten variable dictionary kept the
  // time of the variables' last change.
  RunResult again = run({"-v"});
  EXPECT_TRUE(takenFromCompiled(again.out, "fr")) << again.out;
  EXPECT_TRUE(takenFromCompiled(again.out, "de")) << again.out;
}

// A variable dictionary dated in the future (copied from a machine whose clock is ahead)
// costs one run that compiles everything, not every run until the clock catches up.
TEST_F(VariableChanges, AVariableDictionaryFromTheFutureIsDatedAnewOnce) {
  const timespec later{time(nullptr) + 86400, 0};
  const timespec times[2] = {later, later};
  ASSERT_EQ(utimensat(AT_FDCWD, path("compiled/variables.gtr.gz").c_str(), times, 0), 0);
  ASSERT_EQ(run({}).status, 0);
  RunResult next = run({"-v"});
  ASSERT_EQ(next.status, 0) << next.out;
  for (const char* identifier : {"en-US", "fr", "de"}) {
    EXPECT_TRUE(takenFromCompiled(next.out, identifier)) << identifier << "\n" << next.out;
  }
}

TEST_F(VariableChanges, FileModeLeavesTheOtherLanguagesToTheNextRun) {
  const std::string base =
      defaultLanguage(kDeclarations, "Total {{.Amount}} (order #{{.Order}})");
  const std::string swapped = defaultLanguage("    Order: Integer\n    Amount: Floating\n",
                                              "Total {{.Amount}} (order #{{.Order}})");
  // Plain file mode prints the status only; with fallbacks it prints the report.
  const struct {
    std::vector<std::string> args;
    bool reports;
  } modes[] = {{{"fr"}, false}, {{"-f", "fr"}, true}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.args.back() + (mode.reports ? " with fallbacks" : ""));
    save("en-US.yaml", base);
    ASSERT_EQ(run({}).status, 0);
    save("en-US.yaml", swapped);
    RunResult fileMode = run(mode.args);
    ASSERT_EQ(fileMode.status, 0) << fileMode.out << fileMode.err;
    EXPECT_EQ(fileMode.out.find("Shop.Items: Variable #1 does not match the default language") !=
                  std::string::npos,
              mode.reports)
        << fileMode.out;
    // German was not part of that run; its compiled file is older than the new variables.
    RunResult directory = run({"-v"});
    ASSERT_EQ(directory.status, 0) << directory.out;
    EXPECT_FALSE(takenFromCompiled(directory.out, "de")) << directory.out;
    EXPECT_NE(directory.out.find("Lang “de”: Shop.Total: Variable #1 does not match the default "
                                 "language"),
              std::string::npos)
        << directory.out;
    EXPECT_TRUE(takenFromCompiled(directory.out, "fr")) << directory.out;
  }
}

}  // namespace
}  // namespace zavrin::e2e
