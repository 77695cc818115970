/*
 * Checks the text report as one string, with records built in memory. Each test fills a list, runs
 * outputDirData through the report helper and compares the full output, so the order of the blocks
 * and the rules between them are covered too. The cases vary the display switches, the run's error
 * and the two sources of warnings.
 */
#include "main/report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zavrin::cli {
namespace {

using namespace execute;

// Hides the constant of the same name from the header inside this namespace, so the tests hold the
// expected width on their own.
const std::string kRule(80, '-');

// Sets just the fields the text report reads; the rest keep their defaults.
std::shared_ptr<ProcessedFile> record(const std::string& id, ProcessedFileFlag flags,
                                      std::vector<std::string> warnings = {},
                                      text::Error err = std::nullopt) {
  auto file = std::make_shared<ProcessedFile>();
  file->LangIdentifier = id;
  file->Flags = flags;
  file->Warnings = std::move(warnings);
  file->Err = std::move(err);
  return file;
}

std::string report(const ProcessedFileList& list, const text::Error& error, DisplaySwitches display,
                   const std::vector<std::string>& runWarnings = {}) {
  std::ostringstream out;
  outputDirData(out, list, error, runWarnings, display);
  return out.str();
}

// Even with the three switches on, an empty list yields no table, no flag lines and no warnings
// heading. The line feed in the run's error is kept.
TEST(ReportTest, ErrorWithoutListPrintsOnlyTheErrorBlock) {
  EXPECT_EQ(report({}, "Could not read “x/”: gone\nsecond line", {true, true, true}),
            "Errors: Could not read “x/”: gone\nsecond line\n" + kRule + "\n");
}

TEST(ReportTest, SuccessWithDefaultSwitches) {
  // Entered as en, fr, de but expected as de, en, fr: the list orders its records by identifier.
  ProcessedFileList list{
      {"en", record("en", Language_SuccessfullyLoaded | Language_IsDefault | Load_YAML)},
      {"fr", record("fr", Language_SuccessfullyLoaded | Load_JSON,
                    {"ns.a: missing", "ns.b: extra\nwith its own line"})},
      {"de", record("de", Language_SuccessfullyLoaded | Load_JSON)},
  };
  EXPECT_EQ(report(list, std::nullopt, {}),
            "Success\n"
            "|  |Su|De|Lo|Lo|\n"
            "|  |LD|fa|YA|JS|\n"
            "|de|* |  |  |* |\n"
            "|en|* |* |* |  |\n"
            "|fr|* |  |  |* |\n" +
                kRule +
                "\n"
                "Warnings:\n"
                "Lang “fr”: ns.a: missing\n"
                "ns.b: extra\n"
                "with its own line\n");
}

TEST(ReportTest, ErrorsPerLanguageVerboseAndSwitchesOff) {
  ProcessedFileList list{
      {"en", record("en", Language_IsDefault | Load_YAML | OutputSuccess_GoDictionaries)},
      {"fr", record("fr", Load_NotFound | Error_DuringProcessing, {"w1"}, "not found")},
      {"it", record("it", 0, {"w2"})},
  };
  // The switches stand for table, verbose and warnings in that order, so w1 and w2 must not
  // appear. The record without flags still gets its line, with nothing after the colon.
  EXPECT_EQ(report(list, "Processing failed", {false, true, false}),
            "Errors: Processing failed\n"
            "Lang “fr”: not found\n" +
                kRule +
                "\n"
                "en: Language_IsDefault, Load_YAML, OutputSuccess_GoDictionaries\n"
                "fr: Load_NotFound, Error_DuringProcessing\n"
                "it: \n");
}

TEST(ReportTest, NoWarningsNoBlockAndEmptyListNoTable) {
  ProcessedFileList list{{"en", record("en", Load_YAML)}};
  // The warnings switch is on here, yet without a warning neither rule nor heading may be printed.
  EXPECT_EQ(report(list, std::nullopt, {false, false, true}), "Success\n");
  EXPECT_EQ(report({}, std::nullopt, {true, true, true}), "Success\n");
}

TEST(ReportTest, ControlCharactersAreEscapedAndLineFeedsStay) {
  ProcessedFileList list{
      {"en", record("en", Language_IsDefault)},
      {"fr", record("fr", Load_JSON, {"Main.\x1b[2J: Extra translation", "Main.A\xC2\x9B\x07: x"},
                    "Could not load “fr.json”: Main.\x1b]0;t\x07: bad\nMain.Del\x7f: bad")},
  };
  EXPECT_EQ(report(list, "There were errors\x1b[H", {false, false, true}),
            "Errors: There were errors\\x1b[H\n"
            "Lang “fr”: Could not load “fr.json”: Main.\\x1b]0;t\\x07: bad\nMain.Del\\x7f: bad\n" +
                kRule + "\n" + kRule +
                "\nWarnings:\n"
                "Lang “fr”: Main.\\x1b[2J: Extra translation\nMain.A\\u009b\\x07: x\n");
}

TEST(ReportTest, RunWarningsFollowTheLanguagesUnderTheOneHeading) {
  const std::vector<std::string> removed = {
      "Removed compiled file “ja.gtr”: its language file is gone",
      "Could not remove compiled file “ko.gtr”: x\x1b[2J"};
  const ProcessedFileList quiet{{"en", record("en", Language_IsDefault)}};
  ProcessedFileList warned = quiet;
  warned.emplace("fr", record("fr", Load_JSON, {"ns.a: missing"}));
  const std::string lines =
      "Removed compiled file “ja.gtr”: its language file is gone\n"
      "Could not remove compiled file “ko.gtr”: x\\x1b[2J\n";
  // One heading serves both kinds of warning, and the run's own come last without a Lang prefix.
  EXPECT_EQ(report(warned, std::nullopt, {false, false, true}, removed),
            "Success\n" + kRule + "\nWarnings:\nLang “fr”: ns.a: missing\n" + lines);
  // No language has a warning here, so the run's first one has to bring the heading.
  EXPECT_EQ(report(quiet, "There were errors", {false, false, true}, removed),
            "Errors: There were errors\n" + kRule + "\n" + kRule + "\nWarnings:\n" + lines);
  // The switch silences the run's warnings along with the languages' ones.
  EXPECT_EQ(report(warned, std::nullopt, {false, false, false}, removed), "Success\n");
}

}  // namespace
}  // namespace zavrin::cli
