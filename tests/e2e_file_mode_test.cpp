// The binary in file mode: one language with the default language, with its fallback
// chain (-f), or against the compiled dictionary only (-s).
#include "support/e2e_support.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Project;
using test_support::writeFile;

// Runs the binary for a single named language and checks the exact output and which files appear.
// SetUp only copies the fixture and compiles nothing, so a compiled file found later was written
// by a run of the test itself. Where a test needs an earlier result, such as the dictionary for
// -s, it makes that run first.
class FileModeRun : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    copyFixture("project");
  }
};

TEST_F(FileModeRun, OneLanguagePrintsOnlyTheStatusLine) {
  auto result = run({"de-AT"});
  EXPECT_EQ(result.status, 0) << result.out;
  // Compares the whole output: the missing General.Bye of de-AT, which the report with -f lists,
  // is not mentioned here.
  EXPECT_EQ(result.out, "Success\n");
  EXPECT_EQ(result.err, "");
  // Naming de-AT also compiles the default language and writes the dictionary and the Go
  // constants.
  for (const char* written : {"compiled/en-US.gtr.gz", "compiled/de-AT.gtr.gz",
                              "compiled/dictionary.gtr.gz", "const/General/TranslationIDs.go"}) {
    EXPECT_TRUE(fs::exists(path(written))) << written;
  }
  // Neither its fallback nor any other language is touched.
  EXPECT_FALSE(fs::exists(path("compiled/de.gtr.gz")));
  EXPECT_FALSE(fs::exists(path("compiled/fr.gtr.gz")));
}

TEST_F(FileModeRun, FallbacksProcessTheChainAndPrintTheReport) {
  auto result = run({"-f", "de-AT"});
  EXPECT_EQ(result.status, 0) << result.out;
  // The rows are in order of name, not of the chain: de comes before de-AT, which falls back to
  // it. Only en-US has marks in the last two columns.
  EXPECT_EQ(result.out,
            "Success\n"
            "|     |Su|Lo|Ou|Ou|Ou|\n"
            "|     |LD|YA|CL|CD|GD|\n"
            "|de   |* |* |* |  |  |\n"
            "|de-AT|* |* |* |  |  |\n"
            "|en-US|* |* |* |* |* |\n" +
                std::string(80, '-') +
                "\nWarnings:\n"
                "Lang “de-AT”: General.Bye: Translation is missing from namespace\n");
  EXPECT_FALSE(fs::exists(path("compiled/fr.gtr.gz")));
}

TEST_F(FileModeRun, SingleFileNeedsTheCompiledDictionary) {
  auto result = run({"-s", "fr"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Loading compiled dictionary failed\n");
  EXPECT_FALSE(fs::exists(path("compiled/fr.gtr.gz")));

  // Processing the default language writes the dictionary that the first attempt lacked.
  ASSERT_EQ(run({"en-US"}).status, 0);
  // The default language's text file must exist but is not read.
  writeFile(path("translations/en-US.yaml"), "Settings: [");
  // The list opened by "[" is never closed, which is invalid YAML, so a run that parsed this file
  // could not succeed.
  result = run({"-s", "fr"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, "Success\n");
  EXPECT_TRUE(fs::exists(path("compiled/fr.gtr.gz")));
}

TEST_F(FileModeRun, ErrorsPrintOneLineAndExitWithOne) {
  // The shortest possible loop: nl names itself as its fallback.
  writeFile(path("translations/nl.yaml"),
            "Settings:\n  LanguageIdentifier: nl\n  LanguageName: N\n  MissingPluralRule: x\n"
            "  FallbackLanguage: nl\n");
  // The second case would lead back into translations/ if it were joined as a path; it has to end
  // as a name that is not found.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"it"}, "File for “it” was not found starting from “it”\n"},
      {{"../translations/de"},
       "File for “../translations/de” was not found starting from "
       "“../translations/de”\n"},
      {{"-f", "nl"}, "Errors: File “nl.yaml” has a fallback loop on “nl” starting from “nl”\n"},
  };
  for (const auto& c : cases) {
    auto result = run(c.args);
    EXPECT_EQ(result.status, 1) << c.args.back();
    // Compares the beginning only, so each expected text has to open the output.
    EXPECT_TRUE(result.out.starts_with(c.out)) << result.out;
  }
}

}  // namespace
}  // namespace zavrin::e2e
