// Directory mode: which files become languages, its errors, the parallel processing of the
// other languages, and the fallback linking with its failures.
#include "support/driver_test_support.h"

namespace zavrin::execute {

using text::Error;
namespace {

namespace fs = std::filesystem;
using test_support::defaultYaml;
using test_support::DriverTest;
using test_support::jsonLanguage;
using test_support::yamlLanguage;

// Fixture that starts each test with a valid default language file, translations/en-US.yaml. Tests
// add or overwrite files and then call run, once or several times. The compiled files of one run
// stay on disk for the next run of the same test, so a later run may load those instead of the
// text.
class DirectoryTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    write("translations/en-US.yaml", defaultYaml());
  }
  // Passes settings_ as the test last left it, so a changed setting also applies to later runs of
  // that test.
  DriverResult run() {
    newRun();
    return Directory(run_, settings_);
  }
  // Keeps the list's own order, so the expected vectors in the tests must be written in byte order
  // of the identifiers.
  std::vector<std::string> identifiers(const ProcessedFileList& list) {
    std::vector<std::string> names;
    for (const auto& [identifier, file] : list) names.push_back(identifier);
    return names;
  }
};

// An empty fallback (de) and a named en-US (fr) must both end up linked to the default language,
// whether the text was YAML or JSON.
TEST_F(DirectoryTest, ProcessesEveryLanguageAndLinksItsFallback) {
  write("translations/de.yaml", yamlLanguage("de", "", {"Hello: Hallo", "Bye: Tschüss"}));
  write("translations/fr.json", jsonLanguage("fr", "en-US", {{"Hello", "Salut"}}));
  auto result = run();
  ASSERT_EQ(result.error, std::nullopt);
  ASSERT_EQ(identifiers(result.list), (std::vector<std::string>{"de", "en-US", "fr"}));
  const auto& defaultFile = *result.list.at("en-US");
  // Compares the whole flag word, so a Load_NotAttempted or Language_SuccessNoFallbackSet left set
  // would fail here. The dictionary outputs are flagged on the default language alone.
  EXPECT_EQ(defaultFile.Flags, Load_YAML | Language_IsDefault | Language_SuccessfullyLoaded |
                                   OutputSuccess_CompiledLanguage |
                                   OutputSuccess_CompiledDictionary | OutputSuccess_GoDictionaries);
  for (const char* other : {"de", "fr"}) {
    const auto& file = *result.list.at(other);
    EXPECT_EQ(file.Err, std::nullopt) << other;
    // The format flags are masked out because de comes from YAML and fr from JSON. What remains
    // must be equal for both and holds no dictionary output flag.
    EXPECT_EQ(file.Flags & ~(Load_YAML | Load_JSON),
              Language_SuccessfullyLoaded | OutputSuccess_CompiledLanguage)
        << other;
    // Compares pointers: the fallback must be the very object held by the default language's
    // record, not an equal copy.
    EXPECT_EQ(file.Lang->fallback, defaultFile.Lang.get()) << other;
    EXPECT_TRUE(exists(std::string("compiled/") + other + ".gtr.gz")) << other;
  }
  // fr.json gives only Hello, while the default language also has Bye. The gap is a warning and
  // leaves Err empty.
  EXPECT_EQ(result.list.at("fr")->Warnings,
            std::vector<std::string>{"General.Bye: Translation is missing from namespace"});
  EXPECT_TRUE(leftoverTempFiles().empty());

  // A second run takes every language from its compiled file and writes the same bytes.
  const std::string frBytes = read("compiled/fr.gtr.gz");
  auto again = run();
  ASSERT_EQ(again.error, std::nullopt);
  for (const auto& [identifier, file] : again.list) {
    // Masking with the three load flags and expecting just Load_Compiled shows that no text format
    // was recorded as the source.
    EXPECT_EQ(file->Flags & (Load_Compiled | Load_YAML | Load_JSON), Load_Compiled) << identifier;
    EXPECT_EQ(file->Flags & Language_SuccessfullyLoaded, Language_SuccessfullyLoaded);
  }
  // The bytes saved after the first run are compared again after this third one, so the output
  // must not vary from run to run.
  settings_.IgnoreTimestamps = true;
  ASSERT_EQ(run().error, std::nullopt);
  EXPECT_EQ(read("compiled/fr.gtr.gz"), frBytes);
}

TEST_F(DirectoryTest, IgnoresEntriesThatAreNoLanguageFiles) {
  write("translations/readme.md", "x");
  write("translations/english.yaml", "x");
  write("translations/en_US.yaml", "x");
  write("translations/fr.yml", "x");
  // The name fr.yaml would pass as a language file; the entry is skipped because it is a
  // directory. The four files above are turned down by their names.
  fs::create_directory(path("translations/fr.yaml"));
  auto result = run();
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(identifiers(result.list), std::vector<std::string>{"en-US"});
}

// Needs a file system that tells case apart, since EN-US.yaml and en-US.yaml must exist side by
// side. Upper-case letters come first in byte order, hence EN-US before en-US in the list.
TEST_F(DirectoryTest, IdentifiersKeepTheirCaseAndOnlyTheExactOneIsDefault) {
  write("translations/EN-US.yaml", yamlLanguage("EN-US", "", {"Hello: HELLO"}));
  auto result = run();
  ASSERT_EQ(result.error, std::nullopt);
  ASSERT_EQ(identifiers(result.list), (std::vector<std::string>{"EN-US", "en-US"}));
  EXPECT_EQ(result.list.at("EN-US")->Flags & Language_IsDefault, 0u);
  EXPECT_EQ(result.list.at("en-US")->Flags & Language_IsDefault, Language_IsDefault);
  EXPECT_EQ(result.list.at("EN-US")->InputFileName, "EN-US.yaml");
}

// These errors are returned while the directory's names are being gathered or just after, before a
// language is loaded. In the first case the names are sorted, so en.json is recorded first and
// en.yaml is the file reported as the duplicate.
TEST_F(DirectoryTest, ErrorsBeforeAnyProcessing) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string defaultLanguage;
    std::string error;
  } cases[] = {
      {"same identifier twice",
       {{"en.json", jsonLanguage("en", "", {})}, {"en.yaml", yamlLanguage("en", "", {})}},
       "en",
       "Language identity “en” found again in file: en.yaml"},
      {"no default file", {}, "de", "Default language “de” not found"},
      {"default differs in case", {}, "en-us", "Default language “en-us” not found"},
  };
  for (const auto& c : cases) {
    for (const auto& [name, bytes] : c.files) write("translations/" + name, bytes);
    settings_.DefaultLanguage = c.defaultLanguage;
    auto result = run();
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_TRUE(result.list.empty()) << c.name;
    // The error must come before the dictionary or a translation is written.
    EXPECT_TRUE(fs::is_empty(path("compiled"))) << c.name;
    // Without this removal en.json and en.yaml would still be there for the next cases, which
    // would then report the duplicate instead of the missing default language.
    for (const auto& [name, bytes] : c.files) fs::remove(path("translations/" + name));
  }
}

TEST_F(DirectoryTest, SettingsAndInputDirectoryErrors) {
  settings_.InputPath = path("missing");
  auto result = run();
  ASSERT_TRUE(result.error.has_value());
  // The capital letter matters: the error from listing the directory says "input path" in lower
  // case, so this search tells the two apart.
  EXPECT_NE(result.error->find("Input path"), std::string::npos) << *result.error;
  EXPECT_TRUE(result.list.empty());

  if (geteuid() == 0) return;  // the superuser reads any directory
  settings_.InputPath = path("translations");
  // Without read permission the directory still exists and can be entered, but opening it to list
  // its names fails.
  fs::permissions(path("translations"), fs::perms::owner_write | fs::perms::owner_exec);
  result = run();
  // Permissions are restored before the ASSERT below, which leaves the test on failure and would
  // otherwise leave the directory unreadable.
  fs::permissions(path("translations"), fs::perms::owner_all);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_TRUE(result.error->starts_with("Error reading input path: ")) << *result.error;
}

TEST_F(DirectoryTest, DefaultLanguageErrorStopsBeforeTheOthers) {
  // Overwrites the valid file from SetUp with YAML that cannot be parsed, so the default language
  // fails while loading and no dictionary becomes current.
  write("translations/en-US.yaml", "Settings: [unclosed\n");
  write("translations/de.yaml", yamlLanguage("de", "", {"Hello: Hallo"}));
  auto result = run();
  ASSERT_TRUE(result.error.has_value());
  EXPECT_TRUE(
      result.error->starts_with("Default language error: Could not load language file "
                                "“en-US.yaml”: Error reading the file: "))
      << *result.error;
  ASSERT_EQ(identifiers(result.list), std::vector<std::string>{"en-US"});
  // The driver's error is the record's error behind the prefix "Default language error: ", which
  // is 24 characters long.
  EXPECT_EQ(result.list.at("en-US")->Err, result.error->substr(24));
  // de may have been parsed ahead, but the gate for compiling opens only after the default
  // language has loaded.
  EXPECT_FALSE(exists("compiled/de.gtr.gz"));
}

// The others compile while the default language writes, but write nothing when it fails.
TEST_F(DirectoryTest, DefaultLanguageWriteErrorKeepsTheOthersUnwritten) {
  for (const char* name : {"de", "es", "nl", "pt", "sv"}) {
    write(std::string("translations/") + name + ".yaml", yamlLanguage(name, "", {"Hello: x"}));
  }
  // A non-empty directory takes the name of the default language's compiled file. Loading still
  // works from the text, and the failure comes only when that file is to be put in place.
  fs::create_directories(path("compiled/en-US.gtr.gz/blocked"));
  auto result = run();
  ASSERT_TRUE(result.error.has_value());
  EXPECT_TRUE(result.error->starts_with("Default language error: ")) << *result.error;
  EXPECT_EQ(identifiers(result.list), std::vector<std::string>{"en-US"});
  // The dictionary on disk shows that the run got as far as writing, so this is not a load failure
  // under another name.
  EXPECT_TRUE(exists("compiled/dictionary.gtr.gz"));
  // Languages already compiled stay parked, because the gate for outputs is opened only when the
  // default language has no error.
  for (const char* name : {"de", "es", "nl", "pt", "sv"}) {
    EXPECT_FALSE(exists(std::string("compiled/") + name + ".gtr.gz")) << name;
  }
  EXPECT_TRUE(leftoverTempFiles().empty());
}

TEST_F(DirectoryTest, FailingLanguageDoesNotStopTheOthers) {
  // The file name says de and its content says fr. This fails after a good parse, whereas it.yaml
  // below fails in parsing, so two kinds of failure are covered.
  write("translations/de.yaml", yamlLanguage("fr", "", {"Hello: Hallo"}));
  write("translations/it.yaml", "Settings: [unclosed\n");
  for (const char* name : {"es", "nl", "pt", "sv"}) {
    write(std::string("translations/") + name + ".yaml", yamlLanguage(name, "", {"Hello: x"}));
  }
  auto result = run();
  EXPECT_EQ(result.error, "There were errors while processing files");
  // The default, the two failing languages and the four good ones: failed records stay in the list
  // with their own Err.
  ASSERT_EQ(result.list.size(), 7u);
  EXPECT_EQ(result.list.at("de")->Err,
            "Language file “de.yaml” language identifier “fr” does not match");
  EXPECT_TRUE(result.list.at("it")->Err.has_value());
  for (const char* name : {"es", "nl", "pt", "sv"}) {
    const auto& file = *result.list.at(name);
    EXPECT_EQ(file.Err, std::nullopt) << name;
    // Fallbacks are not linked after such errors.
    EXPECT_EQ(file.Flags & (Language_SuccessNoFallbackSet | Language_SuccessfullyLoaded),
              Language_SuccessNoFallbackSet);
    EXPECT_TRUE(exists(std::string("compiled/") + name + ".gtr.gz")) << name;
  }
}

TEST_F(DirectoryTest, ParsingAheadGivesWhatProcessingOneByOneGives) {
  write("translations/it.yaml", "Settings: [unclosed\n");
  write("translations/nl.json", "{\"Settings\": {,}}");
  write("translations/es.json", jsonLanguage("es", "", {{"Hello", "Hola"}, {"Extra", "x"}}));
  write("translations/pt.yaml", yamlLanguage("pt", "", {"Hello: Olá {{.Who}}", "Bye: Tchau"}));
  write("translations/sv.yaml", yamlLanguage("sv", "", {"Hello: Hej", "Bye: Hej då"}));
  // A FIFO is not a directory, so it is listed as a language. An ordinary blocking open for
  // reading would wait for a writer that never comes, so the run must get past it both here and
  // alone below.
  ASSERT_EQ(mkfifo(path("translations/fi.yaml").c_str(), 0644), 0);
  settings_.IgnoreTimestamps = true;
  auto together = run();
  ASSERT_EQ(together.list.size(), 7u);
  for (const auto& [identifier, fromDirectory] : together.list) {
    if (identifier == "en-US") continue;
    // Each language gets a fresh run in which the default language is processed first, because the
    // other one can be compiled only against its dictionary.
    newRun();
    ProcessedFile defaultFile =
        record("en-US", "en-US.yaml", Load_NotAttempted | Language_IsDefault);
    ASSERT_EQ(processFile(run_, settings_, defaultFile, false), std::nullopt);
    ProcessedFile alone = record(identifier, fromDirectory->InputFileName);
    alone.Err = processFile(run_, settings_, alone, false);
    EXPECT_EQ(fromDirectory->Err, alone.Err) << identifier;
    // The flags can be equal only because some languages here fail: Directory then skips the
    // fallback links, and the good ones keep Language_SuccessNoFallbackSet as they do when
    // processed alone.
    EXPECT_EQ(fromDirectory->Flags, alone.Flags) << identifier;
    EXPECT_EQ(fromDirectory->Warnings, alone.Warnings) << identifier;
  }
  // These three make sure that the comparison above covered a success, an error and a warning, and
  // not just equal failures.
  EXPECT_EQ(together.list.at("sv")->Err, std::nullopt);
  EXPECT_TRUE(together.list.at("pt")->Err.has_value());
  EXPECT_FALSE(together.list.at("es")->Warnings.empty());
}

// An empty fallback stands for the default language. A link succeeds when following the fallbacks
// reaches en-US, as in ch, de, de-AT, en-US. In "behind a loop" ch is not part of the loop, yet it
// fails too because its chain never gets out of it.
TEST_F(DirectoryTest, FallbackLinkingCases) {
  struct Language {
    std::string identifier;
    std::string fallback;
  };
  struct Case {
    const char* name;
    std::vector<Language> languages;
    std::map<std::string, std::string> errors;  // identifier -> Err; the others are linked
  } cases[] = {
      {"chain", {{"de", "de-AT"}, {"de-AT", "en-US"}, {"ch", "de"}}, {}},
      {"missing fallback",
       {{"de", "xx"}, {"fr", ""}, {"it", "fr"}},
       {{"de", "Fallback “xx” does not exist"}}},
      {"mutual fallbacks",
       {{"de", "de-AT"}, {"de-AT", "de"}, {"fr", ""}},
       {{"de-AT", "Language “de-AT” fallback “de” could not be set"},
        {"de", "Language “de” fallback “de-AT” could not be set"}}},
      {"self fallback", {{"de", "de"}}, {{"de", "Language “de” fallback “de” could not be set"}}},
      {"behind a loop",
       {{"de", "de-AT"}, {"de-AT", "de"}, {"ch", "de"}},
       {{"de-AT", "Language “de-AT” fallback “de” could not be set"},
        {"ch", "Language “ch” fallback “de” could not be set"},
        {"de", "Language “de” fallback “de-AT” could not be set"}}},
      {"identifier differs in case",
       {{"de", "DE-AT"}, {"de-AT", ""}},
       {{"de", "Fallback “DE-AT” does not exist"}}},
  };
  for (const auto& c : cases) {
    for (const auto& language : c.languages) {
      write("translations/" + language.identifier + ".yaml",
            yamlLanguage(language.identifier, language.fallback, {"Hello: x", "Bye: y"}));
    }
    auto result = run();
    // One bad link gives the whole run an error, but the list is still returned and the languages
    // with sound chains are linked in it.
    EXPECT_EQ(result.error, c.errors.empty()
                                ? std::nullopt
                                : Error("There were errors while processing fallbacks"))
        << c.name;
    for (const auto& language : c.languages) {
      const ProcessedFile& file = *result.list.at(language.identifier);
      auto expected = c.errors.find(language.identifier);
      if (expected != c.errors.end()) {
        EXPECT_EQ(file.Err, expected->second) << c.name;
        // A language whose link failed stays loaded but unlinked, which this flag records.
        EXPECT_EQ(file.Flags & Language_SuccessNoFallbackSet, Language_SuccessNoFallbackSet);
        continue;
      }
      EXPECT_EQ(file.Err, std::nullopt) << c.name << " " << language.identifier;
      EXPECT_EQ(file.Flags & (Language_SuccessNoFallbackSet | Language_SuccessfullyLoaded),
                Language_SuccessfullyLoaded)
          << c.name << " " << language.identifier;
      const std::string target = language.fallback.empty() ? "en-US" : language.fallback;
      // Only the direct fallback is checked: for ch in the chain case that is de, not the default
      // language at the end.
      EXPECT_EQ(file.Lang->fallback, result.list.at(target)->Lang.get()) << c.name;
    }
    // The cases reuse identifiers with other fallbacks, so the text and the compiled file both go.
    // A leftover text would add a language to the next case, and a leftover compiled file could
    // carry the old fallback into it.
    for (const auto& language : c.languages) {
      fs::remove(path("translations/" + language.identifier + ".yaml"));
      fs::remove(path("compiled/" + language.identifier + ".gtr.gz"));
    }
  }
}

}  // namespace
}  // namespace zavrin::execute
