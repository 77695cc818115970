// Writing the Go dictionary files: preconditions, the hash file, skipping unchanged
// namespaces, and failures of single namespaces.
#include "go/go_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "format/file_stream.h"
#include "go/namespace_hashes.h"
#include "support/files.h"
#include "support/hand_built_language.h"
#include "support/temp_dir.h"

namespace zavrin::go {

using format::kTempSuffix;
using model::Language;
using text::Error;

namespace {

using test_support::buildDefaultLanguage;
using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;
using ::testing::HasSubstr;

struct stat statOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

class GoWriterTest : public ::testing::Test {
 protected:
  std::unique_ptr<Language> lang = buildDefaultLanguage(
      {{"Main", {{"Hello", "Hello"}, {"Bye", "Bye"}}}, {"Other", {{"Thing", "thing"}}}});
  TempDir tmp;
  std::string dir = tmp.pathWithSlash();
  std::string hashFile = dir + "NamespaceHashes.json";

  std::pair<Error, size_t> save(const std::string& header = "") {
    return SaveGoDictionaries(*lang, dir, header);
  }
};

TEST_F(GoWriterTest, PreconditionsComeFirstAndWriteNothing) {
  Language other;
  other.dict = lang->dict;
  auto [e1, n1] = SaveGoDictionaries(other, dir, "");
  EXPECT_EQ(e1, "Language.SetFallback() was not called on this language");
  other.fallback = lang.get();
  auto [e2, n2] = SaveGoDictionaries(other, dir, "");
  EXPECT_EQ(e2, "Only the default language file can be used to write go dictionary files");
  lang->dict->hasVarsLoaded = false;
  auto [e3, n3] = save();
  EXPECT_EQ(e3,
            "Can only compile to go dictionaries when default language was read from translation "
            "text files");
  EXPECT_EQ(n1 + n2 + n3, 0u);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(GoWriterTest, FirstRunWritesEveryNamespaceAndTheHashFile) {
  auto [error, written] = save("// Code generated. DO NOT EDIT.");
  ASSERT_FALSE(error) << *error;
  EXPECT_EQ(written, 2u);
  const std::string mainFile = readFile(dir + "Main/TranslationIDs.go");
  EXPECT_THAT(mainFile, HasSubstr("\n\n// Code generated. DO NOT EDIT.\nconst (\n"));
  EXPECT_EQ(statOf(dir + "Main/TranslationIDs.go").st_mode & 0777, 0644u);
  EXPECT_EQ(readFile(hashFile), "{\n\t\"Main\": \"" + sha1Hex(mainFile) + "\",\n\t\"Other\": \"" +
                                    sha1Hex(readFile(dir + "Other/TranslationIDs.go")) + "\"\n}\n");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    EXPECT_THAT(entry.path().string(), ::testing::Not(HasSubstr(kTempSuffix)));
  }
}

TEST_F(GoWriterTest, UnchangedRunWritesNothing) {
  ASSERT_EQ(save().second, 2u);
  const struct stat before = statOf(hashFile);
  auto [error, written] = save();
  EXPECT_FALSE(error);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(statOf(hashFile).st_ino, before.st_ino);  // not replaced
}

TEST_F(GoWriterTest, HeaderChangeRewritesEveryNamespace) {
  ASSERT_EQ(save().second, 2u);
  auto [error, written] = save("// other header\n");
  EXPECT_FALSE(error);
  EXPECT_EQ(written, 2u);
}

TEST_F(GoWriterTest, MissingFileIsWrittenAgainDespiteItsSavedHash) {
  ASSERT_EQ(save().second, 2u);
  const std::string hashes = readFile(hashFile);
  std::filesystem::remove(dir + "Other/TranslationIDs.go");
  auto [error, written] = save();
  EXPECT_FALSE(error);
  EXPECT_EQ(written, 1u);
  EXPECT_TRUE(std::filesystem::exists(dir + "Other/TranslationIDs.go"));
  EXPECT_EQ(readFile(hashFile), hashes);
}

TEST_F(GoWriterTest, SavedHashesAreReadLeniently) {
  struct Case {
    std::string content, want;
  } cases[] = {
      // Garbage, or not an object: every namespace counts as changed.
      {"{not json", "{\n\t\"Main\": \"M\",\n\t\"Other\": \"O\"\n}\n"},
      {"[1, 2]", "{\n\t\"Main\": \"M\",\n\t\"Other\": \"O\"\n}\n"},
      // Members of no use go: names of no namespace and no directory, values that are no
      // hash; a non-string member counts as missing.
      {"{\"zeta\": \"" + std::string(40, 'a') +
           "\", \"Gone\\n\": \"2\", \"Main\": 5, \"a\": null, "
           "\"Other\": \"" +
           std::string(40, 'A') + "\"}",
       "{\n\t\"Main\": \"M\",\n\t\"Other\": \"O\"\n}\n"},
  };
  for (const Case& c : cases) {
    writeFile(hashFile, c.content);
    std::filesystem::remove_all(dir + "Main");
    std::filesystem::remove_all(dir + "Other");
    auto [error, written] = save();
    EXPECT_FALSE(error);
    EXPECT_EQ(written, 2u) << c.content;
    std::string want = c.want;
    want.replace(want.find("\"M\""), 3,
                 "\"" + sha1Hex(readFile(dir + "Main/TranslationIDs.go")) + "\"");
    want.replace(want.find("\"O\""), 3,
                 "\"" + sha1Hex(readFile(dir + "Other/TranslationIDs.go")) + "\"");
    EXPECT_EQ(readFile(hashFile), want) << c.content;
  }
}

TEST_F(GoWriterTest, FailedNamespaceDoesNotStopTheOthers) {
  writeFile(dir + "Main", "a file where the directory should be");
  auto [error, written] = save();
  EXPECT_EQ(error, "Namespace directory Main: Is not a directory");
  EXPECT_EQ(written, 1u);
  EXPECT_THAT(readFile(hashFile), ::testing::Not(HasSubstr("Main")));
  // Once the obstacle is gone the namespace is written on the next run.
  std::filesystem::remove(dir + "Main");
  EXPECT_EQ(save(), std::make_pair(Error{}, size_t{1}));
}

TEST_F(GoWriterTest, MissingOutputDirectoryFailsEveryNamespace) {
  dir += "absent";  // no trailing slash: one is appended
  auto [error, written] = save();
  EXPECT_EQ(error,
            "Error creating namespace directory Main: No such file or directory\n"
            "Error creating namespace directory Other: No such file or directory");
  EXPECT_EQ(written, 0u);
}

TEST_F(GoWriterTest, NamesGoRefusesFailOnlyTheirNamespace) {
  lang = buildDefaultLanguage({{"func", {{"A", "a"}}},
                               {"Fine", {{"A", "a"}}},
                               {"fine", {{"B", "b"}}},
                               {"Sup", {{"X\xC2\xB2", "x"}}}});
  auto [error, written] = save();
  EXPECT_EQ(error,
            "Namespace “func” cannot be a Go package name: it is a Go keyword\n"
            "Namespace “fine” cannot be a Go package: its directory differs from that of "
            "namespace “Fine” only in letter case\n"
            "Sup.X\xC2\xB2: Cannot be a Go constant name: “\xC2\xB2” is not a letter, a decimal "
            "digit or an underscore");
  EXPECT_EQ(written, 1u);
  EXPECT_TRUE(std::filesystem::exists(dir + "Fine/TranslationIDs.go"));
  EXPECT_FALSE(std::filesystem::exists(dir + "func"));
  EXPECT_FALSE(std::filesystem::exists(dir + "Sup"));
}

TEST_F(GoWriterTest, FileOfANamespaceThatLeftGoesOnlyWhenUnchanged) {
  const std::string kept =
      " is no longer in the dictionary, but Other/TranslationIDs.go was kept: ";
  struct Case {
    const char* label;
    std::function<void()> change;  // what happens to Other's directory before the run
    bool fileStays, dirStays;
    std::vector<std::string> warnings;
  } cases[] = {
      {"unchanged", [] {}, false, false, {}},
      {"another file beside it",
       [&] { writeFile(dir + "Other/notes.txt", "mine"); },
       false,
       true,
       {}},
      {"edited by hand",
       [&] {
         writeFile(dir + "Other/TranslationIDs.go",
                   readFile(dir + "Other/TranslationIDs.go") + "//");
       },
       true,
       true,
       {"Namespace “Other”" + kept + "it differs from the file generated for it"}},
      {"replaced by a directory",
       [&] {
         std::filesystem::remove(dir + "Other/TranslationIDs.go");
         std::filesystem::create_directory(dir + "Other/TranslationIDs.go");
       },
       true,
       true,
       {"Namespace “Other”" + kept + "Is a directory"}},
      {"already removed", [&] { std::filesystem::remove_all(dir + "Other"); }, false, false, {}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    lang = buildDefaultLanguage(
        {{"Main", {{"Hello", "Hello"}, {"Bye", "Bye"}}}, {"Other", {{"Thing", "thing"}}}});
    ASSERT_EQ(save().second, 2u);
    const std::string hashes = readFile(hashFile);
    c.change();
    lang = buildDefaultLanguage({{"Main", {{"Hello", "Hello"}, {"Bye", "Bye"}}}});
    std::vector<std::string> warnings;
    auto [error, written] = SaveGoDictionaries(*lang, dir, "", &warnings);
    EXPECT_FALSE(error) << c.label;
    EXPECT_EQ(written, 0u) << c.label;
    EXPECT_EQ(warnings, c.warnings) << c.label;
    EXPECT_EQ(std::filesystem::exists(dir + "Other/TranslationIDs.go"), c.fileStays) << c.label;
    EXPECT_EQ(std::filesystem::exists(dir + "Other"), c.dirStays) << c.label;
    EXPECT_TRUE(std::filesystem::exists(dir + "Main/TranslationIDs.go")) << c.label;
    // Nothing was written, so the hash file is untouched; entries of no more use go with
    // the next write (HashFileKeepsOnlyEntriesThatMatterAndStaysReadable).
    EXPECT_EQ(readFile(hashFile), hashes) << c.label;
  }
}

// A namespace renamed only in letter case: where the file system tells the two names
// apart, the old directory is another package, left with constants that no longer match.
TEST_F(GoWriterTest, ANamespaceRenamedInLetterCaseLeavesNoOldPackage) {
  lang = buildDefaultLanguage({{"Main", {{"Hello", "Hello"}}}, {"Other", {{"Thing", "thing"}}}});
  ASSERT_EQ(save().second, 2u);
  lang = buildDefaultLanguage({{"Main", {{"Hello", "Hello"}}}, {"other", {{"Thing", "thing"}}}});
  std::vector<std::string> warnings;
  auto [error, written] = SaveGoDictionaries(*lang, dir, "", &warnings);
  EXPECT_FALSE(error);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(warnings, std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::exists(dir + "other/TranslationIDs.go"));
  EXPECT_FALSE(std::filesystem::exists(dir + "Other"));
}

// A namespace directory that is a symbolic link would lead the write, or the removal of a
// namespace that left, to files elsewhere: it is refused with an error, and not followed.
TEST_F(GoWriterTest, SymbolicLinkedNamespaceDirectoriesAreNeitherWrittenNorEmptied) {
  TempDir outside;
  const std::string elsewhere = outside.pathWithSlash();
  writeFile(elsewhere + "TranslationIDs.go", "package victim\n");
  std::filesystem::create_directory_symlink(elsewhere, dir + "Main");
  std::filesystem::create_directories(elsewhere + "Gone");
  writeFile(elsewhere + "Gone/TranslationIDs.go", "package Gone\n");
  std::filesystem::create_directory_symlink(elsewhere + "Gone", dir + "Gone");
  writeFile(hashFile, "{\"Gone\": \"" + sha1Hex("package Gone\n") + "\"}");

  auto [error, written] = save();
  EXPECT_EQ(error,
            "Namespace directory Main: Is a symbolic link, which is not followed\n"
            "Namespace directory Gone (of a namespace no longer in the dictionary): Is a "
            "symbolic link, which is not followed");
  EXPECT_EQ(written, 1u);  // Other
  EXPECT_EQ(readFile(elsewhere + "TranslationIDs.go"), "package victim\n");
  EXPECT_EQ(readFile(elsewhere + "Gone/TranslationIDs.go"), "package Gone\n");
  // The link's entry stays, and so does its error until the link is gone.
  EXPECT_THAT(readFile(hashFile), HasSubstr("\"Gone\""));
  EXPECT_THAT(readFile(hashFile), ::testing::Not(HasSubstr("\"Main\"")));

  // Also where nothing is to be written: a directory written before, replaced by a link to
  // a copy of itself.
  std::filesystem::remove(dir + "Main");
  std::filesystem::remove(dir + "Gone");
  ASSERT_EQ(save(), std::make_pair(Error{}, size_t{1}));
  std::filesystem::rename(dir + "Other", elsewhere + "Other");
  std::filesystem::create_directory_symlink(elsewhere + "Other", dir + "Other");
  EXPECT_EQ(save().first, "Namespace directory Other: Is a symbolic link, which is not followed");
}

// A hash file of the greatest size a run reads, full of members of no use: the run keeps
// the entries of its namespaces and of the one that left whose file stays, and writes a
// file that the next run reads (and so has nothing to write).
TEST_F(GoWriterTest, HashFileKeepsOnlyEntriesThatMatterAndStaysReadable) {
  ASSERT_EQ(save().second, 2u);
  NamespaceHashes saved = readNamespaceHashes(hashFile);
  std::filesystem::create_directories(dir + "Edited");
  writeFile(dir + "Edited/TranslationIDs.go", "package Edited // by hand\n");
  std::filesystem::create_directories(dir + "Left");
  writeFile(dir + "Left/TranslationIDs.go", "package Left\n");
  std::string content = "{\"Edited\":\"" + sha1Hex("package Edited\n") + "\",\"Left\":\"" +
                        sha1Hex("package Left\n") + "\",\"Main\":\"" + saved["Main"] +
                        "\",\"Absent\":\"" + std::string(40, '0') + "\"";
  const std::string junk = std::string(40, 'f');
  char name[32];
  for (size_t k = 0; content.size() + 64 < kMaxNamespaceHashesFileBytes; ++k) {
    std::snprintf(name, sizeof name, ",\"n%07zu\":\"", k);
    content += name;
    content += k % 2 ? junk : "0";
    content += '"';
  }
  content += "}";
  writeFile(hashFile, content);
  std::filesystem::remove(dir + "Other/TranslationIDs.go");

  std::vector<std::string> warnings;
  auto [error, written] = SaveGoDictionaries(*lang, dir, "", &warnings);
  EXPECT_FALSE(error);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(warnings.size(), 1u);  // Edited's file stays
  EXPECT_FALSE(std::filesystem::exists(dir + "Left"));
  const NamespaceHashes kept = readNamespaceHashes(hashFile);
  EXPECT_LE(std::filesystem::file_size(hashFile), kMaxNamespaceHashesFileBytes);
  std::vector<std::string> names;
  for (const auto& [n, hash] : kept) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"Edited", "Main", "Other"}));
  EXPECT_EQ(save(), std::make_pair(Error{}, size_t{0}));
}

TEST_F(GoWriterTest, HashFileNamesOutsideTheOutputDirectoryAreNeverRemoved) {
  TempDir outside;
  const std::string victim = outside.pathWithSlash() + "TranslationIDs.go";
  writeFile(victim, "package victim\n");
  const std::string relative =
      "../" + std::filesystem::path(outside.pathWithSlash()).parent_path().filename().string();
  writeFile(hashFile, "{\"" + relative + "\": \"" + sha1Hex("package victim\n") + "\"}");
  std::vector<std::string> warnings;
  SaveGoDictionaries(*lang, dir, "", &warnings);
  EXPECT_TRUE(std::filesystem::exists(victim));
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace zavrin::go
