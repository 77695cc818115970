// Printing of the events that watch mode reports while it runs: progress messages, whole
// directory runs with their report, single-file runs and the end of the watch. Every
// event is flushed as soon as it is printed.
#pragma once

#include <ostream>

#include "main/report.h"
#include "watch/watch.h"

namespace zavrin::cli {

void printWatchEvent(std::ostream& out, const watch::ReturnData& event,
                     const DisplaySwitches& display);

}  // namespace zavrin::cli
