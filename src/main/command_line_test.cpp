/*
 * Checks the command line without running the program: how flag names are derived, which settings
 * a set of flags changes, what the display switches and positional arguments come out as, the
 * wording of parse errors, and the choice of mode. The tests are tables of argument lists, and
 * each row gets a fresh CommandLine because parsing leaves its state in the object. Several rows
 * fix fine points of the flag syntax that users may depend on, such as grouped letters and values
 * attached to a letter.
 */
#include "main/command_line.h"

#include <gtest/gtest.h>

namespace zavrin::cli {
namespace {

using execute::ProcessSettings;

TEST(FixedNameTest, DerivesLongFlagNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"GoDictionary", "go-dictionary"},
      {"AllowBigStrings", "allow-big-strings"},
      {"AllowJsonComma", "allow-json-comma"},
      {"OutputPath", "output-path"},
      {"ABc", "a-bc"},    // the first letter is lowered before splitting
      {"aBCd", "a-bCd"},  // only lower followed by upper splits
      {"", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(fixedName(name), expected) << name;
}

// `expect` is a plain function pointer, so the lambdas in the table must not capture anything.
struct ParseCase {
  std::vector<std::string> args;
  void (*expect)(ProcessSettings&);  // how the settings differ from the defaults
};

TEST(CommandLineTest, FlagsChangeOnlyWhatTheUserGave) {
  // A string flag takes the next argument whatever it looks like, so "--input-path --table" sets
  // the path to "--table". After a single letter the value may follow directly ("-ocomp") or after
  // '=' ("-l=de"), but a '=' with nothing behind it is itself the value, hence "-l=" gives "=".
  // The long form differs: "--input-path=" gives an empty string.
  const ParseCase cases[] = {
      {{}, [](ProcessSettings&) {}},
      {{"-d"}, [](ProcessSettings& s) { s.OutputGoDictionary = false; }},
      {{"--go-dictionary"}, [](ProcessSettings& s) { s.OutputGoDictionary = false; }},
      {{"-d=true"}, [](ProcessSettings&) {}},
      {{"-c", "-i"},
       [](ProcessSettings& s) {
         // Both flags are given bare but go opposite ways: -c is one of the inverted flags, -i is
         // not.
         s.OutputCompiled = false;
         s.IgnoreTimestamps = true;
       }},
      {{"--output-compiled=false", "--output-compiled=T"}, [](ProcessSettings&) {}},
      {{"-p", "dir", "--go-path=go", "-ocomp", "-l=de"},
       [](ProcessSettings& s) {
         s.InputPath = "dir";
         s.GoOutputPath = "go";
         s.CompiledOutputPath = "comp";
         s.DefaultLanguage = "de";
       }},
      {{"-l="}, [](ProcessSettings& s) { s.DefaultLanguage = "="; }},
      {{"--input-path", "--table"}, [](ProcessSettings& s) { s.InputPath = "--table"; }},
      {{"-p", "-x"}, [](ProcessSettings& s) { s.InputPath = "-x"; }},
      {{"--input-path="}, [](ProcessSettings& s) { s.InputPath = ""; }},
      {{"-mbj"},
       [](ProcessSettings& s) {
         s.CompressCompiled = true;
         s.AllowBigStrings = true;
         s.AllowJSONTrailingComma = true;
       }},
      {{"--compress-compiled=0"}, [](ProcessSettings& s) { s.CompressCompiled = false; }},
      {{"-ip", "x"},
       [](ProcessSettings& s) {
         // In a group, a string flag ends the list of letters: here 'p' is last and takes the next
         // argument, while in "-vpx" below it takes the rest of the group, "x".
         s.IgnoreTimestamps = true;
         s.InputPath = "x";
       }},
      {{"-vpx"}, [](ProcessSettings& s) { s.InputPath = "x"; }},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    CommandLine commandLine;
    ASSERT_EQ(commandLine.parse(c.args), std::nullopt) << shown;
    ProcessSettings got;
    commandLine.applyTo(got);
    ProcessSettings want;
    // Starts from the same defaults as `got`, so a row whose function does nothing states that the
    // flags leave the defaults as they are.
    c.expect(want);
    // Comparing the encoded form covers the fields that go into the settings file without naming
    // them. The three switches below are compared directly as well, so their check does not depend
    // on the encoding.
    EXPECT_EQ(execute::encodeSettingsFile(got), execute::encodeSettingsFile(want)) << shown;
    EXPECT_EQ(got.OutputGoDictionary, want.OutputGoDictionary) << shown;
    EXPECT_EQ(got.OutputCompiled, want.OutputCompiled) << shown;
    EXPECT_EQ(got.IgnoreTimestamps, want.IgnoreTimestamps) << shown;
  }
}

TEST(CommandLineTest, UngivenFlagsKeepValuesFromTheSettingsFile) {
  ProcessSettings s;
  // These stand for values read from a file. The one flag given is -g, so applyTo() may touch
  // GoOutputPath and must leave the other three alone.
  s.InputPath = "from-file";
  s.CompressCompiled = false;
  s.OutputGoDictionary = false;
  CommandLine commandLine;
  ASSERT_EQ(commandLine.parse({"-g", "go"}), std::nullopt);
  commandLine.applyTo(s);
  EXPECT_EQ(s.InputPath, "from-file");
  EXPECT_FALSE(s.CompressCompiled);
  EXPECT_FALSE(s.OutputGoDictionary);
  EXPECT_EQ(s.GoOutputPath, "go");
}

TEST(CommandLineTest, DisplaySwitches) {
  struct Case {
    std::vector<std::string> args;
    bool table, verbose, warnings;
    std::vector<std::string> positional;
  };
  // With no flags, table and warnings are on and verbose is off. A boolean flag never takes the
  // next argument, so in "-t false" the word becomes positional and the bare -t switches the table
  // off. In "-xt=1" the value belongs to the last letter, so x is bare and t is on. A lone "-" is
  // positional, and after "--" everything is, even "--bogus".
  const Case cases[] = {
      {{"-t"}, false, false, true, {}},
      {{"-t=true"}, true, false, true, {}},
      {{"--table=false", "-x", "-v"}, false, true, false, {}},
      {{"-tvx"}, false, true, false, {}},
      {{"-t", "false"}, false, false, true, {"false"}},
      {{"--verbose", "true"}, true, true, true, {"true"}},
      {{"-xt=1"}, true, false, false, {}},
      {{"en", "-v", "fr"}, true, true, true, {"en", "fr"}},
      {{"-", "--", "-t", "--bogus"}, true, false, true, {"-", "-t", "--bogus"}},
      {{"", "-v"}, true, true, true, {""}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    CommandLine commandLine;
    ASSERT_EQ(commandLine.parse(c.args), std::nullopt) << shown;
    EXPECT_EQ(commandLine.table(), c.table) << shown;
    EXPECT_EQ(commandLine.verbose(), c.verbose) << shown;
    EXPECT_EQ(commandLine.warnings(), c.warnings) << shown;
    // Stays empty when no positional argument is expected, which differs from the engaged but
    // empty string of the last row.
    std::optional<std::string> first;
    if (!c.positional.empty()) first = c.positional.front();
    EXPECT_EQ(commandLine.identifier(), first) << shown;
  }
}

TEST(CommandLineTest, MalformedCommandLinesGiveTheExactMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // For a bad letter in a group the message shows the rest of the group from that letter on:
  // "-vqt" accepts v and reports 'q' in "-qt". By the same rule "-t=" takes t as a bare flag and
  // then fails on '='. Letters are single bytes: of the two bytes of "é" only the first, 0xC3, is
  // reported, shown as the character U+00C3, which is \xC3\x83 in UTF-8. Values are quoted with
  // escapes, so a tab appears as \t and a stray 0xFF as \xff.
  const Case cases[] = {
      {{"---x"}, "bad flag syntax: ---x"},
      {{"--=x"}, "bad flag syntax: --=x"},
      {{"--nope"}, "unknown flag: --nope"},
      {{"--nope=1"}, "unknown flag: --nope"},
      {{"-q"}, "unknown shorthand flag: 'q' in -q"},
      {{"-vqt"}, "unknown shorthand flag: 'q' in -qt"},
      {{"-t="}, "unknown shorthand flag: '=' in -="},
      {{"-'"}, "unknown shorthand flag: '\\'' in -'"},
      {{"-\x01"}, "unknown shorthand flag: '\\x01' in -\x01"},
      {{"-\xC3\xA9"}, "unknown shorthand flag: '\xC3\x83' in -\xC3\xA9"},
      {{"--input-path"}, "flag needs an argument: --input-path"},
      {{"en", "-l"}, "flag needs an argument: 'l' in -l"},
      {{"-vl"}, "flag needs an argument: 'l' in -l"},
      {{"--table=yes"},
       "invalid argument \"yes\" for \"-t, --table\" flag: parsing \"yes\": invalid syntax"},
      {{"--table="},
       "invalid argument \"\" for \"-t, --table\" flag: parsing \"\": invalid syntax"},
      {{"-v=tRUE"},
       "invalid argument \"tRUE\" for \"-v, --verbose\" flag: parsing \"tRUE\": invalid syntax"},
      {{"--create-settings=2"},
       "invalid argument \"2\" for \"--create-settings\" flag: parsing \"2\": invalid syntax"},
      {{"-d=\"a\tb\xFF\""},
       "invalid argument \"\\\"a\\tb\\xff\\\"\" for \"-d, --go-dictionary\" flag: parsing "
       "\"\\\"a\\tb\\xff\\\"\": invalid syntax"},
  };
  for (const auto& c : cases) {
    CommandLine commandLine;
    EXPECT_EQ(commandLine.parse(c.args), c.message) << c.args.front();
  }
}

TEST(CommandLineTest, ModeSelectionAndConflicts) {
  struct Case {
    std::vector<std::string> args;
    std::variant<Mode, std::string> mode;
  };
  // A second positional argument does not alter the mode, and flags may stand before or after the
  // identifier. The last row shows that mode flags set to false count as not given.
  const Case cases[] = {
      {{}, Mode::Directory},
      {{"-w"}, Mode::Watch},
      {{"en"}, Mode::File},
      {{"en", "fr"}, Mode::File},
      {{"-f", "en"}, Mode::Fallbacks},
      {{"en", "--single-file"}, Mode::SingleFile},
      {{"-s"}, std::string("-s and -f flags cannot be used in mode=Directory")},
      {{"-f"}, std::string("-s and -f flags cannot be used in mode=Directory")},
      {{"-s", "-f", "en"}, std::string("-s -f -w flags cannot be used together")},
      {{"-sw"}, std::string("-s -f -w flags cannot be used together")},
      {{"-w", "en"}, std::string("-w flag cannot be used in mode=File")},
      {{"-w=false", "-s=0", "en"}, Mode::File},
  };
  for (const auto& c : cases) {
    CommandLine commandLine;
    ASSERT_EQ(commandLine.parse(c.args), std::nullopt);
    // The check for an empty list is needed by the first row, where front() would be undefined.
    EXPECT_EQ(commandLine.mode(), c.mode) << (c.args.empty() ? "" : c.args.front());
  }
}

}  // namespace
}  // namespace zavrin::cli
