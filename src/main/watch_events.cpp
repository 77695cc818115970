#include "main/watch_events.h"

namespace zavrin::cli {

void printWatchEvent(std::ostream& out, const watch::ReturnData& event,
                     const DisplaySwitches& display) {
  switch (event.Type) {
    case watch::ReturnType::Message:
      out << event.Message << "\n";
      break;
    case watch::ReturnType::Result:
      out << "Finished processing input directory\n";
      outputDirData(out, event.Files, event.Err, display);
      break;
    case watch::ReturnType::Error:
      out << "Processing file “" << event.Message << "”: " << event.Err.value_or("Success") << "\n";
      break;
    case watch::ReturnType::Fatal:
      out << "Fatal error, exiting: " << event.Err.value_or("") << "\n";
      break;
  }
  out.flush();
}

}  // namespace zavrin::cli
