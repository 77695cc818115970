#include "watch/change_event.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include "watch/notifier.h"

namespace zavrin::watch {
namespace {

TEST(ChangeEvent, KindsAreWrittenInFixedOrderAndKeyHoldsNameAndKinds) {
  EXPECT_EQ(kindsText(ChangeWrite), "WRITE");
  EXPECT_EQ(kindsText(ChangeChmod | ChangeCreate | ChangeWrite), "CREATE|WRITE|CHMOD");
  EXPECT_EQ(kindsText(ChangeRename | ChangeRemove), "REMOVE|RENAME");
  EXPECT_EQ(kindsText(0), "");
  EXPECT_EQ((ChangeEvent{"in/fr.yaml", ChangeCreate | ChangeWrite}.String()),
            "“in/fr.yaml”: CREATE|WRITE");
  // Same name, other kind: another key.
  EXPECT_NE((ChangeEvent{"in/fr.yaml", ChangeWrite}.String()),
            (ChangeEvent{"in/fr.yaml", ChangeCreate}.String()));
}

TEST(ChangeEvent, InotifyMasksMapOntoTheFiveKinds) {
  const struct {
    uint32_t mask;
    ChangeKinds kinds;
  } cases[] = {
      {IN_CREATE, ChangeCreate},
      {IN_MOVED_TO, ChangeCreate},
      {IN_MODIFY, ChangeWrite},
      {IN_DELETE, ChangeRemove},
      {IN_MOVED_FROM, ChangeRename},
      {IN_ATTRIB, ChangeChmod},
      {IN_CLOSE_WRITE, 0},
      {IN_OPEN, 0},
      {IN_ACCESS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(kindsFromInotifyMask(c.mask), c.kinds);
  }
}

TEST(ChangeEvent, OnlyCreatesAndWritesOfLanguageFilesInTheInputPathAreProcessed) {
  const struct {
    const char* name;
    ChangeKinds kinds;
    ChangeTarget::Action action;
    const char* langIdent;
  } cases[] = {
      {"in/fr.yaml", ChangeWrite, ChangeTarget::Process, "fr"},
      {"in/en-US.json", ChangeCreate, ChangeTarget::Process, "en-US"},
      {"in/de.json", ChangeCreate | ChangeChmod, ChangeTarget::Process, "de"},
      {"in\\pt-br.yaml", ChangeWrite, ChangeTarget::Process, "pt-br"},
      {"in/fr.yaml", ChangeRemove, ChangeTarget::Ignore, ""},
      {"in/fr.yaml", ChangeRename, ChangeTarget::Ignore, ""},
      {"in/fr.yaml", ChangeChmod, ChangeTarget::Ignore, ""},
      // Which names count is execute::watchedLanguageIdentifier's, tested with the other
      // modes' rules; here only that it decides.
      {"in/fr.YAML", ChangeWrite, ChangeTarget::Ignore, ""},
      {"in/sub/fr.yaml", ChangeWrite, ChangeTarget::Ignore, ""},
      {"other/fr.yaml", ChangeWrite, ChangeTarget::ForeignPath, ""},
      {"other/notes.txt", ChangeRemove, ChangeTarget::ForeignPath, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeTarget t = classifyChange({c.name, c.kinds}, "in/");
    EXPECT_EQ(t.action, c.action);
    EXPECT_EQ(t.langIdent, c.langIdent);
    if (t.action == ChangeTarget::Process) {
      EXPECT_EQ(t.fName, std::string(c.name).substr(3));
    }
  }
  EXPECT_EQ(classifyChange({"other\\fr.yaml", ChangeWrite}, "in/").message,
            "Changed file “other/fr.yaml” did not have the correct input path “in/”");
}

}  // namespace
}  // namespace zavrin::watch
