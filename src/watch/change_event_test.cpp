/*
 * Pins down the text form of change events, the translation of inotify masks into change kinds,
 * and the decision classifyChange() takes for each mix of name and kinds. The last two are tables
 * of cases run in a loop, with SCOPED_TRACE naming the failing row. No files are touched: events
 * are built by hand and passed straight to the functions.
 */
#include "watch/change_event.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include "watch/notifier.h"

namespace zavrin::watch {
namespace {

TEST(ChangeEvent, KindsAreWrittenInFixedOrderAndKeyHoldsNameAndKinds) {
  EXPECT_EQ(kindsText(kChangeWrite), "WRITE");
  // The flags are combined out of order on purpose; the text must not depend on that.
  EXPECT_EQ(kindsText(kChangeChmod | kChangeCreate | kChangeWrite), "CREATE|WRITE|CHMOD");
  EXPECT_EQ(kindsText(kChangeRename | kChangeRemove), "REMOVE|RENAME");
  EXPECT_EQ(kindsText(0), "");
  EXPECT_EQ((ChangeEvent{"in/fr.yaml", kChangeCreate | kChangeWrite}.string()),
            "“in/fr.yaml”: CREATE|WRITE");
  // Same name, other kind: another key.
  EXPECT_NE((ChangeEvent{"in/fr.yaml", kChangeWrite}.string()),
            (ChangeEvent{"in/fr.yaml", kChangeCreate}.string()));
}

TEST(ChangeEvent, InotifyMasksMapOntoTheFiveKinds) {
  // A file moved in counts as created and one moved out as renamed, so a file replaced by a move
  // is still processed. Masks without a counterpart give 0, which classifyChange() ignores inside
  // the input path.
  const struct {
    uint32_t mask;
    ChangeKinds kinds;
  } cases[] = {
      {IN_CREATE, kChangeCreate},
      {IN_MOVED_TO, kChangeCreate},
      {IN_MODIFY, kChangeWrite},
      {IN_DELETE, kChangeRemove},
      {IN_MOVED_FROM, kChangeRename},
      {IN_ATTRIB, kChangeChmod},
      {IN_CLOSE_WRITE, 0},
      {IN_OPEN, 0},
      {IN_ACCESS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(kindsFromInotifyMask(c.mask), c.kinds);
  }
}

TEST(ChangeEvent, CreatesAndWritesOfLanguageFilesInTheInputPathAreProcessedAttributesRetried) {
  const struct {
    const char* name;
    ChangeKinds kinds;
    ChangeTarget::Action action;
    const char* langIdent;
  } cases[] = {
      {"in/fr.yaml", kChangeWrite, ChangeTarget::Process, "fr"},
      {"in/en-US.json", kChangeCreate, ChangeTarget::Process, "en-US"},
      {"in/de.json", kChangeCreate | kChangeChmod, ChangeTarget::Process, "de"},
      {"in\\pt-br.yaml", kChangeWrite, ChangeTarget::Process, "pt-br"},
      {"in/fr.yaml", kChangeRemove, ChangeTarget::Ignore, ""},
      {"in/fr.yaml", kChangeRename, ChangeTarget::Ignore, ""},
      {"in/fr.yaml", kChangeChmod, ChangeTarget::ProcessIfFailed, "fr"},
      {"in/fr.yaml", kChangeChmod | kChangeRemove, ChangeTarget::Ignore, ""},
      {"in/notes.txt", kChangeChmod, ChangeTarget::Ignore, ""},
      // Which names count is execute::watchedLanguageIdentifier's, tested with the other
      // modes' rules; here only that it decides.
      {"in/fr.YAML", kChangeWrite, ChangeTarget::Ignore, ""},
      {"in/sub/fr.yaml", kChangeWrite, ChangeTarget::Ignore, ""},
      {"other/fr.yaml", kChangeWrite, ChangeTarget::ForeignPath, ""},
      {"other/notes.txt", kChangeRemove, ChangeTarget::ForeignPath, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The input path ends in a slash, so "in\pt-br.yaml" matches only once its backslash has been
    // converted.
    ChangeTarget t = classifyChange({c.name, c.kinds}, "in/");
    EXPECT_EQ(t.action, c.action);
    EXPECT_EQ(t.langIdent, c.langIdent);
    // fName is filled only for these two actions. Dropping three characters removes "in/" or "in\"
    // from the reported name.
    if (t.action == ChangeTarget::Process || t.action == ChangeTarget::ProcessIfFailed) {
      EXPECT_EQ(t.fName, std::string(c.name).substr(3));
    }
  }
  // The message shows the name after conversion, with a forward slash, not as it was reported.
  EXPECT_EQ(classifyChange({"other\\fr.yaml", kChangeWrite}, "in/").message,
            "Changed file “other/fr.yaml” did not have the correct input path “in/”");
}

}  // namespace
}  // namespace zavrin::watch
