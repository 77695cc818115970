// The binary against damaged projects: corrupt or misplaced compiled files, inputs that
// are not regular files, outputs that cannot be written, and a temporary file left by a
// killed run. Each ends with a clear error and exit status 1, or a recompile, and -i
// always recovers.
#include <ctime>

#include "support/e2e_support.h"

namespace zavrin::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Project;
using test_support::readFile;
using test_support::writeFile;

// Runs the binary on a project that was built once with success and then damaged. SetUp keeps the
// bytes of compiled/ in good_, the reference for what a recompile, a recovery with -i or a failed
// write must leave there. A test that wants its compiled file read writes the file first and calls
// touchNewer afterwards, since writing sets a new date. In the looped tests each case starts from
// what the recovery run of the case before it left, so that run is part of the sequence.
class DamagedProjectRun : public Project {
 protected:
  // A failed ASSERT in here makes GoogleTest skip the test body, so no test compares with the
  // reference of a failed build.
  void SetUp() override {
    Project::SetUp();
    copyFixture("project");
    ASSERT_EQ(run({}).status, 0);
    good_ = snapshot("compiled");
  }
  // Makes a compiled file newer than every text file, so that it is read.
  void touchNewer(const std::string& relative) {
    // 100 seconds ahead stays newer even than a text file written in the same clock tick. The
    // first entry is the access time, the second the modification time.
    const timespec later{time(nullptr) + 100, 0};
    const timespec times[2] = {later, later};
    // The file must exist already, as utimensat creates none. A failure returns from this helper
    // only: the calling test runs on and is marked as failed.
    ASSERT_EQ(utimensat(AT_FDCWD, path(relative).c_str(), times, 0), 0);
  }
  // The keys include the directory, as in "compiled/fr.gtr.gz".
  std::map<std::string, std::string> good_;
};

TEST_F(DamagedProjectRun, CorruptCompiledFilesAreReportedAndIgnoreTimestampsRecovers) {
  const std::string fr = good_.at("compiled/fr.gtr.gz");
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    std::string line;  // in the report
  } cases[] = {
      {"truncated translation", "compiled/fr.gtr.gz", fr.substr(0, fr.size() / 2),
       "Lang “fr”: Could not load compiled translation file “fr.gtr.gz”: "},
      {"emptied translation", "compiled/fr.gtr.gz", "",
       "Lang “fr”: Could not load compiled translation file “fr.gtr.gz”: "},
      {"flipped bits", "compiled/fr.gtr.gz",
       std::string(fr.substr(0, 20)) + std::string(fr.size() - 20, '\x5a'),
       "Lang “fr”: Could not load compiled translation file “fr.gtr.gz”: "},
      {"emptied dictionary", "compiled/dictionary.gtr.gz", "",
       "Errors: Default language error: Could not load compiled dictionary file "
       "“dictionary.gtr.gz”: "},
  };
  for (const auto& c : cases) {
    writeFile(path(c.file), c.bytes);
    touchNewer(c.file);
    // The expected error is one of the default language, so its own compiled file is dated ahead
    // together with the dictionary.
    if (std::string(c.file) == "compiled/dictionary.gtr.gz") touchNewer("compiled/en-US.gtr.gz");
    auto broken = run({});
    EXPECT_EQ(broken.status, 1) << c.name;
    EXPECT_NE(broken.out.find(c.line), std::string::npos) << c.name << "\n" << broken.out;
    // The damaged file is still dated ahead of its text file, so a run that went by timestamps
    // could take it for current again.
    auto recovered = run({"-i"});
    EXPECT_EQ(recovered.status, 0) << c.name << "\n" << recovered.out;
    EXPECT_EQ(snapshot("compiled"), good_) << c.name;
  }
}

TEST_F(DamagedProjectRun, CompiledFileOfAnotherDictionaryIsRecompiledSilently) {
  // A second project with another default language gives a foreign fr.gtr.gz.
  std::string text = readFile(path("translations/en-US.yaml"));
  // Relies on the fixture ending inside a block indented by two spaces, which Extra then joins as
  // one more key.
  writeFile(path("translations/en-US.yaml"), text + "  Extra: More\n");
  ASSERT_EQ(run({"-i"}).status, 0);
  const std::string foreign = readFile(path("compiled/fr.gtr.gz"));
  writeFile(path("translations/en-US.yaml"), text);
  ASSERT_EQ(run({"-i"}).status, 0);
  // Unlike the damaged files above, this one is intact and was written by a successful run; it
  // just belongs to the dictionary with Extra, while its neighbours are back on the original one.
  writeFile(path("compiled/fr.gtr.gz"), foreign);
  touchNewer("compiled/fr.gtr.gz");
  auto result = run({"-t", "-x", "-v"});
  EXPECT_EQ(result.status, 0) << result.out;
  // Load_JSON shows that fr came from its text file in the end, although the compiled file was
  // newer.
  EXPECT_NE(result.out.find("fr: Language_SuccessfullyLoaded, Load_JSON, "
                            "OutputSuccess_CompiledLanguage\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(readFile(path("compiled/fr.gtr.gz")), good_.at("compiled/fr.gtr.gz"));
}

// A directory where an output goes is found before anything is written and reported with
// the "open" wording of each output.
TEST_F(DamagedProjectRun, DirectoryInPlaceOfAnOutput) {
  // good_ covers compiled/ only, so the generated Go files need a snapshot of their own.
  const auto goodGo = snapshot("const");
  struct Case {
    const char* target;
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {"compiled/fr.gtr.gz",
       {},
       "Lang “fr”: Could not open compiled translation file “fr.gtr.gz”: "
       "Is a directory\n"},
      {"compiled/dictionary.gtr.gz",
       {"-i"},
       "Could not open compiled dictionary file "
       "“dictionary.gtr.gz”: Is a directory\n"},
      {"const/NamespaceHashes.json",
       {"-i"},
       "Error opening hash file for writing: Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // The file has to go first: create_directory throws when a regular file has the name.
    fs::remove(path(c.target));
    fs::create_directory(path(c.target));
    // With const/Main gone too, the recovery run has to bring back its files as well as the hash
    // file.
    if (std::string(c.target).starts_with("const/")) fs::remove_all(path("const/Main"));
    auto result = run(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
    // This wording would mean that the run got past opening the output and failed only on saving
    // it.
    EXPECT_EQ(result.out.find("Could not save compiled"), std::string::npos) << result.out;
    EXPECT_TRUE(leftoverTempFiles().empty());
    // Removes an empty directory only; it would throw if the run had left something inside.
    fs::remove(path(c.target));
    EXPECT_EQ(run({"-i"}).status, 0);
    EXPECT_EQ(snapshot("compiled"), good_);
    EXPECT_EQ(snapshot("const"), goodGo);
  }
}

TEST_F(DamagedProjectRun, InputsThatAreNotRegularFiles) {
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
  ASSERT_EQ(mkfifo(path("translations/it.yaml").c_str(), 0644), 0);
  // /dev/zero never reaches an end, so reading it to the end would not return.
  fs::create_symlink("/dev/zero", path("translations/nl.json"));
  fs::create_directory(path("translations/es.yaml"));  // skipped without a message
  auto result = run({"-i"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.starts_with("Errors: There were errors while processing files\n"))
      << result.out;
  EXPECT_NE(result.out.find("Lang “it”: Could not open language file “it.yaml”: "),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Lang “nl”: Could not open language file “nl.json”: "),
            std::string::npos)
      << result.out;
  // The quotes are part of the search because a bare "es" also occurs in words such as "files".
  EXPECT_EQ(result.out.find("“es”"), std::string::npos) << result.out;
  // With one language named, the same error opens the output, without the heading and the "Lang"
  // prefix.
  auto single = run({"it"});
  EXPECT_EQ(single.status, 1);
  EXPECT_TRUE(single.out.starts_with("Could not open language file “it.yaml”: ")) << single.out;
}

TEST_F(DamagedProjectRun, UnwritableOutputsKeepThePreviousFiles) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  // Without write permission the directory can still be listed and its files read, but no entry
  // can be created, renamed or removed.
  fs::permissions(path("compiled"), fs::perms::owner_read | fs::perms::owner_exec);
  auto result = run({"-i"});
  // Given back before the checks, since the second half runs with -i again and the directory must
  // be writable for cleaning up.
  fs::permissions(path("compiled"), fs::perms::owner_all);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Could not open compiled dictionary file “dictionary.gtr.gz”: "),
            std::string::npos)
      << result.out;
  EXPECT_EQ(snapshot("compiled"), good_);

  // Now the input side: the text file exists but cannot be opened for reading.
  fs::permissions(path("translations/fr.json"), fs::perms::none);
  result = run({"-i"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Lang “fr”: Could not open language file “fr.json”: "),
            std::string::npos)
      << result.out;
}

TEST_F(DamagedProjectRun, TemporaryFilesOfAKilledRunAreRemoved) {
  // The leftovers differ in form: the suffix right after the output's name or after a further
  // token, with partial content or none, directly in an output directory or one level below.
  writeFile(path("compiled/fr.gtr.gz.zavrin-tmp"), "half a file");
  writeFile(path("compiled/dictionary.gtr.gz.k1ll3dr4n0000.zavrin-tmp"), "");
  writeFile(path("const/Main/TranslationIDs.go.k1ll3dr4n0000.zavrin-tmp"), "package");
  auto result = run({"-i"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_TRUE(leftoverTempFiles().empty());
  // Also shows that "half a file" did not end up in fr.gtr.gz.
  EXPECT_EQ(snapshot("compiled"), good_);
}

}  // namespace
}  // namespace zavrin::e2e
