// Runs the built binary and checks what reaches standard output, standard error and the
// exit status for the front end's own paths: help, malformed flags, the settings file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

using Outcome = zavrin::test_support::RunResult;
using zavrin::test_support::readFile;

// GoogleTest builds a new fixture for each test, so settings and outputs never leak between tests.
// Runs within one test share the directory, and a later run sees what an earlier one left.
class BinaryTest : public ::testing::Test {
 protected:
  Outcome run(const std::vector<std::string>& args) {
    zavrin::test_support::RunOptions options;
    options.cwd = dir_;
    return zavrin::test_support::runZavrin(args, options);
  }

  zavrin::test_support::TempDir temp_;
  // Must stay declared after temp_: members are initialized in declaration order, and this reads
  // temp_.path().
  fs::path dir_ = temp_.path();
};

TEST_F(BinaryTest, HelpGoesToStandardErrorWithTheBareProgramName) {
  // Help wins over the -v beside it, and counts as a failing exit with nothing on standard output.
  Outcome o = run({"--help", "-v"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "zavrin [Mode] [flags]:");
  EXPECT_NE(o.err.find("\n      --create-settings           Create the default"),
            std::string::npos);
  EXPECT_NE(o.err.find("non-default language translation files (default true)\n"),
            std::string::npos);
  // The expected ending is 29 characters long, 27 of text and two line feeds. Help shorter than
  // that would make the subtraction wrap, and substr would throw.
  EXPECT_EQ(o.err.substr(o.err.size() - 29), "Output the version and exit\n\n");
}

TEST_F(BinaryTest, MalformedFlagsExitTwoWithTheMessageOnBothStreams) {
  // The help text is taken from a real run, so the check below holds whatever its wording.
  Outcome help = run({"-h"});
  // The t is accepted and dropped from the group, which is why the message quotes -z and not -tz.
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
  // The file holds the default "translations" although -p named another directory: the flag does
  // not reach the created settings.
  EXPECT_EQ(readFile(dir_ / "settings-zavrin.json"),
            "{\n\t\"DefaultLanguage\": \"en-US\",\n\t\"InputPath\": \"translations\",\n"
            "\t\"GoOutputPath\": \"const\",\n\t\"CompiledOutputPath\": \"compiled\",\n"
            "\t\"GoDictHeader\": \"//goland:noinspection NonAsciiCharacters,GoSnakeCaseUsage\",\n"
            "\t\"CompressCompiled\": true,\n\t\"AllowBigStrings\": false,\n"
            "\t\"AllowJSONTrailingComma\": false\n}\n");

  // Relies on the settings file made above. None of the three directories it names exists, and the
  // run lists all of them instead of stopping at the first.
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

// A default language with two IDs and a French file that lacks one of them.
void writeSmallProject(const fs::path& dir) {
  fs::create_directories(dir / "translations");
  fs::create_directories(dir / "const");
  fs::create_directories(dir / "compiled");
  // An empty object leaves each setting at its default, so the directories made above must carry
  // the default names. Each temporary stream closes at the end of its statement, so the text is on
  // disk before the binary starts.
  std::ofstream(dir / "settings-zavrin.json") << "{}";
  std::ofstream(dir / "translations/en-US.yaml")
      << "Settings:\n  LanguageIdentifier: en-US\n  LanguageName: English\n"
         "  MissingPluralRule: \"?\"\nMain:\n  Hello: Hello\n  Bye: Bye\n";
  std::ofstream(dir / "translations/fr.yaml")
      << "Settings:\n  LanguageIdentifier: fr\n  LanguageName: French\n"
         "  MissingPluralRule: \"?\"\nMain:\n  Hello: Bonjour\n";
}

TEST_F(BinaryTest, PathSettingWithANulByteIsRefusedBeforeAnyRun) {
  // Read up to the NUL byte, the path would name the existing "translations".
  writeSmallProject(dir_);
  // Replaces the "{}" written by the helper. In a raw string the backslash survives, so the file
  // holds the JSON escape and the NUL appears only once it is parsed.
  std::ofstream(dir_ / "settings-zavrin.json") << R"({"InputPath": "translations\u0000x"})";
  Outcome o = run({"-t"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out,
            "Errors: Directory “Input path” at “translations\\x00x/” could not be opened: A path "
            "cannot hold a NUL byte\n" +
                std::string(80, '-') + "\n");
  // The default language would have been compiled to this path, so its absence shows that the run
  // stopped at the check.
  EXPECT_FALSE(fs::exists(dir_ / "compiled/en-US.gtr.gz"));
}

TEST_F(BinaryTest, DisplaySwitchesShapeTheReportOfARealRun) {
  writeSmallProject(dir_);
  // Main.Bye is the ID that fr.yaml lacks. The first two runs expect this block, so -t removes the
  // table but not the warnings.
  const std::string warnings = std::string(80, '-') +
                               "\nWarnings:\n"
                               "Lang “fr”: Main.Bye: Translation is missing from namespace\n";
  Outcome first = run({"-i"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "");
  // The fr row is blank in the second column, which marks the default language, and in the last
  // two, which only en-US fills.
  EXPECT_EQ(first.out,
            "Success\n"
            "|     |Su|De|Lo|Ou|Ou|Ou|\n"
            "|     |LD|fa|YA|CL|CD|GD|\n"
            "|en-US|* |* |* |* |* |* |\n"
            "|fr   |* |  |* |* |  |  |\n" +
                warnings);

  Outcome quiet = run({"-t", "-i", "-d", "-c"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "Success\n" + warnings);

  // One group stands for -t -v -x. The lines name just the first three table columns, as this run
  // reports no outputs, and the warnings are gone although fr still lacks Bye.
  Outcome verbose = run({"-tvx", "-i", "--go-dictionary=false", "-c"});
  EXPECT_EQ(verbose.out,
            "Success\n"
            "en-US: Language_SuccessfullyLoaded, Language_IsDefault, Load_YAML\n"
            "fr: Language_SuccessfullyLoaded, Load_YAML\n");

  // File mode without fallbacks prints the one status line, no warnings.
  Outcome file = run({"fr", "de"});
  // The project has no de file, yet naming de second does not fail the run; naming it as the mode,
  // as below, does.
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.out, "Success\n");

  Outcome missing = run({"-t", "de"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "");
  // Only the quoted name and the single line are checked, which leaves the wording of the error
  // free to change.
  EXPECT_NE(missing.out.find("“de”"), std::string::npos) << missing.out;
  EXPECT_EQ(std::count(missing.out.begin(), missing.out.end(), '\n'), 1) << missing.out;
}

}  // namespace
