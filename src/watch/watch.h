// Watch mode: a directory run, then watching InputPath and reprocessing what changes
// (everything when the default language changed, else that one language). Execute() runs
// the watch and hands every event to a callback on the calling thread until the watch
// ends; the caller prints them (formatEvent gives the lines) and exits with the status.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "execute/driver.h"
#include "execute/settings.h"
#include "watch/event_queue.h"
#include "watch/notifier.h"
#include "watch/timer_queue.h"

namespace zavrin::watch {

// Quiet time after the last of a burst of identical changes before it is processed.
inline constexpr std::chrono::milliseconds kDebounceDelay{100};
// Unread events the queue to the reader holds before the watcher waits for it.
inline constexpr size_t kEventQueueCapacity = 10;

enum ReturnType : int {
  ReturnTypeMessage = 0,    // Message: an informational line
  ReturnTypeDirectory = 1,  // Files, Err: a whole-directory run has finished
  ReturnTypeFile = 2,       // Message (file name), Err, Files (that language's record, when
                            // the deps report it): a single-language run has finished
  ReturnTypeFatal = 3,      // Err: the watch has stopped because of this error
  ReturnTypeExit = 4,       // the watch has stopped on an interrupt or termination signal
};

struct ReturnData {
  ReturnType Type = ReturnTypeMessage;
  execute::ProcessedFileList Files;
  text::Error Err;
  std::string Message;
  // Directory: the run's own warnings (execute::DriverResult::warnings).
  std::vector<std::string> Warnings = {};
};

using EventQueue = BoundedQueue<ReturnData>;

// What the watch uses from the outside world; tests replace parts of it. Every directory
// run gets a fresh run (execute::Run); the single-language runs after it get the same one,
// so they load against the dictionary it made.
struct WatchDeps {
  std::function<text::Result<std::unique_ptr<Notifier>>()> newNotifier = newInotifyNotifier;
  std::function<execute::DriverResult(execute::Run&, execute::ProcessSettings&)> directory =
      execute::Directory;
  std::function<text::Error(execute::Run&, execute::ProcessSettings&, const std::string&)>
      fileCompileOnly = execute::FileCompileOnly;
  // When set, used instead of fileCompileOnly: the language's record comes with the event,
  // so that its warnings are shown (Execute without deps sets it).
  std::function<execute::DriverResult(execute::Run&, execute::ProcessSettings&, const std::string&)>
      fileCompileOnlyReport;
  Clock* clock = nullptr;  // a steady clock if unset
};

// The languages whose last run failed, as the runs leave them: a directory run replaces
// them by its languages that failed (by the default language alone when it got as far as no
// language), a single-language run adds or drops its own. An attribute change of one of
// them (a file made readable again) is a reason to try again; of any other, it is not.
// Used by the runs only, which happen one at a time.
class FailedLanguages {
 public:
  void noteDirectoryRun(const ReturnData& run, const std::string& defaultLanguage);
  void noteFileRun(const std::string& langIdent, const text::Error& error);
  bool contains(const std::string& langIdent) const { return ids_.count(langIdent) != 0; }

 private:
  std::set<std::string> ids_;
};

// Runs the watch until a signal (exit status 0) or a fatal error (exit status 1), calling
// `onEvent` for every event, the last one being ReturnTypeExit or ReturnTypeFatal.
int Execute(execute::ProcessSettings& settings,
            const std::function<void(const ReturnData&)>& onEvent);
int Execute(execute::ProcessSettings& settings, const WatchDeps& deps,
            const std::function<void(const ReturnData&)>& onEvent);

// The watcher task: sends every event to `ret`, ending with ReturnTypeExit or
// ReturnTypeFatal. Reprocessing runs happen one at a time on one timer thread.
void execWatchReal(execute::ProcessSettings& settings, const WatchDeps& deps, EventQueue& ret);

// One debounced change: a directory run in a fresh `run` when `langIdent` is the default
// language, else the language alone in `run`, against its current dictionary. The changed
// language is compiled from its text file even when its compiled file looks up to date.
// The outcome is noted in `failed` when given.
void processFile(const std::string& langIdent, const std::string& fName, execute::Run& run,
                 execute::ProcessSettings& settings, const WatchDeps& deps, EventQueue& ret,
                 FailedLanguages* failed = nullptr);

// The text printed for an event, each line ending in a line break; for ReturnTypeDirectory
// the caller prints the report of the run's files after it. Print and flush at once.
std::string formatEvent(const ReturnData& event);

// Local time as "2024-05-01 13:45:07".
std::string localTimeText();

}  // namespace zavrin::watch
