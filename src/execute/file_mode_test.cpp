// File mode: the chain of a language with its fallbacks, its errors, the linking done by
// File, and the variants that only process (FileNoReturn) or take the default language
// from its compiled dictionary (FileCompileOnly).
#include "support/driver_test_support.h"

namespace zavrin::execute {
namespace {

namespace fs = std::filesystem;
using test_support::defaultYaml;
using test_support::DriverTest;
using test_support::jsonLanguage;
using test_support::yamlLanguage;

// Every test starts with a text file for en-US, because the walk puts the default language first
// and stops when its file is missing.
class FileModeTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    write("translations/en-US.yaml", defaultYaml());
  }
  void language(const std::string& identifier, const std::string& fallback) {
    write("translations/" + identifier + ".yaml",
          yamlLanguage(identifier, fallback, {"Hello: x " + identifier}));
  }
  // Each walk gets a fresh run, since a run keeps its current dictionary and single-file mode
  // loads the compiled one only when there is none yet.
  ChainResult walk(const std::string& identifier, bool followFallbacks, bool singleFile) {
    newRun();
    return processLangAndDefault(run_, settings_, identifier, followFallbacks, singleFile);
  }
};

// The chain is processed from en-US over de to de-AT but linked from its end: de-AT to en-US
// first, then de to de-AT.
TEST_F(FileModeTest, FileWalksAndLinksTheWholeChain) {
  language("de", "de-AT");
  language("de-AT", "en-US");
  language("fr", "");
  auto walked = walk("de", true, false);
  ASSERT_EQ(walked.error, std::nullopt);
  EXPECT_EQ(walked.chain, (std::vector<std::string>{"en-US", "de", "de-AT"}));
  // The file for fr exists, but no language in the chain falls back to it.
  EXPECT_EQ(walked.list.count("fr"), 0u);

  newRun();
  auto result = File(run_, settings_, "de");
  ASSERT_EQ(result.error, std::nullopt);
  ASSERT_EQ(result.list.size(), 3u);
  const auto& en = *result.list.at("en-US");
  const auto& de = *result.list.at("de");
  const auto& deAt = *result.list.at("de-AT");
  // Language_IsDefault is part of the mask to show that it stays unset when the default language
  // is read from its text.
  EXPECT_EQ(
      en.Flags & (Language_IsDefault | Language_SuccessNoFallbackSet | Language_SuccessfullyLoaded),
      Language_SuccessfullyLoaded);
  for (const ProcessedFile* file : {&de, &deAt}) {
    EXPECT_EQ(file->Flags & (Language_SuccessNoFallbackSet | Language_SuccessfullyLoaded),
              Language_SuccessfullyLoaded)
        << file->LangIdentifier;
  }
  // The links are plain pointers to the Language objects owned by the records, so they are
  // compared by identity.
  EXPECT_EQ(de.Lang->fallback, deAt.Lang.get());
  EXPECT_EQ(deAt.Lang->fallback, en.Lang.get());
}

// There is no file for de-AT. The walk still succeeds because the fallback name is not followed,
// and de stays at Language_SuccessNoFallbackSet with a null fallback pointer.
TEST_F(FileModeTest, WithoutFallbacksOnlyTheLanguageAndTheDefault) {
  language("de", "de-AT");
  auto walked = walk("de", false, false);
  ASSERT_EQ(walked.error, std::nullopt);
  EXPECT_EQ(walked.chain, (std::vector<std::string>{"en-US", "de"}));
  EXPECT_EQ(walked.list.at("de")->Flags & Language_SuccessNoFallbackSet,
            Language_SuccessNoFallbackSet);
  EXPECT_EQ(walked.list.at("de")->Lang->fallback, nullptr);
  EXPECT_TRUE(exists("compiled/de.gtr.gz"));
  newRun();
  EXPECT_EQ(FileNoReturn(run_, settings_, "de"), std::nullopt);
}

// When the requested language is the default one, the chain has a single entry and singleFile
// makes no difference: the compiled-dictionary shortcut applies only if another language was
// requested.
TEST_F(FileModeTest, DefaultLanguageAloneIsProcessedFully) {
  language("de", "");
  for (bool singleFile : {false, true}) {
    auto walked = walk("en-US", true, singleFile);
    ASSERT_EQ(walked.error, std::nullopt);
    EXPECT_EQ(walked.chain, std::vector<std::string>{"en-US"});
    EXPECT_EQ(walked.list.at("en-US")->Flags & (Load_YAML | Load_Compiled | Language_IsDefault),
              Load_YAML)
        << singleFile;
    // Removes the output of this round so that the next one does not start with a compiled file
    // already in place.
    fs::remove(path("compiled/en-US.gtr.gz"));
  }
  newRun();
  auto result = File(run_, settings_, "en-US");
  ASSERT_EQ(result.error, std::nullopt);
  EXPECT_EQ(result.list.at("en-US")->Flags & Language_SuccessfullyLoaded,
            Language_SuccessfullyLoaded);
}

TEST_F(FileModeTest, YamlIsTakenBeforeJson) {
  language("fr", "");
  // This content cannot be parsed, so the walk succeeds only if fr.yaml is chosen and fr.json is
  // left unread.
  write("translations/fr.json", "not json at all");
  auto walked = walk("fr", false, false);
  ASSERT_EQ(walked.error, std::nullopt);
  EXPECT_EQ(walked.list.at("fr")->InputFileName, "fr.yaml");
  fs::remove(path("translations/fr.yaml"));
  write("translations/fr.json", jsonLanguage("fr", "", {{"Hello", "Salut"}}));
  walked = walk("fr", false, false);
  ASSERT_EQ(walked.error, std::nullopt);
  EXPECT_EQ(walked.list.at("fr")->InputFileName, "fr.json");
}

// In the first case de appends de-AT, and de-AT then names de, which is already in the list. The
// error therefore names the file de-AT.yaml, the repeated language de and the requested language,
// and the chain keeps what was reached before the stop.
TEST_F(FileModeTest, ChainErrors) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> languages;  // identifier, fallback
    std::string requested;
    std::string error;
    std::vector<std::string> chain;
  } cases[] = {
      {"mutual fallbacks",
       {{"de", "de-AT"}, {"de-AT", "de"}},
       "de",
       "File “de-AT.yaml” has a fallback loop on “de” starting from “de”",
       {"en-US", "de", "de-AT"}},
      {"self fallback",
       {{"de", "de"}},
       "de",
       "File “de.yaml” has a fallback loop on “de” starting from “de”",
       {"en-US", "de"}},
      {"missing fallback file",
       {{"de", "xx"}},
       "de",
       "File for “xx” was not found starting from “de”",
       {"en-US", "de", "xx"}},
      {"missing requested file",
       {},
       "it",
       "File for “it” was not found starting from “it”",
       {"en-US", "it"}},
      {"identifier that is a path",
       {{"de", "../const/x"}},
       "de",
       "File for “../const/x” was not found starting from “de”",
       {"en-US", "de", "../const/x"}},
      {"requested path",
       {},
       "../translations/en-US",
       "File for “../translations/en-US” was not "
       "found starting from “../translations/en-US”",
       {"en-US", "../translations/en-US"}},
  };
  // The file exists at the place that ../const/x reaches from the translations directory, so the
  // not found error shows that the name is rejected as an identifier before a path is built from
  // it.
  write("const/x.yaml", yamlLanguage("x", "", {}));
  // The cases rewrite text files faster than file times may tick.
  settings_.IgnoreTimestamps = true;
  for (const auto& c : cases) {
    for (const auto& [identifier, fallback] : c.languages) language(identifier, fallback);
    auto walked = walk(c.requested, true, false);
    EXPECT_EQ(walked.error, c.error) << c.name;
    EXPECT_EQ(walked.chain, c.chain) << c.name;
    const std::string& last = c.chain.back();
    // The record is stored before its text file is searched for, so even a language without a file
    // is in the list.
    ASSERT_EQ(walked.list.count(last), 1u) << c.name;
    if (c.error.starts_with("File for")) {
      // The exact value shows that Load_NotAttempted was cleared and nothing was loaded.
      EXPECT_EQ(walked.list.at(last)->Flags, Load_NotFound) << c.name;
    }
    newRun();
    // File passes an error of the walk on unchanged and returns before it links anything.
    auto filed = File(run_, settings_, c.requested);
    EXPECT_EQ(filed.error, c.error) << c.name;
    // Removed so that a later case finds only the languages it lists itself.
    for (const auto& [identifier, fallback] : c.languages) {
      fs::remove(path("translations/" + identifier + ".yaml"));
    }
  }
}

TEST_F(FileModeTest, FailingChainMemberStopsTheWalk) {
  // The file name says de while the content says fr; the two identifiers must agree.
  write("translations/de.yaml", yamlLanguage("fr", "", {}));
  auto walked = walk("de", true, false);
  EXPECT_EQ(walked.error, "Language file “de.yaml” language identifier “fr” does not match");
  EXPECT_EQ(walked.list.at("de")->Err, walked.error);
  EXPECT_EQ(FileNoReturn(run_, settings_, "de"), walked.error);
}

TEST_F(FileModeTest, CompileOnlyTakesTheDefaultFromItsCompiledDictionary) {
  language("de", "");
  // No compiled dictionary has been written yet, and this mode does not build one from the default
  // language's text.
  EXPECT_EQ(FileCompileOnly(run_, settings_, "de"), "Loading compiled dictionary failed");

  newRun();
  // Processing en-US in full leaves the compiled dictionary behind, which the walk below needs.
  // The compiled language file is then removed so that its absence afterwards proves that it was
  // not written again.
  ASSERT_EQ(FileNoReturn(run_, settings_, "en-US"), std::nullopt);
  fs::remove(path("compiled/en-US.gtr.gz"));
  auto walked = walk("de", false, true);
  ASSERT_EQ(walked.error, std::nullopt);
  const auto& en = *walked.list.at("en-US");
  // The whole value is compared: the default language counts as loaded without a linking step, and
  // no text format flag is set.
  EXPECT_EQ(en.Flags, Load_Compiled | Language_IsDefault | Language_SuccessfullyLoaded);
  EXPECT_FALSE(exists("compiled/en-US.gtr.gz"));  // the default language is not written
  EXPECT_EQ(walked.list.at("de")->Flags & (Load_YAML | OutputSuccess_CompiledLanguage),
            Load_YAML | OutputSuccess_CompiledLanguage);
}

TEST_F(FileModeTest, SettingsErrorComesFirst) {
  // Seven letters without a dash form no language identifier, whose parts have two or three
  // letters. The settings are checked before the default language enters the chain, so list and
  // chain are both empty.
  settings_.DefaultLanguage = "english";
  auto walked = walk("de", true, false);
  ASSERT_TRUE(walked.error.has_value());
  EXPECT_TRUE(walked.list.empty());
  EXPECT_TRUE(walked.chain.empty());
}

}  // namespace
}  // namespace zavrin::execute
