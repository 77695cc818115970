// The driver's small helpers: the file error texts, the recognition of a dictionary mismatch
// and the map and condition helpers.
#include <gtest/gtest.h>

#include <map>

#include "execute/process_file.h"
#include "execute/util.h"

namespace zavrin::execute {
namespace {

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

TEST(DictionaryMismatchTest, OnlyTheWholeMessageCounts) {
  EXPECT_TRUE(isDictionaryMismatch("@4 Dictionary does not match"));
  EXPECT_TRUE(isDictionaryMismatch("@12345 Dictionary does not match"));
  for (const char* other : {"@ Dictionary does not match", "4 Dictionary does not match",
                            "@4 Dictionary does not match.", "x@4 Dictionary does not match",
                            "@4a Dictionary does not match", "@4  Dictionary does not match",
                            "Dictionary does not match", ""}) {
    EXPECT_FALSE(isDictionaryMismatch(other)) << other;
  }
}

TEST(GetMapKeysTest, ListsEveryKeyOnce) {
  std::map<std::string, int> map{{"b", 1}, {"a", 2}, {"c", 3}};
  EXPECT_EQ(getMapKeys(map), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(getMapKeys(std::map<std::string, int>{}).empty());
  EXPECT_EQ(cond(true, 1, 2), 1);
  EXPECT_EQ(cond(false, 1, 2), 2);
}

}  // namespace
}  // namespace zavrin::execute
