// The language-file-name rules of the three modes, each against the same list of names, and
// the identifier tests they are built on.
#include "execute/language_file_names.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zavrin::execute {
namespace {

// Where file mode would take `name`: 1 when it is the first name built from the part before
// its last ".", 2 when the second, 0 when never.
int fileModeRank(const std::string& name) {
  const std::vector<std::string> names = textFileNamesOf(name.substr(0, name.rfind('.')));
  auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? 0 : static_cast<int>(found - names.begin()) + 1;
}

TEST(LanguageFileNames, EveryRuleAgainstTheSameNames) {
  constexpr const char* no = nullptr;
  const struct {
    const char* name;
    const char* listed;   // the identifier a directory run lists it under
    const char* watched;  // the identifier a watch compiles it as
    int fileModeRank;
  } cases[] = {
      {"en.yaml", "en", "en", 1},
      {"en.json", "en", "en", 2},
      {"en-US.json", "en-US", "en-US", 2},
      {"deu-che.json", "deu-che", "deu-che", 2},
      {"pt-br.yaml", "pt-br", "pt-br", 1},
      // Only the listing compares the extension in lower case (its load then refuses it).
      {"EN.YAML", "EN", no, 0},
      {"fr.YAML", "fr", no, 0},
      {"EN-us.YAML", "EN-us", no, 0},
      {"en.Json", "en", no, 0},
      {"EN.yaml", "EN", "EN", 1},
      // Other extensions, backups, editors' and our own temporary files.
      {"en.yml", no, no, 0},
      {"fr.yml", no, no, 0},
      {"en.yaml.bak", no, no, 0},
      {"en.yaml~", no, no, 0},
      {"fr.yaml~", no, no, 0},
      {"en.yaml.abc123.zavrin-tmp", no, no, 0},
      {"fr.gtr.abc123.zavrin-tmp", no, no, 0},
      {".en.yaml", no, no, 0},
      {".fr.yaml.swp", no, no, 0},
      {"4913", no, no, 0},
      {"fr.tmp.yaml", no, no, 0},
      {".yaml", no, no, 0},
      {"en", no, no, 0},
      // Not identifiers.
      {"readme.md", no, no, 0},
      {"README", no, no, 0},
      {"notes.txt", no, no, 0},
      {"notes.json", no, no, 0},
      {"english.yaml", no, no, 0},
      {"en_US.yaml", no, no, 0},
      {"e.yaml", no, no, 0},
      {"f.yaml", no, no, 0},
      {"en-usa1.yaml", no, no, 0},
      {"en-u.json", no, no, 0},
      {"en-u.yaml", no, no, 0},
      {"en-us-x.yaml", no, no, 0},
      {"en-.yaml", no, no, 0},
      {"zh-Hant.yaml", no, no, 0},
      {"es-419.yaml", no, no, 0},
      {"\xC3\xA9.yaml", no, no, 0},
      {"\xE2\x84\xAAo.yaml", no, no, 0},
      {"sub/fr.yaml", no, no, 0},
      {"../fr.yaml", no, no, 0},
      // The files a run reads or writes beside the language files.
      {"settings-zavrin.json", no, no, 0},
      {"dictionary.gtr", no, no, 0},
      {"fr.gtr.gz", no, no, 0},
      {"NamespaceHashes.json", no, no, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wanted = [](const char* identifier) {
      return identifier ? std::optional<std::string>(identifier) : std::nullopt;
    };
    EXPECT_EQ(listedLanguageIdentifier(c.name), wanted(c.listed));
    EXPECT_EQ(watchedLanguageIdentifier(c.name), wanted(c.watched));
    EXPECT_EQ(fileModeRank(c.name), c.fileModeRank);
    // A watch compiles a name exactly when file mode finds that name again.
    EXPECT_EQ(c.watched != nullptr, c.fileModeRank != 0);
  }
}

TEST(LanguageFileNames, FileModeTriesYamlBeforeJsonAndBuildsNoPathFromANonIdentifier) {
  EXPECT_EQ(textFileNamesOf("fr"), (std::vector<std::string>{"fr.yaml", "fr.json"}));
  EXPECT_EQ(textFileNamesOf("EN-us"), (std::vector<std::string>{"EN-us.yaml", "EN-us.json"}));
  for (const char* bad : {"", "../en", "en/..", "fr.yaml", "en us", "e"}) {
    EXPECT_TRUE(textFileNamesOf(bad).empty()) << bad;
  }
}

TEST(LanguageIdentifier, FilesAndTheDefaultLanguageSetting) {
  const struct {
    const char* identifier;
    bool file;     // isLanguageIdentifier
    bool setting;  // isDefaultLanguageIdentifier
  } cases[] = {
      {"en", true, true},
      {"de", true, true},
      {"EN-us", true, true},
      {"abc-DEF", true, true},
      {"zho-HAN", true, true},
      // Only the setting lower-cases the Kelvin sign to "k".
      {"\xE2\x84\xAAo", false, true},
      {"en-\xE2\x84\xAA\xE2\x84\xAA", false, true},
      {"\xC3\xA9n", false, false},
      {"", false, false},
      {"../en", false, false},
      {"en/..", false, false},
      {"e", false, false},
      {"abcd", false, false},
      {"english", false, false},
      {"en_US", false, false},
      {"en-", false, false},
      {"-en", false, false},
      {"en-u", false, false},
      {"en-usa1", false, false},
      {"en-us-us", false, false},
      {"en-us-x", false, false},
      {"en us", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(isLanguageIdentifier(c.identifier), c.file);
    EXPECT_EQ(isDefaultLanguageIdentifier(c.identifier), c.setting);
  }
}

}  // namespace
}  // namespace zavrin::execute
