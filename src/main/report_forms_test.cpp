/*
 * Pins the exact text of the line builders, the SARIF path escaping and the two percentage
 * formatters. The cases compare whole strings, so a change in escaping or in the order of parts
 * shows up at once. No run is needed: diagnostics are made by hand and passed straight to the
 * functions.
 */
#include "main/report_forms.h"

#include <gtest/gtest.h>

namespace zavrin::cli {
namespace {

using text::Diagnostic;
using text::DiagnosticCode;
using text::Severity;

Diagnostic diagnostic(std::string file, uint32_t line, uint32_t column, std::string message,
                      Severity severity = Severity::Warning) {
  Diagnostic d;
  d.severity = severity;
  d.code = DiagnosticCode::Missing;
  d.message = std::move(message);
  d.file = std::move(file);
  d.at = {line, column};
  return d;
}

TEST(ReportFormLines, GithubCommandsEscapeDataAndProperties) {
  struct Case {
    Diagnostic d;
    const char* line;
  };
  const Case cases[] = {
      {diagnostic("translations/fr.yaml", 41, 3, "Main.Bye: Translation is missing"),
       "::warning file=translations/fr.yaml,line=41,col=3,title=missing::Main.Bye: Translation "
       "is missing"},
      // % first, then the line breaks; a property also escapes : and ,
      {diagnostic("a,b:c%.yaml", 0, 0, "100% done\r\nnext: a, b", Severity::Error),
       "::error file=a%2Cb%3Ac%25.yaml,title=missing::100%25 done%0D%0Anext: a, b"},
      {diagnostic("", 0, 0, "no file"), "::warning title=missing::no file"},
      // Control bytes of a property are escaped as those of the message are.
      {diagnostic("a\x1b[2J\tb.yaml", 1, 2, "x\x1b[2J"),
       "::warning file=a\\x1b[2J\\x09b.yaml,line=1,col=2,title=missing::x\\x1b[2J"},
  };
  for (const Case& c : cases) EXPECT_EQ(githubLine(c.d), c.line);
}

TEST(ReportFormLines, GnuLinesNameWhatTheyHave) {
  EXPECT_EQ(gnuLine(diagnostic("translations/fr.yaml", 41, 3, "Main.Bye: missing")),
            "translations/fr.yaml:41:3: warning: Main.Bye: missing [missing]");
  EXPECT_EQ(gnuLine(diagnostic("fr.yaml", 0, 0, "whole file", Severity::Error)),
            "fr.yaml: error: whole file [missing]");
  // One line, whatever the message holds.
  EXPECT_EQ(gnuLine(diagnostic("", 0, 0, "two\nlines")),
            "zavrin: warning: two\\x0alines [missing]");
}

TEST(ReportFormLines, SarifUrisEscapeReservedBytes) {
  EXPECT_EQ(sarifUri("translations/fr.yaml"), "translations/fr.yaml");
  EXPECT_EQ(sarifUri("my dir/fr#1.yaml"), "my%20dir/fr%231.yaml");
  // The letter ü is two bytes in UTF-8, C3 and BC, and each is escaped separately.
  EXPECT_EQ(sarifUri("/abs/ü.yaml"), "file:///abs/%C3%BC.yaml");
}

TEST(ReportFormLines, PercentagesAreNeverRoundedUp) {
  EXPECT_EQ(percentText(100), "100");
  // 66.666... gives 666 whole tenths, hence 66.6 where rounding would print 66.7.
  EXPECT_EQ(percentText(200.0 / 3), "66.6");
  EXPECT_EQ(percentText(99.99), "99.9");
  EXPECT_EQ(percentText(0), "0");
  EXPECT_EQ(percentText(12.5), "12.5");
  // Half a tenth is cut to none, and a whole number is shown without a decimal.
  EXPECT_EQ(percentText(0.05), "0");
  // A minimum is shown as it was given.
  EXPECT_EQ(minimumText(99.95), "99.95");
  EXPECT_EQ(minimumText(50), "50");
  EXPECT_EQ(minimumText(0.5), "0.5");
}

}  // namespace
}  // namespace zavrin::cli
