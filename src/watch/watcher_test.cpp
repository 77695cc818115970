#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "watch/watch.h"

namespace zavrin::watch {

using text::Error;
using text::Result;
namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;

// Generous bound for anything the threads under test must do; never reached when passing.
constexpr auto kPatience = std::chrono::seconds(20);

// Time moves only when the test says so.
class ManualClock final : public Clock {
 public:
  TimePoint now() const override { return TimePoint(milliseconds(ms_.load())); }
  void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TimePoint) override {
    // The deadline is ignored because it is in manual time. A real wait of 1 ms makes the timer
    // thread look at now() again soon, so advance() need not notify it.
    cv.wait_for(lock, milliseconds(1));
  }
  void advance(int ms) { ms_ += ms; }

 private:
  // Atomic because the test thread advances it while the timer thread reads it.
  std::atomic<int64_t> ms_{0};
};

// Shared between the test and the notifier the watch owns.
struct FakeNotifierState {
  std::mutex mutex;
  // Serves both directions: next() waits on it for a notice and waitDrained() for an idle watcher.
  // That is why the notifying calls use notify_all().
  std::condition_variable cv;
  std::deque<Notice> notices;
  bool waiting = false;  // the watcher is blocked in next() on an empty queue
  std::vector<std::string> added;
  bool closed = false;
  Error addError;

  void push(Notice n) {
    std::lock_guard<std::mutex> lock(mutex);
    notices.push_back(std::move(n));
    cv.notify_all();
  }
  void change(const std::string& name, ChangeKinds kinds) {
    push(Notice{Notice::Change, {name, kinds}, {}});
  }
  // Blocks until the watcher has handled everything pushed so far.
  bool waitDrained() {
    std::unique_lock<std::mutex> lock(mutex);
    // Both conditions are needed. The queue is already empty while the last notice is still being
    // handled, and `waiting` stays true for a moment after a push, until the watcher wakes. The
    // result is false if patience runs out.
    return cv.wait_for(lock, kPatience, [&] { return notices.empty() && waiting; });
  }
};

class FakeNotifier final : public Notifier {
 public:
  explicit FakeNotifier(FakeNotifierState& s) : s_(s) {}
  Error add(const std::string& directory) override {
    std::lock_guard<std::mutex> lock(s_.mutex);
    s_.added.push_back(directory);
    return s_.addError;
  }
  Notice next() override {
    std::unique_lock<std::mutex> lock(s_.mutex);
    // If a notice is already queued, the wait below returns without releasing the lock, so
    // waitDrained() can't see this flag set in between.
    s_.waiting = true;
    s_.cv.notify_all();
    s_.cv.wait(lock, [&] { return !s_.notices.empty(); });
    s_.waiting = false;
    Notice n = std::move(s_.notices.front());
    s_.notices.pop_front();
    return n;
  }
  void close() override {
    std::lock_guard<std::mutex> lock(s_.mutex);
    s_.closed = true;
  }

 private:
  // A reference, because the watch destroys its notifier when it ends, while tests read `added`
  // and `closed` from the state afterwards.
  FakeNotifierState& s_;
};

// Runs a watch with the fake notifier, clock and processing on its own thread and records
// the events and the processing calls.
struct WatchFixture : ::testing::Test {
  FakeNotifierState notifier;
  ManualClock clock;
  execute::ProcessSettings settings;
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<ReturnData> events;
  // "dir" (in a fresh run), "dir in a used run", "file:<id>" (in the run of the latest
  // directory run), "file:<id> in another run".
  std::vector<std::string> calls;
  // For each call, the languages it is told to compile from their text files, joined by ",".
  std::vector<std::string> changedTexts;
  const model::languageDict* latestDictionary = nullptr;  // made by the latest "dir"
  std::thread runner;
  int status = -1;
  bool failNotifier = false;
  // The languages whose file cannot be read now, and whether the default one is among them
  // (the directory run fails then); guarded by `mutex`.
  std::set<std::string> unreadable = {"de"};
  bool defaultUnreadable = false;

  WatchDeps deps() {
    WatchDeps d;
    d.newNotifier = [this]() -> Result<std::unique_ptr<Notifier>> {
      if (failNotifier) return Result<std::unique_ptr<Notifier>>::failure("no notifier");
      return Result<std::unique_ptr<Notifier>>::success(std::make_unique<FakeNotifier>(notifier));
    };
    d.directory = [this](execute::Run& run, execute::ProcessSettings& s) {
      record(run.dictionary ? "dir in a used run" : "dir", run);
      // As the real run does: it leaves the dictionary it made in the run.
      run.dictionary = std::make_shared<model::languageDict>();
      latestDictionary = run.dictionary.get();
      if (s.InputPath.back() != '/') s.InputPath += "/";  // as the settings check does
      std::lock_guard<std::mutex> lock(mutex);
      if (!defaultUnreadable) return execute::DriverResult{{}, std::nullopt};
      auto record = std::make_shared<execute::ProcessedFile>();
      record->Err = "Error opening language file “en-US.yaml”: Permission denied";
      return execute::DriverResult{{{"en-US", record}}, "Default language error: " + *record->Err};
    };
    d.fileCompileOnly = [this](execute::Run& run, execute::ProcessSettings&,
                               const std::string& id) -> Error {
      record("file:" + id + (run.dictionary.get() == latestDictionary ? "" : " in another run"),
             run);
      std::lock_guard<std::mutex> lock(mutex);
      if (unreadable.count(id)) return id + " is broken";
      return std::nullopt;
    };
    d.clock = &clock;
    return d;
  }
  void record(const std::string& call, const execute::Run& run) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
    std::string joined;
    for (const auto& id : run.changedTexts) joined += (joined.empty() ? "" : ",") + id;
    changedTexts.push_back(joined);
  }
  void start() {
    settings.InputPath = "in";
    settings.DefaultLanguage = "en-US";
    runner = std::thread([this] {
      status = Execute(settings, deps(), [this](const ReturnData& e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
        cv.notify_all();
      });
    });
  }
  // Waits until `n` events have arrived and returns a copy of them.
  std::vector<ReturnData> waitEvents(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait_for(lock, kPatience, [&] { return events.size() >= n; });
    return events;
  }
  std::vector<std::string> callsSoFar() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  std::vector<std::string> changedTextsSoFar() {
    std::lock_guard<std::mutex> lock(mutex);
    return changedTexts;
  }
  void TearDown() override {
    if (runner.joinable()) {
      notifier.push(Notice{Notice::Signal, {}, {}});
      runner.join();
    }
  }
};

void expectChangeMessage(const ReturnData& e, const std::string& kinds, const std::string& name) {
  EXPECT_EQ(e.Type, ReturnTypeMessage);
  // Only the shape of the stamp is checked, since localTimeText() reads the system's time and not
  // the manual clock.
  static const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}: )");
  EXPECT_TRUE(std::regex_search(e.Message, stamp)) << e.Message;
  EXPECT_NE(e.Message.find(": Change (" + kinds + ") occurred on “" + name + "”"),
            std::string::npos)
      << e.Message;
}

TEST_F(WatchFixture, BurstOfWritesToOneFileLeadsToOneRunAfterTheDelay) {
  start();
  auto ev = waitEvents(2);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].Type, ReturnTypeDirectory);
  EXPECT_EQ(ev[1].Type, ReturnTypeMessage);
  EXPECT_EQ(ev[1].Message, "Initiating watch");
  // The notifier gets the path without the slash because it is added before the first directory
  // run rewrites the settings.
  EXPECT_THAT(notifier.added, ElementsAre("in"));

  // Writes 30 ms apart, each handled before time moves on.
  for (int k = 0; k < 3; ++k) {
    if (k > 0) clock.advance(30);
    notifier.change("in/fr.yaml", kChangeWrite);
    ASSERT_TRUE(notifier.waitDrained());
  }
  // The writes came at 0, 30 and 60 ms and each restarted the delay, so the one run is due at 160
  // ms, which is where this moves the clock.
  clock.advance(100);
  ev = waitEvents(4);
  ASSERT_EQ(ev.size(), 4u);
  expectChangeMessage(ev[2], "WRITE", "fr.yaml");
  EXPECT_EQ(ev[3].Type, ReturnTypeFile);
  EXPECT_EQ(ev[3].Message, "fr.yaml");
  EXPECT_FALSE(ev[3].Err.has_value());
  EXPECT_EQ(formatEvent(ev[3]), "Processing file “fr.yaml”: Success\n");

  notifier.push(Notice{Notice::Signal, {}, {}});
  runner.join();
  EXPECT_EQ(status, 0);
  EXPECT_THAT(calls, ElementsAre("dir", "file:fr"));
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[4].Type, ReturnTypeExit);
  EXPECT_TRUE(notifier.closed);
}

TEST_F(WatchFixture, EachKeyRunsOnceAndTheDefaultLanguageRerunsTheDirectory) {
  start();
  waitEvents(2);
  // Ignored without a message.
  notifier.change("in/notes.json", kChangeWrite);
  notifier.change("in/fr.yml", kChangeWrite);
  notifier.change("in/fr.YAML", kChangeWrite);
  notifier.change("in/fr.yaml", kChangeRemove);
  notifier.change("in/fr.yaml", kChangeRename);
  // Reported, and watching goes on.
  notifier.change("elsewhere/fr.yaml", kChangeWrite);
  notifier.push(Notice{Notice::Failure, {}, "queue overflow"});
  // Three keys: create and write of fr are different changes.
  notifier.change("in/fr.yaml", kChangeCreate);
  notifier.change("in/fr.yaml", kChangeWrite);
  notifier.change("in\\de.json", kChangeWrite);
  notifier.change("in/en-US.yaml", kChangeWrite);
  ASSERT_TRUE(notifier.waitDrained());
  auto ev = waitEvents(4);
  ASSERT_EQ(ev.size(), 4u);  // nothing runs before the delay
  EXPECT_EQ(ev[2].Message,
            "Changed file “elsewhere/fr.yaml” did not have the correct input path “in/”");
  EXPECT_EQ(ev[3].Message, "Watcher sent an error: queue overflow");

  clock.advance(100);
  ev = waitEvents(12);
  ASSERT_EQ(ev.size(), 12u);
  expectChangeMessage(ev[4], "CREATE", "fr.yaml");
  EXPECT_EQ(ev[5].Type, ReturnTypeFile);
  expectChangeMessage(ev[6], "WRITE", "fr.yaml");
  EXPECT_EQ(ev[7].Type, ReturnTypeFile);
  expectChangeMessage(ev[8], "WRITE", "de.json");
  EXPECT_EQ(ev[9].Type, ReturnTypeFile);
  EXPECT_EQ(ev[9].Message, "de.json");
  EXPECT_EQ(formatEvent(ev[9]), "Processing file “de.json”: de is broken\n");
  expectChangeMessage(ev[10], "WRITE", "en-US.yaml");
  EXPECT_EQ(ev[11].Type, ReturnTypeDirectory);
  EXPECT_THAT(callsSoFar(), ElementsAre("dir", "file:fr", "file:fr", "file:de", "dir"));
  // The saved language is compiled from its text even when its file times are equal.
  EXPECT_THAT(changedTextsSoFar(), ElementsAre("", "fr", "fr", "de", "en-US"));
}

// A save that could not be read (its permissions) is tried again when the file's attributes
// change; an attribute change of a language whose last run succeeded runs nothing. Each
// step ends with a save of it.yaml, whose run comes after anything the step started.
TEST_F(WatchFixture, AttributeChangeRetriesOnlyALanguageWhoseLastRunFailed) {
  start();
  waitEvents(2);
  size_t seen = 2;
  int itRuns = 0;
  // Sends one change, lets it come due, saves it.yaml and returns the lines of the events
  // up to its run, without their time stamps.
  const auto step = [&](const std::string& name, ChangeKinds kinds) {
    notifier.change("in/" + name, kinds);
    EXPECT_TRUE(notifier.waitDrained());
    clock.advance(100);
    notifier.change("in/it.yaml", kChangeWrite);
    EXPECT_TRUE(notifier.waitDrained());
    clock.advance(100);
    ++itRuns;
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait_for(lock, kPatience, [&] {
      int n = 0;
      for (const ReturnData& e : events) n += e.Type == ReturnTypeFile && e.Message == "it.yaml";
      return n >= itRuns;
    });
    std::vector<std::string> lines;
    for (; seen < events.size(); ++seen) {
      std::string line = formatEvent(events[seen]);
      const size_t change = line.find("Change (");
      lines.push_back(change == std::string::npos ? line : line.substr(change));
    }
    return lines;
  };
  const std::vector<std::string> itLines = {"Change (WRITE) occurred on “it.yaml”\n",
                                            "Processing file “it.yaml”: Success\n"};
  const auto then = [&](std::vector<std::string> lines) {
    lines.insert(lines.end(), itLines.begin(), itLines.end());
    return lines;
  };

  // Not failed: never run.
  EXPECT_EQ(step("fr.yaml", kChangeChmod), itLines);
  EXPECT_EQ(step("de.json", kChangeWrite), then({"Change (WRITE) occurred on “de.json”\n",
                                                 "Processing file “de.json”: de is broken\n"}));
  {
    std::lock_guard<std::mutex> lock(mutex);
    unreadable.erase("de");
  }
  EXPECT_EQ(step("de.json", kChangeChmod), then({"Change (CHMOD) occurred on “de.json”\n",
                                                 "Processing file “de.json”: Success\n"}));
  EXPECT_EQ(step("de.json", kChangeChmod), itLines);

  // The default language reruns the directory, which failed on it.
  {
    std::lock_guard<std::mutex> lock(mutex);
    defaultUnreadable = true;
  }
  EXPECT_EQ(step("en-US.yaml", kChangeWrite), then({"Change (WRITE) occurred on “en-US.yaml”\n",
                                                    "Finished processing input directory\n"}));
  {
    std::lock_guard<std::mutex> lock(mutex);
    defaultUnreadable = false;
  }
  EXPECT_EQ(step("en-US.yaml", kChangeChmod), then({"Change (CHMOD) occurred on “en-US.yaml”\n",
                                                    "Finished processing input directory\n"}));
  EXPECT_EQ(step("en-US.yaml", kChangeChmod), itLines);
  EXPECT_THAT(callsSoFar(),
              ElementsAre("dir", "file:it", "file:de", "file:it", "file:de", "file:it", "file:it",
                          "dir", "file:it", "dir", "file:it", "file:it"));
}

TEST_F(WatchFixture, SignalDropsPendingChangesAndEndsWithExit) {
  start();
  waitEvents(2);
  notifier.change("in/fr.yaml", kChangeWrite);
  // Makes sure the change is already scheduled when the signal arrives, so the test covers
  // dropping a pending task.
  ASSERT_TRUE(notifier.waitDrained());
  notifier.push(Notice{Notice::Signal, {}, {}});
  runner.join();
  clock.advance(1000);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].Type, ReturnTypeExit);
  EXPECT_EQ(formatEvent(events[2]), "Exiting watch\n");
  EXPECT_THAT(calls, ElementsAre("dir"));
}

TEST_F(WatchFixture, ClosedNotifierQueuesAreFatal) {
  for (Notice::Kind kind : {Notice::ChangesClosed, Notice::FailuresClosed}) {
    SCOPED_TRACE(kind);
    // One fixture hosts two watches in turn, so the events and the closed flag of the first must
    // not satisfy the checks on the second.
    events.clear();
    notifier.closed = false;
    start();
    waitEvents(2);
    notifier.push(Notice{kind, {}, {}});
    runner.join();
    EXPECT_EQ(status, 1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].Type, ReturnTypeFatal);
    EXPECT_EQ(formatEvent(events[2]), "Fatal error, exiting: Watcher was closed out\n");
    EXPECT_TRUE(notifier.closed);
  }
}

TEST_F(WatchFixture, LostChangesAreFollowedByOneFreshDirectoryRun) {
  start();
  waitEvents(2);
  const std::string lost = "Too many changes at once; some were lost";
  // A burst of overflows with a save in between: each overflow is reported, and one run
  // of the whole directory follows the last of them.
  notifier.push(Notice{Notice::Overflow, {}, lost});
  ASSERT_TRUE(notifier.waitDrained());
  clock.advance(60);
  notifier.change("in/fr.yaml", kChangeWrite);
  notifier.push(Notice{Notice::Overflow, {}, lost});
  ASSERT_TRUE(notifier.waitDrained());
  clock.advance(60);  // 120 ms after the first overflow, 60 ms after the second
  notifier.push(Notice{Notice::Overflow, {}, lost});
  ASSERT_TRUE(notifier.waitDrained());
  auto ev = waitEvents(5);
  ASSERT_EQ(ev.size(), 5u);
  for (size_t k = 2; k < 5; ++k) {
    EXPECT_EQ(formatEvent(ev[k]), "Watcher sent an error: " + lost + "\n");
  }

  clock.advance(100);
  ev = waitEvents(9);
  ASSERT_EQ(ev.size(), 9u);
  expectChangeMessage(ev[5], "WRITE", "fr.yaml");
  EXPECT_EQ(ev[6].Type, ReturnTypeFile);
  EXPECT_EQ(ev[7].Type, ReturnTypeMessage);
  static const std::regex announce(
      R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}: Some changes were lost; processing the whole )"
      R"(input directory$)");
  EXPECT_TRUE(std::regex_match(ev[7].Message, announce)) << ev[7].Message;
  EXPECT_EQ(ev[8].Type, ReturnTypeDirectory);
  EXPECT_THAT(callsSoFar(), ElementsAre("dir", "file:fr", "dir"));
  // Which files changed is unknown then: their times decide.
  EXPECT_THAT(changedTextsSoFar(), ElementsAre("", "fr", ""));

  // A later overflow is another run.
  notifier.push(Notice{Notice::Overflow, {}, lost});
  ASSERT_TRUE(notifier.waitDrained());
  clock.advance(100);
  ev = waitEvents(12);
  ASSERT_EQ(ev.size(), 12u);
  EXPECT_EQ(ev[11].Type, ReturnTypeDirectory);
  EXPECT_THAT(callsSoFar(), ElementsAre("dir", "file:fr", "dir", "dir"));
}

TEST_F(WatchFixture, GoneDirectoryIsFatalAndDropsPendingChanges) {
  start();
  waitEvents(2);
  notifier.change("in/fr.yaml", kChangeWrite);
  notifier.push(Notice{Notice::Overflow, {}, "lost"});
  notifier.push(
      Notice{Notice::DirectoryGone, {}, "Watched directory “in/” was moved, removed or replaced"});
  runner.join();
  clock.advance(1000);
  EXPECT_EQ(status, 1);
  // The two opening events, the overflow's error line and the fatal event. The clock stood still
  // until the watch had ended, so neither scheduled task could run.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(formatEvent(events[3]),
            "Fatal error, exiting: Watched directory “in/” was moved, removed or replaced\n");
  EXPECT_THAT(calls, ElementsAre("dir"));
  EXPECT_TRUE(notifier.closed);
}

TEST_F(WatchFixture, SetupFailureIsFatalBeforeAnyRun) {
  // First failure: the notifier is created but refuses the directory, so it must still be closed.
  notifier.addError = "Could not watch “in”: No such file or directory";
  start();
  runner.join();
  EXPECT_EQ(status, 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Type, ReturnTypeFatal);
  EXPECT_EQ(events[0].Err, notifier.addError);
  EXPECT_TRUE(notifier.closed);

  events.clear();
  // Second failure: no notifier is created at all. `addError` is still set, but add() is not
  // reached.
  failNotifier = true;
  start();
  runner.join();
  EXPECT_EQ(status, 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Err, "no notifier");
  // Covers both starts, as `calls` is not cleared between them.
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace zavrin::watch
