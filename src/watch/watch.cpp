/*
 * Three threads share the work. The caller of Execute() pops events and hands them to its
 * callback, a watcher thread blocks on the notifier and sorts its notices, and a timer thread
 * carries out the reprocessing those notices schedule. The run state, the settings and the set of
 * failed languages have no lock of their own: the watcher thread uses them for the first directory
 * run before the timer queue exists, and afterwards only the timer's tasks do, one at a time.
 * Timers are stopped before the closing Exit or Fatal event is pushed, and Execute() then closes
 * the queue and joins the watcher.
 */
#include "watch/watch.h"

#include <ctime>
#include <exception>
#include <thread>

namespace zavrin::watch {

using text::Error;
using text::Result;
namespace {

constexpr const char* kClosedOut = "Watcher was closed out";
// Debouncing key of the whole-directory run after lost changes; no change key looks like
// it (those begin with a quoted name).
constexpr const char* kLostChangesKey = "lost changes";

// Execute() stops reading at this event, so whatever is pushed after it never reaches the
// callback.
ReturnData fatal(std::string message) {
  ReturnData d;
  d.Type = ReturnTypeFatal;
  d.Err = std::move(message);
  return d;
}

ReturnData message(std::string text) {
  ReturnData d;
  d.Type = ReturnTypeMessage;
  d.Message = std::move(text);
  return d;
}

ReturnData directoryRun(execute::Run& run, execute::ProcessSettings& settings,
                        const WatchDeps& deps) {
  execute::DriverResult r = deps.directory(run, settings);
  ReturnData d;
  d.Type = ReturnTypeDirectory;
  d.Files = std::move(r.list);
  d.Err = std::move(r.error);
  d.Warnings = std::move(r.warnings);
  return d;
}

// A directory run in a fresh run, which reads the default language afresh (from its text
// when it is `changed`, a language whose save the watch saw).
void freshDirectoryRun(execute::Run& run, execute::ProcessSettings& settings, const WatchDeps& deps,
                       EventQueue& ret, FailedLanguages* failed, const std::string& changed = {}) {
  // Assigned in place because the scheduled tasks hold a reference to this object; later
  // single-language runs then find the dictionary this run makes.
  run = execute::Run{};
  if (!changed.empty()) run.changedTexts = {changed};
  ReturnData d = directoryRun(run, settings, deps);
  // Noted before the push, which moves the file records out of `d`.
  if (failed) failed->noteDirectoryRun(d, settings.DefaultLanguage);
  ret.push(std::move(d));
}

void watchLoop(execute::ProcessSettings& settings, const WatchDeps& deps, EventQueue& ret,
               Notifier& notifier) {
  // Shared by the runs, which happen one at a time: first here, then on the timer thread.
  execute::Run run;
  // Also used by the runs only: first here, then on the timer thread.
  FailedLanguages failed;
  {
    ReturnData first = directoryRun(run, settings, deps);
    failed.noteDirectoryRun(first, settings.DefaultLanguage);
    ret.push(std::move(first));
  }
  // The settings belong to the change runs from here on; the loop keeps its own copy of
  // the (normalised) input path.
  std::string inputPath = settings.InputPath;
  // “conf” and “conf/” both become “conf/”, and an empty path becomes “/”.
  if (inputPath.empty() || inputPath.back() != '/') inputPath += "/";

  SteadyClock steady;
  // Declared after `run`, `failed` and `steady`, so it is destroyed before them. If next() throws,
  // its destructor ends the timer thread while the objects its tasks refer to still exist.
  TimerQueue timers(deps.clock ? *deps.clock : steady, kDebounceDelay);
  ret.push(message("Initiating watch"));
  for (;;) {
    Notice n = notifier.next();
    switch (n.kind) {
      case Notice::Signal:
        // stop() comes first because it drops waiting tasks and lets a running one finish, so that
        // one's events still precede the closing event. The same order holds for the other endings
        // below.
        timers.stop();
        ret.push(ReturnData{ReturnTypeExit, {}, std::nullopt, {}});
        return;
      case Notice::ChangesClosed:
      case Notice::FailuresClosed:
        timers.stop();
        ret.push(fatal(kClosedOut));
        return;
      case Notice::DirectoryGone:
        timers.stop();
        ret.push(fatal(std::move(n.failure)));
        return;
      case Notice::Failure:
        ret.push(message("Watcher sent an error: " + n.failure));
        break;
      case Notice::Overflow:
        // Which files changed is unknown: everything is processed again, once for a burst
        // of overflows, on the same queue as the change runs so that no two runs overlap.
        ret.push(message("Watcher sent an error: " + n.failure));
        timers.schedule(kLostChangesKey, [&run, &settings, &deps, &ret, &failed] {
          ret.push(message(localTimeText() +
                           ": Some changes were lost; processing the whole input directory"));
          try {
            freshDirectoryRun(run, settings, deps, ret, &failed);
          } catch (const std::exception& e) {
            // freshDirectoryRun() lets exceptions through, so they become a failed directory event
            // here and the watch goes on.
            ReturnData d;
            d.Type = ReturnTypeDirectory;
            d.Err = std::string(e.what());
            ret.push(std::move(d));
          }
        });
        break;
      case Notice::Change: {
        ChangeTarget target = classifyChange(n.change, inputPath);
        if (target.action == ChangeTarget::ForeignPath) {
          ret.push(message(std::move(target.message)));
        } else if (target.action != ChangeTarget::Ignore) {
          ChangeKinds kinds = n.change.Kinds;
          // `kinds` and `target` are captured by value since they end with this loop pass, long
          // before the delay is over. What is captured by reference outlives the timer thread.
          timers.schedule(
              n.change.string(), [&run, &settings, &deps, &ret, &failed, kinds, target] {
                // Decided when due, after the runs before it.
                if (target.action == ChangeTarget::ProcessIfFailed &&
                    !failed.contains(target.langIdent)) {
                  return;
                }
                ret.push(message(localTimeText() + ": Change (" + kindsText(kinds) +
                                 ") occurred on “" + target.fName + "”"));
                processFile(target.langIdent, target.fName, run, settings, deps, ret, &failed);
              });
        }
        break;
      }
    }
  }
}

}  // namespace

std::string localTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  // The 19 characters of a four-digit year's time and the terminator fit in the buffer; if they
  // did not, strftime would return 0 and the text would be empty.
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(buf, n);
}

void FailedLanguages::noteDirectoryRun(const ReturnData& run, const std::string& defaultLanguage) {
  ids_.clear();
  for (const auto& [identifier, record] : run.Files) {
    if (record && record->Err) ids_.insert(identifier);
  }
  // The default language stands in only when no record failed. With de fine and fr failed the set
  // is {fr}, even if the run has an error too; with no records and an error it is {default
  // language}.
  if (run.Err && ids_.empty()) ids_.insert(defaultLanguage);
}

void FailedLanguages::noteFileRun(const std::string& langIdent, const text::Error& error) {
  if (error) {
    ids_.insert(langIdent);
  } else {
    ids_.erase(langIdent);
  }
}

void processFile(const std::string& langIdent, const std::string& fName, execute::Run& run,
                 execute::ProcessSettings& settings, const WatchDeps& deps, EventQueue& ret,
                 FailedLanguages* failed) {
  try {
    if (langIdent == settings.DefaultLanguage) {
      freshDirectoryRun(run, settings, deps, ret, failed, langIdent);
      return;
    }
    ReturnData d;
    d.Type = ReturnTypeFile;
    d.Message = fName;
    // Replaces the list instead of adding to it, so a language saved before an earlier run is not
    // listed again. The rest of `run` stays as it was.
    run.changedTexts = {langIdent};
    if (deps.fileCompileOnlyReport) {
      execute::DriverResult r = deps.fileCompileOnlyReport(run, settings, langIdent);
      d.Files = std::move(r.list);
      d.Err = std::move(r.error);
    } else {
      d.Err = deps.fileCompileOnly(run, settings, langIdent);
    }
    if (failed) failed->noteFileRun(langIdent, d.Err);
    ret.push(std::move(d));
  } catch (const std::exception& e) {
    // An exception from the default language's directory run ends up here as well, and is
    // therefore reported as a file event under `fName`.
    ReturnData d;
    d.Type = ReturnTypeFile;
    d.Message = fName;
    d.Err = std::string(e.what());
    if (failed) failed->noteFileRun(langIdent, d.Err);
    ret.push(std::move(d));
  }
}

// Each failure, exceptions included, is turned into a Fatal event, because Execute() would
// otherwise wait in pop() for an ending that never comes.
void execWatchReal(execute::ProcessSettings& settings, const WatchDeps& deps, EventQueue& ret) {
  std::unique_ptr<Notifier> notifier;
  try {
    Result<std::unique_ptr<Notifier>> created = deps.newNotifier();
    if (!created.ok()) {
      ret.push(fatal(*created.error));
      return;
    }
    notifier = std::move(created.value);
    // The watch is set up before the first directory run, so a file saved during that run waits in
    // the notifier and is handled afterwards.
    if (Error e = notifier->add(settings.InputPath)) {
      notifier->close();
      ret.push(fatal(*e));
      return;
    }
    watchLoop(settings, deps, ret, *notifier);
    notifier->close();
  } catch (const std::exception& e) {
    if (notifier) notifier->close();
    ret.push(fatal(e.what()));
  }
}

int Execute(execute::ProcessSettings& settings, const WatchDeps& deps,
            const std::function<void(const ReturnData&)>& onEvent) {
  EventQueue queue(kEventQueueCapacity);
  std::thread watcher;
  try {
    watcher = std::thread([&] { execWatchReal(settings, deps, queue); });
  } catch (const std::exception& e) {
    // No watcher exists to fill the queue, so the error goes straight to the callback.
    onEvent(fatal(e.what()));
    return 1;
  }
  int status = 1;
  for (;;) {
    ReturnData event = queue.pop();
    onEvent(event);
    if (event.Type == ReturnTypeExit || event.Type == ReturnTypeFatal) {
      status = event.Type == ReturnTypeExit ? 0 : 1;
      break;
    }
  }
  // Closing before the join makes a push to a full queue return instead of waiting for a reader
  // that has left. The join is needed because the watcher uses `queue`, `settings` and `deps` by
  // reference, and it also means the notifier is closed on return.
  queue.close();
  watcher.join();
  return status;
}

int Execute(execute::ProcessSettings& settings,
            const std::function<void(const ReturnData&)>& onEvent) {
  WatchDeps deps;
  deps.fileCompileOnlyReport = execute::FileCompileOnlyReport;
  return Execute(settings, deps, onEvent);
}

std::string formatEvent(const ReturnData& event) {
  switch (event.Type) {
    case ReturnTypeMessage:
      return event.Message + "\n";
    case ReturnTypeDirectory:
      return "Finished processing input directory\n";
    case ReturnTypeFile:
      // An unset error means success: “fr.yaml” without one gives “Processing file “fr.yaml”:
      // Success”.
      return "Processing file “" + event.Message + "”: " + event.Err.value_or("Success") + "\n";
    case ReturnTypeFatal:
      return "Fatal error, exiting: " + event.Err.value_or("") + "\n";
    case ReturnTypeExit:
      return "Exiting watch\n";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "";
}

}  // namespace zavrin::watch
