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
  directory.Files["fr"] = file;

  std::ostringstream out;
  printWatchEvent(out, directory, {true, false, false});
  EXPECT_EQ(out.str(), "Finished processing input directory\nSuccess\n|  |Lo|\n|  |JS|\n|fr|* |\n");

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

}  // namespace
}  // namespace zavrin::cli
