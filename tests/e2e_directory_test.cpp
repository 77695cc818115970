// The binary in directory mode on a small project: the report, the outputs, a second run
// from the compiled files, a recompile after the default language changed, and the error
// reports with their exit status.
#include <ctime>

#include "support/e2e_support.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Project;
using test_support::readFile;
using test_support::writeFile;

// The separator line that the report prints before its warnings and after its errors.
const std::string kDashes(80, '-');

// What a full run must leave behind: one compiled file for each of the four languages, the two
// shared compiled files, and the two files under const.
const char* const kOutputs[] = {
    "compiled/dictionary.gtr.gz",      "compiled/variables.gtr.gz",
    "compiled/en-US.gtr.gz",           "compiled/de.gtr.gz",
    "compiled/de-AT.gtr.gz",           "compiled/fr.gtr.gz",
    "const/General/TranslationIDs.go", "const/NamespaceHashes.json",
};

// Copies the fixture project anew for each test, so tests may rewrite its files. It has four
// languages: en-US is the default, fr comes from JSON and the others from YAML.
class DirectoryRun : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    copyFixture("project");
  }
};

TEST_F(DirectoryRun, ReportsSuccessTheTableAndTheWarnings) {
  auto result = run({});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "Success\n"
            "|     |Su|De|Lo|Lo|Ou|Ou|Ou|\n"
            "|     |LD|fa|YA|JS|CL|CD|GD|\n"
            "|de   |* |  |* |  |* |  |  |\n"
            "|de-AT|* |  |* |  |* |  |  |\n"
            "|en-US|* |* |* |  |* |* |* |\n"
            "|fr   |* |  |  |* |* |  |  |\n" +
                kDashes +
                "\nWarnings:\n"
                "Lang “de-AT”: General.Bye: Translation is missing from namespace\n"
                "Lang “fr”: General.Bye: Translation is missing from namespace\n");
  EXPECT_EQ(result.err, "");
  for (const char* output : kOutputs) EXPECT_TRUE(fs::is_regular_file(path(output))) << output;
  // No temporary file may remain beside the finished outputs.
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(DirectoryRun, DisplayFlagsSwitchTheReportParts) {
  auto result = run({"-t", "-x"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Success\n");
  // The first run has left compiled files, so -i is needed to see the YAML and JSON load flags
  // again. The en-US line names no Go dictionary output, which the earlier run already wrote.
  result = run({"-t", "-x", "-v", "-i"});
  EXPECT_EQ(result.out,
            "Success\n"
            "de: Language_SuccessfullyLoaded, Load_YAML, OutputSuccess_CompiledLanguage\n"
            "de-AT: Language_SuccessfullyLoaded, Load_YAML, OutputSuccess_CompiledLanguage\n"
            "en-US: Language_SuccessfullyLoaded, Language_IsDefault, Load_YAML, "
            "OutputSuccess_CompiledLanguage, OutputSuccess_CompiledDictionary\n"
            "fr: Language_SuccessfullyLoaded, Load_JSON, OutputSuccess_CompiledLanguage\n");
}

TEST_F(DirectoryRun, RerunsTakeCompiledFilesAndWriteTheSameBytes) {
  ASSERT_EQ(run({}).status, 0);
  // Covers the whole project directory, so a file that is added, lost or changed by a later run
  // shows up in the comparison.
  const auto first = snapshot(".");
  auto again = run({});
  EXPECT_EQ(again.status, 0);
  // The second run loads each language from its compiled file and writes nothing: the columns for
  // text files and outputs, which would be empty, are missing from the table.
  EXPECT_EQ(again.out,
            "Success\n"
            "|     |Su|De|Lo|\n"
            "|     |LD|fa|Co|\n"
            "|de   |* |  |* |\n"
            "|de-AT|* |  |* |\n"
            "|en-US|* |* |* |\n"
            "|fr   |* |  |* |\n");
  EXPECT_EQ(snapshot("."), first);

  // Compiled again from the text files, every output comes out byte for byte the same.
  fs::remove_all(path("const"));
  // Only the contents have to be made again. The directory itself must exist, since a missing
  // output directory is reported as an error before any processing.
  fs::create_directory(path("const"));
  auto forced = run({"-i"});
  EXPECT_EQ(forced.status, 0) << forced.out;
  EXPECT_EQ(snapshot("."), first);
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(DirectoryRun, ChangedDefaultLanguageRecompilesEveryLanguage) {
  ASSERT_EQ(run({}).status, 0);
  const std::string frBefore = readFile(path("compiled/fr.gtr.gz"));
  std::string text = readFile(path("translations/en-US.yaml"));
  // The two-space indent puts the new entry into the file's last namespace, General, as the
  // warnings checked below show.
  writeFile(path("translations/en-US.yaml"), text + "  Thanks: Thank you\n");
  // Newer than every compiled file however coarse the file times are.
  const timespec later{time(nullptr) + 100, 0};
  // utimensat takes the access time first and the modification time second; both are set 100
  // seconds ahead.
  const timespec times[2] = {later, later};
  ASSERT_EQ(utimensat(AT_FDCWD, path("translations/en-US.yaml").c_str(), times, 0), 0);
  auto result = run({"-t", "-v"});
  EXPECT_EQ(result.status, 0) << result.out;
  // Not one language may come from its compiled file, although only the default language's text
  // changed.
  EXPECT_EQ(result.out.find("Load_Compiled"), std::string::npos) << result.out;
  EXPECT_NE(readFile(path("compiled/fr.gtr.gz")), frBefore);
  for (const char* warning : {"General.Bye: Translation is missing from namespace",
                              "General.Thanks: Translation is missing from namespace"}) {
    // Both the old gap and the one made by the new ID must be reported, which a language taken
    // from its old compiled file would not show.
    EXPECT_NE(result.out.find(warning), std::string::npos) << result.out;
  }
}

TEST_F(DirectoryRun, ErrorReportsAndExitStatus) {
  // The order of the cases matters. The first two must leave the compiled directory empty, and it
  // is not emptied between cases, so they have to come before the two that still write outputs.
  // The second case puts an fr.yaml beside the fixture's fr.json: its content "x" is not a valid
  // language file, yet the report names the repeated identity. Reports ending in "|" go on with
  // the table.
  struct Case {
    const char* name;
    const char* file;  // rewritten with `bytes`
    std::string bytes;
    std::string report;  // the start of standard output
    bool compiledEmpty;  // nothing at all is written
  } cases[] = {
      {"default language broken", "translations/en-US.yaml", "Settings: [",
       "Errors: Default language error: Could not load language file “en-US.yaml”: Error "
       "reading the file: ",
       true},
      {"identity found again", "translations/fr.yaml", "x",
       "Errors: Language identity “fr” found again in file: fr.yaml\n" + kDashes + "\n", true},
      {"other language broken", "translations/de-AT.yaml",
       "Settings:\n  LanguageIdentifier: de\n  LanguageName: X\n  MissingPluralRule: x\n",
       "Errors: There were errors while processing files\nLang “de-AT”: Language file "
       "“de-AT.yaml” language identifier “de” does not match\n" +
           kDashes + "\n|",
       false},
      {"missing fallback", "translations/de-AT.yaml",
       "Settings:\n  LanguageIdentifier: de-AT\n  LanguageName: X\n  MissingPluralRule: x\n"
       "  FallbackLanguage: it\n",
       "Errors: There were errors while processing fallbacks\nLang “de-AT”: Fallback “it” does "
       "not exist\n" +
           kDashes + "\n|",
       false},
  };
  for (const auto& c : cases) {
    // An empty string stands for a file the fixture doesn't have, such as fr.yaml.
    const std::string original = fs::exists(path(c.file)) ? readFile(path(c.file)) : std::string();
    writeFile(path(c.file), c.bytes);
    // With -i the text files are read even when an earlier case has left compiled ones.
    auto result = run({"-i"});
    EXPECT_EQ(result.status, 1) << c.name;
    // Only the start is compared, because the parser's own message or the table follows.
    EXPECT_TRUE(result.out.starts_with(c.report)) << c.name << "\n" << result.out;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(fs::is_empty(path("compiled")), c.compiledEmpty) << c.name;
    // Undoes the case so that the next one starts from the fixture's sources. The checks above are
    // EXPECTs, so a failed one doesn't skip this.
    if (original.empty()) {
      fs::remove(path(c.file));
    } else {
      writeFile(path(c.file), original);
    }
  }
}

TEST_F(DirectoryRun, SettingsErrorsAreReportedWithoutProcessing) {
  fs::remove_all(path("compiled"));
  // A regular file under the expected name: the path exists, so the error must be about its type
  // and not about a missing directory.
  writeFile(path("compiled"), "a file where a directory belongs");
  auto result = run({});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.starts_with("Errors: ")) << result.out;
  EXPECT_NE(result.out.find("but it is not a directory"), std::string::npos) << result.out;
  // Ending on the dashes means that no table or warnings follow the errors.
  EXPECT_TRUE(result.out.ends_with(kDashes + "\n")) << result.out;
  EXPECT_FALSE(fs::exists(path("const/NamespaceHashes.json")));
}

}  // namespace
}  // namespace zavrin::e2e

namespace zavrin::e2e {
namespace {

// Uses the bare project directory without the fixture, since the test brings in the example's own
// files.
class ExampleRun : public Project {};

// The example project compiles cleanly, and a rerun from its compiled files, and one from
// its text files again, leave every output byte for byte the same.
TEST_F(ExampleRun, ExampleProjectCompilesAndRerunsIdentically) {
  const fs::path example = fs::path(ZAVRIN_SOURCE_DIR) / "examples";
  // Only the settings and the translations are copied, so the outputs compared below come from
  // these runs.
  fs::copy(example / "settings-zavrin.json", path("settings-zavrin.json"));
  fs::copy(example / "translations", path("translations"), fs::copy_options::recursive);
  fs::create_directories(path("compiled"));
  fs::create_directories(path("go/const"));  // the constants go into the example's Go module
  auto first = run({"-x"});
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_TRUE(first.out.starts_with("Success\n")) << first.out;
  const auto outputs = snapshot(".");
  // The compiled files are in place now, so this run can load them and must leave the snapshot
  // unchanged.
  EXPECT_EQ(run({}).status, 0);
  EXPECT_EQ(snapshot("."), outputs);
  // Removing the constants forces the last run to write them again; otherwise the comparison could
  // pass on the files of the first run.
  fs::remove_all(path("go/const"));
  fs::create_directories(path("go/const"));
  EXPECT_EQ(run({"-i"}).status, 0);
  EXPECT_EQ(snapshot("."), outputs);
  EXPECT_TRUE(leftoverTempFiles().empty());
}

}  // namespace
}  // namespace zavrin::e2e
