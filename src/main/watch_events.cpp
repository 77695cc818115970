#include "main/watch_events.h"

#include "text/quoted_text.h"

namespace zavrin::cli {

void printWatchEvent(std::ostream& out, const watch::ReturnData& event,
                     const DisplaySwitches& display) {
  ReportOptions options;
  options.display = display;
  printWatchEvent(out, out, event, options, {});
}

void printWatchEvent(std::ostream& out, std::ostream& info, const watch::ReturnData& event,
                     const ReportOptions& options, const std::string& inputPath) {
  // A message or a file name is one line: nothing in it may break that line or reach the
  // terminal as a control character. Errors keep the line feeds that join their messages.
  watch::ReturnData shown;
  shown.Type = event.Type;
  shown.Message = text::escapeControls(event.Message);
  if (event.Err) shown.Err = text::escapeControlsKeepingLines(*event.Err);
  const bool documents = options.form == ReportForm::Json || options.form == ReportForm::Sarif;
  std::ostream& lines = documents ? info : out;
  lines << watch::formatEvent(shown);
  lines.flush();
  const RunReport report{event.Files, event.Err, text::DiagnosticCode::Run, event.Warnings,
                         inputPath};
  if (event.Type == watch::ReturnTypeDirectory) {
    printReport(out, options, report);
  } else if (event.Type == watch::ReturnTypeFile && !event.Files.empty()) {
    // The language's block after its line, as the directory run prints it; the text form
    // without the status line, which the event line stands for.
    if (options.form == ReportForm::Text) {
      if (options.display.warnings) outputWarnings(out, event.Files, {});
      printReportExtras(out, options, report);
    } else {
      printReport(out, options, report);
    }
  }
  out.flush();
}

}  // namespace zavrin::cli
