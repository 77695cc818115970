#include "main/cli.h"

#include <unistd.h>

#include <csignal>
#include <iostream>

#include "execute/driver.h"
#include "execute/settings.h"
#include "format/file_stream.h"
#include "main/command_line.h"
#include "main/help_text.h"
#include "main/output_stream.h"
#include "main/report.h"
#include "main/report_forms.h"
#include "main/version.h"
#include "main/watch_events.h"
#include "text/quoted_text.h"
#include "watch/notifier.h"
#include "watch/watch.h"

namespace zavrin::cli {

namespace {

using execute::kSettingsFileName;

// Permission of the created settings file, before the process's mask.
constexpr mode_t kSettingsFileMode = 0666;

// Reads the settings file of the working directory into `settings`; returns the message.
text::Error readSettingsFile(execute::ProcessSettings& settings) {
  auto bytes = format::readRegularFile(kSettingsFileName, execute::kMaxSettingsFileBytes);
  if (!bytes.ok()) {
    // The hint only helps when there is no file; creating one would replace an existing
    // file that is too large or unreadable.
    const bool missing = !format::statPath(kSettingsFileName).exists;
    return "Could not read settings file “" + std::string(kSettingsFileName) +
           "”: " + *bytes.error + (missing ? "\nUse --create-settings to create it." : "");
  }
  if (auto error = execute::decodeSettingsFile(bytes.value, settings)) {
    return "Could not read settings file “" + std::string(kSettingsFileName) + "”: " + *error;
  }
  return std::nullopt;
}

// The one status line of the modes that print no report.
bool printStatus(std::ostream& out, const text::Error& error) {
  out << (error ? text::escapeControlsKeepingLines(*error) : std::string("Success")) << "\n";
  out.flush();
  return !error;
}

int dispatch(Mode mode, const CommandLine& commandLine, execute::ProcessSettings& settings,
             std::ostream& out, std::ostream& err) {
  DisplaySwitches display{commandLine.table(), commandLine.verbose(), commandLine.warnings()};
  ReportOptions options{commandLine.format(), display, commandLine.statistics(),
                        Gates{commandLine.strict(), commandLine.minTranslated()}};
  // The text files' directory as the runs normalise it, for the paths the report names.
  std::string inputPath = settings.InputPath;
  if (!inputPath.empty() && inputPath.back() != '/') inputPath += "/";
  // Only the machine-readable forms read the warnings' places.
  settings.LocateWarnings = options.form != ReportForm::Text;
  const auto reportWith = [&](const ReportOptions& shown, const execute::DriverResult& result) {
    return printReport(out, shown,
                       RunReport{result.list, result.error, result.errorCode, result.warnings,
                                 inputPath, result.errorLanguage})
               ? kExitSuccess
               : kExitFailure;
  };
  const auto report = [&](const execute::DriverResult& result) {
    return reportWith(options, result);
  };
  // The modes that print one status line keep it in the text form without gates or
  // statistics; otherwise their report is the directory run's, without table or flags.
  const bool statusOnly = options.form == ReportForm::Text && !options.statistics &&
                          !options.gates.strict && !options.gates.minTranslated;
  ReportOptions fileOptions = options;
  fileOptions.display.table = false;
  fileOptions.display.verbose = false;
  std::string identifier = commandLine.identifier().value_or("");
  execute::Run run;  // the one run of this invocation; a watch makes its own
  switch (mode) {
    case Mode::SingleFile:
      if (!statusOnly) {
        return reportWith(fileOptions, execute::FileCompileOnlyReport(run, settings, identifier));
      }
      return printStatus(out, execute::FileCompileOnly(run, settings, identifier)) ? kExitSuccess
                                                                                   : kExitFailure;
    case Mode::Fallbacks: {
      return report(execute::File(run, settings, identifier));
    }
    case Mode::Watch: {
      // Once the events can no longer be printed the watch ends as after an interrupt;
      // the caller reports the failed output and the exit status.
      bool interrupted = false;
      return watch::Execute(settings, [&](const watch::ReturnData& event) {
        printWatchEvent(out, err, event, options, inputPath);
        if (!out && !interrupted) {
          interrupted = true;
          watch::interruptInotifyNotifier();
        }
      });
    }
    case Mode::File:
      if (!statusOnly) {
        return reportWith(fileOptions, execute::FileNoReturnReport(run, settings, identifier));
      }
      return printStatus(out, execute::FileNoReturn(run, settings, identifier)) ? kExitSuccess
                                                                                : kExitFailure;
    case Mode::Directory: {
      return report(execute::Directory(run, settings));
    }
  }
  return kExitFailure;
}

}  // namespace

int createSettingsFile(std::ostream& err) {
  auto writer = format::AtomicFileWriter::create(kSettingsFileName, kSettingsFileMode);
  if (!writer.ok()) {
    err << "Error opening " << kSettingsFileName << ": " << *writer.error << "\n";
    return kExitFailure;
  }
  text::Error error = writer.value->write(encodeSettingsFile(execute::ProcessSettings{})).error;
  if (!error) error = writer.value->commit();
  if (error) {
    err << "Error compiling settings to " << kSettingsFileName << ": " << *error << "\n";
    return kExitFailure;
  }
  err << "Settings file created\n";
  return kExitSuccess;
}

int runWith(std::string_view invokedName, const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err) {
  execute::ProcessSettings settings;
  CommandLine commandLine;
  if (auto error = commandLine.parse(args)) {
    err << *error << "\n" << helpText(invokedName, commandLine);
    err.flush();
    out << *error << "\n";
    out.flush();
    return kExitUsage;
  }
  if (commandLine.help()) {
    err << helpText(invokedName, commandLine);
    err.flush();
    return kExitFailure;
  }
  if (commandLine.version()) {
    out << versionText() << "\n" << cldrVersionText() << "\n";
    out.flush();
    return kExitSuccess;
  }
  if (commandLine.createSettings()) return createSettingsFile(err);

  if (auto error = readSettingsFile(settings)) {
    err << text::escapeControlsKeepingLines(*error) << "\n";
    return kExitFailure;
  }
  commandLine.applyTo(settings);
  // A run that waits for another one writing the same outputs says so here.
  settings.LockWaitNotice = [&err](const std::string& line) {
    err << line << "\n";
    err.flush();
  };
  auto mode = commandLine.mode();
  if (auto* conflict = std::get_if<std::string>(&mode)) {
    err << *conflict << "\n";
    return kExitFailure;
  }
  return dispatch(std::get<Mode>(mode), commandLine, settings, out, err);
}

int run(int argc, char** argv) {
  // A file-size limit ends a write with an error the writers report (naming the file),
  // instead of killing the process with SIGXFSZ halfway through a run.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader that went away (`zavrin | head -1`) is a failed write like a full disk: it is
  // reported and ends the program, or the watch, at a point of our choosing instead of
  // killing it in the middle of writing its outputs.
  std::signal(SIGPIPE, SIG_IGN);
  std::string invokedName = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  DescriptorBuf outBuffer(STDOUT_FILENO);
  std::ostream out(&outBuffer);
  holdStandardDescriptors();
  int status = kExitFailure;
  try {
    status = runWith(invokedName, args, out, std::cerr);
  } catch (const std::exception& e) {
    // Nothing is meant to throw; a library failure (out of memory) still ends cleanly.
    out.flush();
    std::cerr << "Fatal error: " << e.what() << "\n";
    status = kExitFailure;
  }
  out.flush();
  if (outBuffer.failure()) {
    std::cerr << kStdoutFailedPrefix << *outBuffer.failure() << "\n";
    if (status == kExitSuccess) status = kExitFailure;
  }
  return status;
}

}  // namespace zavrin::cli
