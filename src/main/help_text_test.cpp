/*
 * Compares the generated help with a complete expected copy, and checks separately how the program
 * name is shortened and that parsed values leave the listing alone. The expected copy depends on
 * the flag definitions in the CommandLine constructor as well as on the headings and mode
 * descriptions in helpText(). A change to the wording, order or default of a flag therefore has to
 * be made in the raw string too.
 */
#include "main/help_text.h"

#include <gtest/gtest.h>

namespace zavrin::cli {
namespace {

// The complete help output for a program named tool.exe.
const char kToolHelp[] = R"(tool.exe [Mode] [flags]:

Modes (Mutually exclusive):
   Directory mode: [No arguments given]
      Processes all files in the “InputPath” directory
      Can be used in conjunction with -w
   File mode: [arg1=language identifier]
      Processes a single language file
      The default language will need to be processed if a compiled dictionary does not exist
      Can be used in conjunction with -s or -f

  -s, --single-file               Mode=File. The default language will not be processed
                                  This will only work if a compiled dictionary already exists
  -f, --fallbacks                 Mode=File. Also process the language’s fallback files
  -w, --watch                     Mode=Directory. Continually watches the directory for relevant changes
                                  Only processes and updates the necessary files when a change is detected
      --create-settings           Create the default settings-zavrin.json file
  -h, --help                      This help prompt

File flags (Modify how non-translation-text-files are interacted with):
  -d, --go-dictionary[=false]     Output the go dictionary files when processing the default language (default true)
  -c, --output-compiled[=false]   Output the compiled translation files and dictionary (default true)
  -i, --ignore-timestamps         Always read from translation text files [ignore compiled files even if they are newer]

The following are for overriding settings from settings-zavrin.json. If not given, the values from the settings file will be used:
  -l, --default-language string   The identifier for the default language
  -p, --input-path string         The directory with the translation text files
  -g, --go-path string            The directory to output the generated Go dictionary files to
                                  Each namespace gets its own directory and file in the format “$NamespaceName/translationIDs.go”
  -o, --output-path string        The directory to output the compiled binary translation files to
                                  Each language gets its own .gtr or .gtr.gz (gzip compressed) file
  -m, --compress-compiled         Whether the compiled binary translation files are saved as .gtr or .gtr.gz (gzip compressed)
  -b, --allow-big-strings         If translation strings can be larger than 64KB
                                  If true, and a large translation is found, then compiled binary files will become larger
  -j, --allow-json-comma          If JSON files can have trailing commas. If true, a sanitization process is ran over the JSON

Command line display modifiers:
See using_in_go.md#ProcessedFile  Mode=Directory, -w, -f

  -t, --table[=false]             Output an ascii table of the processed languages and their flags (default true)
  -v, --verbose                   Output a list of processed files and their processing flags
  -x, --warnings[=false]          Output a list of warnings when processing non-default language translation files (default true)
      --format string             The form of the report: text (the default), gnu, json, sarif or github
      --statistics                Output per language the translated, missing and extra IDs and the share translated
      --strict                    Exit with status 1 when there is any warning
      --min-translated string     Exit with status 1 when a language has less than this percentage of its IDs translated
      --lint                      Also run the additional checks of the translation files, as warnings
      --version                   Output the version and exit

)";

// Covers spaces, blank lines and the ending as well as the words. The raw string closes after an
// empty line because helpText() adds one more newline behind the listing.
TEST(HelpTextTest, MatchesTheFixedLayoutByteForByte) {
  CommandLine commandLine;
  EXPECT_EQ(helpText("tool.exe", commandLine), kToolHelp);
}

// The cases cover both separators, also mixed in one path, a name without a directory, a trailing
// separator and an empty name, the last two giving an empty result.
TEST(HelpTextTest, ShowsOnlyTheProgramFileName) {
  // In the last case only "dir/first" is searched, so the slash at index 3 is the last separator
  // found. The cut is then made in the whole string, which keeps "second/line" with its own slash.
  const std::pair<const char*, const char*> cases[] = {
      {"tool.exe", "tool.exe"},
      {"./tool.exe", "tool.exe"},
      {"C:\\tools\\tool.exe", "tool.exe"},
      {"/usr/local/bin/zavrin", "zavrin"},
      {"a/b\\c/", ""},
      {"", ""},
      {"dir/first\nsecond/line", "first\nsecond/line"},
  };
  // The streamed input names the failing case, and the loop goes on to the remaining ones.
  for (const auto& [invoked, shown] : cases) EXPECT_EQ(programBaseName(invoked), shown) << invoked;
  CommandLine commandLine;
  // Shows that helpText() shortens the name itself. The 25 characters are 6 for "zavrin", 16 for "
  // [Mode] [flags]:", two newlines and the "M" of "Modes".
  EXPECT_EQ(helpText("/opt/x/zavrin", commandLine).substr(0, 25), "zavrin [Mode] [flags]:\n\nM");
}

TEST(HelpTextTest, ValuesGivenBeforeDoNotChangeTheListing) {
  // The listing shows the defaults, not what a command line set.
  CommandLine parsed;
  // Changes one flag of each sort: a bare -t turns the table off, -v turns a switch on, and -p
  // takes "x" as its string. The assertion ends the test if parsing fails, since the comparison
  // below would then say little about parsed values.
  ASSERT_EQ(parsed.parse({"-t", "-v", "-p", "x"}), std::nullopt);
  CommandLine fresh;
  // Both calls use the same program name, so a difference could come only from the state left by
  // parse().
  EXPECT_EQ(helpText("z", parsed), helpText("z", fresh));
}

}  // namespace
}  // namespace zavrin::cli
