#include "main/watch_events.h"

#include "text/quoted_text.h"

namespace zavrin::cli {

void printWatchEvent(std::ostream& out, const watch::ReturnData& event,
                     const DisplaySwitches& display) {
  // A message or a file name is one line: nothing in it may break that line or reach the
  // terminal as a control character. Errors keep the line feeds that join their messages.
  watch::ReturnData shown;
  shown.Type = event.Type;
  shown.Message = text::escapeControls(event.Message);
  if (event.Err) shown.Err = text::escapeControlsKeepingLines(*event.Err);
  out << watch::formatEvent(shown);
  if (event.Type == watch::ReturnTypeDirectory) {
    outputDirData(out, event.Files, event.Err, event.Warnings, display);
  }
  out.flush();
}

}  // namespace zavrin::cli
