// Which compiled files a directory run removes at its end: orphans and twins go, and only
// when they are regular files holding the header their names promise; everything else stays
// without a word. Records are made by hand, as the run leaves them.
#include "execute/stale_outputs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "execute/output_lock.h"
#include "support/driver_test_support.h"
#include "support/gzip.h"

namespace zavrin::execute {
namespace {

namespace fs = std::filesystem;
using test_support::DriverTest;

// What is put into compiled/ under a name.
enum class Kind {
  Compiled,   // `bytes` is the file type; gzip-compressed when the name ends in ".gz"
  Bytes,      // `bytes` as they stand
  Symlink,    // to a translation file outside the directory
  Directory,  // an empty one
  Fifo,
};
struct Entry {
  std::string name;
  Kind kind = Kind::Compiled;
  std::string bytes = {};
};

Entry compiled(std::string name, std::string type = "GTR") {
  return {std::move(name), Kind::Compiled, std::move(type)};
}

std::string orphan(const std::string& name) {
  return "Removed compiled file “" + name + "”: its language file is gone";
}
std::string twin(const std::string& name, const std::string& replacement) {
  return "Removed compiled file “" + name + "”: “" + replacement + "” replaces it";
}

// A compiled file's bytes: its type, then zeros as far as the longest header.
std::string headerBytes(const std::string& type) {
  return type + std::string(37, '\0');
}

class StaleOutputsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // en-US compiled now, fr compiled now, de read back unchanged, it failed from its text
    // file, pt failed on its compiled file.
    add("en-US", Language_IsDefault | Load_YAML | Language_SuccessfullyLoaded |
                     OutputSuccess_CompiledLanguage | OutputSuccess_CompiledDictionary);
    add("fr", Load_JSON | Language_SuccessfullyLoaded | OutputSuccess_CompiledLanguage);
    add("de", Load_Compiled | Language_SuccessfullyLoaded);
    add("it", Load_YAML | Error_DuringProcessing, "Could not load language file “it.yaml”");
    add("pt", Load_Compiled | Error_DuringProcessing, "Could not load compiled translation file");
  }

  void add(const std::string& identifier, ProcessedFileFlag flags, text::Error err = {}) {
    auto file = std::make_shared<ProcessedFile>();
    file->LangIdentifier = identifier;
    file->InputFileName = identifier + ".yaml";
    file->Flags = flags;
    file->Err = std::move(err);
    records_[identifier] = std::move(file);
  }

  void create(const Entry& entry) {
    const std::string target = path("compiled/" + entry.name);
    switch (entry.kind) {
      case Kind::Compiled:
        write("compiled/" + entry.name, entry.name.ends_with(".gz")
                                            ? test_support::gzipOf(headerBytes(entry.bytes))
                                            : headerBytes(entry.bytes));
        break;
      case Kind::Bytes:
        write("compiled/" + entry.name, entry.bytes);
        break;
      case Kind::Symlink:
        write("elsewhere.gtr", headerBytes("GTR"));
        fs::create_symlink(path("elsewhere.gtr"), target);
        break;
      case Kind::Directory:
        fs::create_directory(target);
        break;
      case Kind::Fifo:
        ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
        break;
    }
  }

  // The names in compiled/, links and all.
  std::set<std::string> listed() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path("compiled"))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Whether another open of compiled/ could take its lock now.
  bool lockIsFree() const {
    const int fd = ::open(path("compiled").c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  }

  ProcessedFileList records_;
};

// The run's own files, which always stay.
const std::vector<Entry> kRunOutputs = {
    compiled("dictionary.gtr.gz", "DTR"),
    compiled("variables.gtr.gz", "VTR"),
    compiled("en-US.gtr.gz"),
    compiled("fr.gtr.gz"),
    compiled("de.gtr.gz"),
    compiled("pt.gtr.gz"),
};

TEST_F(StaleOutputsTest, RemovesOrphansAndTwinsOfWhatIsInPlaceAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;  // besides kRunOutputs
    std::vector<std::string> gone;
    std::vector<std::string> lines;
    std::function<void(ProcessSettings&, ProcessedFileList&)> change = {};
    int removeError = 0;  // what the removal gives instead of unlinking
  };
  const std::vector<Case> cases = {
      {"orphans of both extensions",
       {compiled("ja.gtr"), compiled("ja.gtr.gz")},
       {"ja.gtr", "ja.gtr.gz"},
       {orphan("ja.gtr"), orphan("ja.gtr.gz")}},
      {"an identifier in another case is another language",
       {compiled("FR.gtr.gz")},
       {"FR.gtr.gz"},
       {orphan("FR.gtr.gz")}},
      {"twins of files written and of files read back",
       {compiled("dictionary.gtr", "DTR"), compiled("variables.gtr", "VTR"), compiled("fr.gtr"),
        compiled("de.gtr"), compiled("en-US.gtr")},
       {"de.gtr", "dictionary.gtr", "en-US.gtr", "fr.gtr", "variables.gtr"},
       {twin("de.gtr", "de.gtr.gz"), twin("dictionary.gtr", "dictionary.gtr.gz"),
        twin("en-US.gtr", "en-US.gtr.gz"), twin("fr.gtr", "fr.gtr.gz"),
        twin("variables.gtr", "variables.gtr.gz")}},
      {"dictionary read back with the default language",
       {compiled("dictionary.gtr", "DTR"), compiled("variables.gtr", "VTR")},
       {"dictionary.gtr", "variables.gtr"},
       {twin("dictionary.gtr", "dictionary.gtr.gz"), twin("variables.gtr", "variables.gtr.gz")},
       [](ProcessSettings&, ProcessedFileList& records) {
         records.at("en-US")->Flags = Language_IsDefault | Load_Compiled;
       }},
      {"a plain run removes the gzip twins",
       {compiled("dictionary.gtr", "DTR"), compiled("variables.gtr", "VTR"), compiled("fr.gtr"),
        compiled("de.gtr"), compiled("en-US.gtr")},
       {"de.gtr.gz", "dictionary.gtr.gz", "en-US.gtr.gz", "fr.gtr.gz", "variables.gtr.gz"},
       {twin("de.gtr.gz", "de.gtr"), twin("dictionary.gtr.gz", "dictionary.gtr"),
        twin("en-US.gtr.gz", "en-US.gtr"), twin("fr.gtr.gz", "fr.gtr"),
        twin("variables.gtr.gz", "variables.gtr")},
       [](ProcessSettings& settings, ProcessedFileList&) { settings.CompressCompiled = false; }},
      {"languages whose text exists but that failed keep both files",
       {compiled("it.gtr"), compiled("it.gtr.gz"), compiled("pt.gtr")},
       {},
       {}},
      {"bytes of no compiled file, or of another kind, or not compressed as named",
       {{"ja.gtr", Kind::Bytes, "hello"},
        {"ko.gtr.gz", Kind::Bytes, headerBytes("GTR")},
        compiled("zh.gtr.gz", "DTR"),
        compiled("dictionary.gtr", "GTR"),
        compiled("variables.gtr", "DTR"),
        {"fr.gtr", Kind::Bytes, ""}},
       {},
       {}},
      {"a symbolic link, a directory and a FIFO",
       {{"ja.gtr", Kind::Symlink}, {"ko.gtr.gz", Kind::Directory}, {"fr.gtr", Kind::Fifo}},
       {},
       {}},
      {"names that are no compiled file of an identifier",
       {compiled("english.gtr"), compiled("fr_FR.gtr.gz"), compiled(".gtr"), compiled("fr.gtr.bak"),
        compiled("ja.GTR"), compiled("dictionary.gtr.gz.gtr")},
       {},
       {}},
      {"output of compiled files off",
       {compiled("ja.gtr.gz"), compiled("fr.gtr")},
       {},
       {},
       [](ProcessSettings& settings, ProcessedFileList&) { settings.OutputCompiled = false; }},
      {"default language failed",
       {compiled("ja.gtr.gz"), compiled("fr.gtr")},
       {},
       {},
       [](ProcessSettings&, ProcessedFileList& records) {
         records.at("en-US")->Err = "Could not load language file “en-US.yaml”";
       }},
      {"a removal that fails is a warning and the file stays",
       {compiled("ja.gtr.gz"), compiled("fr.gtr")},
       {},
       {"Could not remove compiled file “fr.gtr”: Permission denied",
        "Could not remove compiled file “ja.gtr.gz”: Permission denied"},
       {},
       EACCES},
      {"a file gone before its removal is not reported",
       {compiled("ja.gtr.gz")},
       {},
       {},
       {},
       ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path("compiled"));
    fs::create_directory(path("compiled"));
    std::set<std::string> expected;
    for (const auto* entries : {&kRunOutputs, &c.entries}) {
      for (const Entry& entry : *entries) {
        create(entry);
        expected.insert(entry.name);
      }
    }
    for (const std::string& name : c.gone) expected.erase(name);
    ProcessSettings settings = settings_;
    ProcessedFileList records;
    for (const auto& [identifier, file] : records_) {
      records[identifier] = std::make_shared<ProcessedFile>(*file);
    }
    if (c.change) c.change(settings, records);
    const RemoveFileFn remove = [&](const std::string& target) {
      return c.removeError != 0 ? c.removeError : unlinkFile(target);
    };

    OutputLocks locks(settings);
    EXPECT_EQ(removeStaleCompiledFiles(settings, records, locks, remove), c.lines);
    EXPECT_EQ(listed(), expected);
  }
  // A link is removed as a name, never followed.
  EXPECT_TRUE(fs::is_regular_file(path("elsewhere.gtr")));
}

TEST_F(StaleOutputsTest, TakesTheLocksOnlyWhenSomethingIsToGo) {
  for (const Entry& entry : kRunOutputs) create(entry);
  // Looks stale by its name, but is no compiled file: nothing to lock for.
  create({"ja.gtr", Kind::Bytes, "notes"});
  {
    OutputLocks locks(settings_);
    EXPECT_EQ(removeStaleCompiledFiles(settings_, records_, locks), std::vector<std::string>{});
    EXPECT_TRUE(lockIsFree());
  }
  create(compiled("ko.gtr.gz"));
  OutputLocks locks(settings_);
  EXPECT_EQ(removeStaleCompiledFiles(settings_, records_, locks),
            std::vector<std::string>{orphan("ko.gtr.gz")});
  EXPECT_FALSE(lockIsFree());
}

// Another run may change the directories between the listing and the locks: one with the
// other compression replaces fr.gtr.gz, which made fr.gtr a twin, by fr.gtr again, and a
// translator adds ja.yaml, whose compiled file another run writes. Under the locks neither
// is stale any more, and both stay.
TEST_F(StaleOutputsTest, WhatMadeAFileStaleIsCheckedAgainUnderTheLocks) {
  for (const Entry& entry : kRunOutputs) create(entry);
  create(compiled("fr.gtr"));
  create(compiled("ja.gtr.gz"));
  const int held = ::open(path("compiled").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  bool waited = false;
  // Called while the run waits for the lock: the other runs' changes, then the lock freed.
  settings_.LockWaitNotice = [&](const std::string&) {
    waited = true;
    fs::remove(path("compiled/fr.gtr.gz"));
    write("translations/ja.yaml", "Settings: {}\n");
    ::close(held);
  };
  OutputLocks locks(settings_);
  EXPECT_EQ(removeStaleCompiledFiles(settings_, records_, locks), std::vector<std::string>{});
  EXPECT_TRUE(waited);
  EXPECT_TRUE(listed().contains("fr.gtr"));
  EXPECT_TRUE(listed().contains("ja.gtr.gz"));
}

}  // namespace
}  // namespace zavrin::execute
