/*
 * Feeds events to printWatchEvent and compares the printed text. One test separates directory
 * events, which are followed by the full report, from file and exit events, which are not; the
 * other runs names with control characters through message, file and fatal events. Events printed
 * to the same stream are checked together, so their line ends count too.
 */
#include "main/watch_events.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zavrin::cli {
namespace {

TEST(WatchEventsTest, DirectoryRunsCarryTheReportOthersOneLine) {
  auto file = std::make_shared<execute::ProcessedFile>();
  file->LangIdentifier = "fr";
  file->Flags = execute::Load_JSON;
  file->Warnings = {"ns.a: missing"};
  watch::ReturnData directory;
  directory.Type = watch::ReturnTypeDirectory;
  // The key matches the record's LangIdentifier; the report prints the identifier from the record,
  // not the key.
  directory.Files["fr"] = file;

  std::ostringstream out;
  printWatchEvent(out, directory, {true, false, false});
  EXPECT_EQ(out.str(), "Finished processing input directory\nSuccess\n|  |Lo|\n|  |JS|\n|fr|* |\n");

  // Empties the stream so that the next comparison sees only the file and exit events. Both are
  // printed with every switch on, to show that the switches matter for directory events alone.
  out.str("");
  watch::ReturnData single;
  single.Type = watch::ReturnTypeFile;
  single.Message = "fr.json";
  single.Err = "broken";
  printWatchEvent(out, single, {true, true, true});
  watch::ReturnData exit;
  exit.Type = watch::ReturnTypeExit;
  printWatchEvent(out, exit, {true, true, true});
  EXPECT_EQ(out.str(), "Processing file “fr.json”: broken\nExiting watch\n");
}

TEST(WatchEventsTest, ControlCharactersOfNamesArePrintedAsEscapes) {
  // The names as they reach the event, and as they are shown.
  const struct {
    // The Csi entry is split into two literals because a hex escape takes every hex digit that
    // follows: unsplit, the 2 would be read as part of \x9B.
    std::string name, shown;
  } names[] = {
      {"\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
      {"\x1b[2J", "\\x1b[2J"},
      {"Bell\x07", "Bell\\x07"},
      {"Del\x7f", "Del\\x7f"},
      {"Csi\xC2\x9B"
       "2J",
       "Csi\\u009b2J"},
      {"Plain", "Plain"},
  };
  for (const auto& n : names) {
    std::ostringstream out;
    // Type keeps its default here, and the message is expected as a line without any prefix.
    watch::ReturnData message;
    message.Message = "2024-05-01 13:45:07: Change (WRITE) occurred on “" + n.name + "”";
    printWatchEvent(out, message, {});
    watch::ReturnData single;
    single.Type = watch::ReturnTypeFile;
    single.Message = n.name + ".json";
    // The line feed that joins two messages stays.
    single.Err = "Main." + n.name + ": first\nsecond “" + n.name + "”";
    printWatchEvent(out, single, {});
    watch::ReturnData fatal;
    fatal.Type = watch::ReturnTypeFatal;
    fatal.Err = "Could not watch “" + n.name + "”";
    printWatchEvent(out, fatal, {});
    EXPECT_EQ(out.str(), "2024-05-01 13:45:07: Change (WRITE) occurred on “" + n.shown + "”\n" +
                             "Processing file “" + n.shown + ".json”: Main." + n.shown +
                             ": first\nsecond “" + n.shown + "”\n" +
                             "Fatal error, exiting: Could not watch “" + n.shown + "”\n");
  }
}

}  // namespace
}  // namespace zavrin::cli
