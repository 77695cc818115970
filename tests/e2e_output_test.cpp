// What the binary prints and leaves behind for a user to rely on: a standard output that
// cannot be written ends in a message and status 1, names from translation files reach
// the terminal without control characters, and the Go file of a namespace that left the
// dictionary goes away unless someone changed it.
#include <gmock/gmock.h>

#include "support/e2e_support.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Project;
using test_support::readFile;
using test_support::RunResult;
using test_support::StdoutTo;
using test_support::writeFile;
using ::testing::HasSubstr;
using ::testing::Not;

class OutputRun : public Project {
 protected:
  void SetUp() override {
    Project::SetUp();
    copyFixture("project");
  }

  RunResult runTo(StdoutTo stdoutTo, const std::vector<std::string>& args) const {
    test_support::RunOptions options;
    options.cwd = dir_;
    options.stdoutTo = stdoutTo;
    options.timeoutSeconds = 30;
    return test_support::runZavrin(args, options);
  }
};

// Bytes a terminal would act on: C0 except the line feed, DEL, and C1 in UTF-8.
std::string rawControls(const std::string& text) {
  std::string found;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if ((c < 0x20 && c != '\n') || c == 0x7F || c1) found += "@" + std::to_string(i) + " ";
  }
  return found;
}

TEST_F(OutputRun, UnwritableStandardOutputEndsWithAMessageAndStatusOne) {
  const struct {
    StdoutTo to;
    const char* cause;
  } outputs[] = {
      {StdoutTo::DevFull, "No space left on device"},
      {StdoutTo::Closed, "Bad file descriptor"},
      {StdoutTo::BrokenPipe, "Broken pipe"},
  };
  // Directory mode prints the report, file mode its one line; the watch ends at its first
  // event instead of watching on with nobody to tell.
  const std::vector<std::string> modes[] = {{}, {"fr"}, {"-w"}};
  for (const auto& output : outputs) {
    for (const auto& args : modes) {
      fs::remove_all(path("compiled"));
      fs::create_directories(path("compiled"));
      const std::string label = std::string(output.cause) + " " + (args.empty() ? "" : args[0]);
      RunResult result = runTo(output.to, args);
      EXPECT_EQ(result.status, 1) << label;
      EXPECT_EQ(result.err,
                "Could not write to standard output: " + std::string(output.cause) + "\n")
          << label;
      // The outputs were written all the same, and none was written with the report.
      EXPECT_TRUE(fs::exists(path("compiled/dictionary.gtr.gz"))) << label;
      EXPECT_TRUE(fs::exists(path("compiled/fr.gtr.gz"))) << label;
      EXPECT_THAT(readFile(path("const/General/TranslationIDs.go")), Not(HasSubstr("Success")));
    }
  }
  // A failing run keeps its own status.
  RunResult failed = runTo(StdoutTo::DevFull, {"xx"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "Could not write to standard output: No space left on device\n");
}

TEST_F(OutputRun, ControlCharactersOfNamesArePrintedAsEscapes) {
  // Names of fr.json (JSON escapes) and how the report shows them.
  const struct {
    const char* json;
    const char* shown;
  } names[] = {
      {"\\u001b]0;pwned\\u0007", "\\x1b]0;pwned\\x07"},  // retitles the terminal
      {"\\u001b[2J", "\\x1b[2J"},                        // clears it
      {"Bell\\u0007", "Bell\\x07"},
      {"Del\\u007f", "Del\\x7f"},
      {"Csi\\u009b2J", "Csi\\u009b2J"},  // C1 CSI
      {"Tab\\tLine\\nFeed", "Tab\\x09Line\\x0aFeed"},
      {"Plain", "Plain"},
      {"Öl_€", "Öl_€"},
  };
  std::string extra;
  for (const auto& name : names) extra += ", \"" + std::string(name.json) + "\": \"x\"";
  writeFile(path("translations/fr.json"),
            "{\"Settings\": {\"LanguageIdentifier\": \"fr\", \"LanguageName\": \"Fr\", "
            "\"MissingPluralRule\": \"^\"},\n\"General\": {\"Hello\": {\"Name\": \"String\", "
            "\"^\": \"Bonjour {{.Name}}\"}, \"Items\": \"x\", \"Bye\": \"y\"" +
                extra + "}}\n");
  writeFile(path("translations/de.yaml"),
            "Settings: {LanguageIdentifier: de, LanguageName: De, MissingPluralRule: \"^\"}\n"
            "General:\n  Hello: {Name: String, \"^\": Hallo}\n  Items: {\"\\e[2J\": x}\n");
  RunResult result = run({});
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_EQ(rawControls(result.out), "") << result.out;
  for (const auto& name : names) {
    EXPECT_THAT(result.out, HasSubstr("General." + std::string(name.shown) +
                                      ": Extra translation in "
                                      "namespace\n"));
  }
  EXPECT_THAT(result.out, HasSubstr("Lang “de”: Could not load language file “de.yaml”: "
                                    "General.Items: “\\x1b[2J” is not a valid variable name\n"));
}

TEST_F(OutputRun, GoFileOfARemovedNamespaceGoesUnlessItWasChanged) {
  const std::string settings =
      "Settings: {LanguageIdentifier: en-US, LanguageName: English, MissingPluralRule: \"^\"}\n";
  const std::string general =
      "General:\n  Hello: {Name: String, \"^\": \"Hello {{.Name}}\"}\n"
      "  Items: \"{{.PluralCount}} items\"\n  Bye: Goodbye\n";
  writeFile(path("translations/en-US.yaml"),
            settings + general + "Old: {Gone: gone}\nEdited: {Mine: mine}\n");
  ASSERT_EQ(run({}).status, 0);
  writeFile(path("const/Edited/TranslationIDs.go"),
            readFile(path("const/Edited/TranslationIDs.go")) + "// kept by hand\n");
  const std::string hashes = readFile(path("const/NamespaceHashes.json"));

  writeFile(path("translations/en-US.yaml"), settings + general);
  // Newer than the compiled files however coarse the clock, so that it is read again.
  fs::last_write_time(path("translations/en-US.yaml"),
                      fs::file_time_type::clock::now() + std::chrono::seconds(10));
  RunResult result = run({});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_FALSE(fs::exists(path("const/Old")));
  EXPECT_THAT(readFile(path("const/Edited/TranslationIDs.go")), HasSubstr("// kept by hand\n"));
  EXPECT_THAT(result.out,
              HasSubstr("\nLang “en-US”: Namespace “Edited” is no longer in the dictionary, but "
                        "Edited/TranslationIDs.go was kept: it differs from the file generated "
                        "for it\n"));
  // The hash file keeps the entries of both.
  EXPECT_EQ(readFile(path("const/NamespaceHashes.json")), hashes);
  EXPECT_THAT(hashes, HasSubstr("\"Old\": "));
}

}  // namespace
}  // namespace zavrin::e2e
