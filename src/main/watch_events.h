// Printing of the events that watch mode reports while it runs: progress messages, whole
// directory runs with their report, single-file runs with their language's warnings, and
// the end of the watch. Every event is flushed as soon as it is printed.
#pragma once

#include <ostream>
#include <string>

#include "main/report.h"
#include "main/report_forms.h"
#include "watch/watch.h"

namespace zavrin::cli {

void printWatchEvent(std::ostream& out, const watch::ReturnData& event,
                     const DisplaySwitches& display);

// In the form `options` asks for: each run's report as one document or block. In the JSON
// and SARIF forms the event lines go to `info`, so that `out` holds only the documents.
// `inputPath` is the text files' directory, ending in "/".
void printWatchEvent(std::ostream& out, std::ostream& info, const watch::ReturnData& event,
                     const ReportOptions& options, const std::string& inputPath);

}  // namespace zavrin::cli
