#include "main/watch_events.h"

namespace zavrin::cli {

void printWatchEvent(std::ostream& out, const watch::ReturnData& event,
                     const DisplaySwitches& display) {
  out << watch::FormatEvent(event);
  if (event.Type == watch::ReturnTypeDirectory) {
    outputDirData(out, event.Files, event.Err, display);
  }
  out.flush();
}

}  // namespace zavrin::cli
