// The driver's small helpers: the file error texts, which read errors lead to compiling
// the text again, the choice of a text file's format, and the map helper.
#include <gtest/gtest.h>

#include <map>

#include "execute/process_file.h"
#include "execute/util.h"

namespace zavrin::execute {
namespace {

// The cause is optional: when given it follows a colon and a space, otherwise the text ends at the
// closing quote. File names stand between typographic quotes, so the expected strings must use
// those and not ASCII ones.
TEST(FileErrorTest, NamesActionKindAndFileWithOptionalCause) {
  EXPECT_EQ(fileError(errAction::Get, errFileType::FileInfo, "fr.yaml"),
            "Could not get file info for “fr.yaml”");
  EXPECT_EQ(fileError(errAction::Open, errFileType::LanguageFile, "fr.yaml", "Permission denied"),
            "Could not open language file “fr.yaml”: Permission denied");
  EXPECT_EQ(fileError(errAction::Load, errFileType::CompiledTranslationFile, "fr.gtr", "x"),
            "Could not load compiled translation file “fr.gtr”: x");
  EXPECT_EQ(fileError(errAction::Save, errFileType::CompiledDictionaryFile, "dictionary.gtr", "y"),
            "Could not save compiled dictionary file “dictionary.gtr”: y");
  EXPECT_EQ(fileError(errAction::Load, errFileType::CompiledVariableDictionaryFile, "v", "z"),
            "Could not load compiled variable dictionary file “v”: z");
}

// The decision rests on the kind of the error and not on its text: a mismatch with an empty
// message still leads to compiling again, while another kind that carries the mismatch wording
// does not.
TEST(RecompileFromTextTest, OnlyTheKindCounts) {
  using text::ReadError;
  using text::ReadErrorKind;
  EXPECT_TRUE(recompileFromText(
      ReadError{ReadErrorKind::DictionaryMismatch, "@20 Dictionary does not match"}));
  EXPECT_TRUE(recompileFromText(ReadError{ReadErrorKind::DictionaryMismatch, ""}));
  // Every other failure is reported, whatever its message says.
  for (ReadErrorKind kind : {ReadErrorKind::Corrupt, ReadErrorKind::TooLarge, ReadErrorKind::Io,
                             ReadErrorKind::CallOrder}) {
    EXPECT_FALSE(recompileFromText(ReadError{kind, "@20 Dictionary does not match"}))
        << static_cast<int>(kind);
    EXPECT_FALSE(recompileFromText(ReadError{kind, "@4 Read error [rules] File ended early"}))
        << static_cast<int>(kind);
  }
  // An error built from a message alone does not count as a dictionary mismatch, even with the
  // matching wording.
  EXPECT_FALSE(recompileFromText(ReadError{"@20 Dictionary does not match"}));
}

TEST(TextFormatTest, ExtensionAndSettingDecideTheFormat) {
  const struct {
    const char* name;
    bool trailingCommas;
    // An empty optional is expected where the extension selects no format.
    std::optional<TextFormat> format;
  } cases[] = {
      {"fr.yaml", false, TextFormat::Yaml}, {"fr.yaml", true, TextFormat::Yaml},
      {"fr.json", false, TextFormat::Json}, {"fr.json", true, TextFormat::JsonTrailingCommas},
      {"fr.YAML", false, std::nullopt},  // the extension must be lower case
      {"fr.Json", true, std::nullopt},      {"fr.yml", false, std::nullopt},
      {"fr", false, std::nullopt},
  };
  for (const auto& c : cases) {
    ProcessSettings settings;
    // The setting changes the result for JSON only: fr.json goes from Json to JsonTrailingCommas,
    // while fr.yaml gives Yaml both ways.
    settings.AllowJSONTrailingComma = c.trailingCommas;
    ProcessedFile file;
    file.LangIdentifier = "fr";
    file.InputFileName = c.name;
    EXPECT_EQ(textFormatOf(settings, file), c.format) << c.name << " " << c.trailingCommas;
  }
}

TEST(GetMapKeysTest, ListsEveryKeyOnce) {
  std::map<std::string, int> map{{"b", 1}, {"a", 2}, {"c", 3}};
  // A std::map iterates in key order, so the keys inserted as b, a, c are expected back as a, b,
  // c.
  EXPECT_EQ(getMapKeys(map), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(getMapKeys(std::map<std::string, int>{}).empty());
  EXPECT_EQ(cond(true, 1, 2), 1);
  EXPECT_EQ(cond(false, 1, 2), 2);
}

}  // namespace
}  // namespace zavrin::execute
