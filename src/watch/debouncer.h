// Keyed deadlines for debouncing: adding a key (re)starts its delay, so a burst of changes
// with one key yields one task, due one delay after the last of them. Pure bookkeeping on
// time values the caller passes in; TimerQueue drives it with a clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zavrin::watch {

class Debouncer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Task = std::function<void()>;

  explicit Debouncer(std::chrono::steady_clock::duration delay) : delay_(delay) {}

  // Schedules `task` under `key` for now + delay; an earlier task of the key is superseded.
  void add(const std::string& key, Task task, TimePoint now);
  // Removes and returns the tasks due at `now`, earliest deadline first (ties in the order
  // they were added).
  std::vector<Task> takeDue(TimePoint now);
  std::optional<TimePoint> nextDeadline() const;
  size_t pending() const { return entries_.size(); }
  void clear();

 private:
  struct Entry {
    TimePoint deadline;
    uint64_t seq;
    Task task;
  };
  std::chrono::steady_clock::duration delay_;
  uint64_t nextSeq_ = 0;
  std::map<std::string, Entry> entries_;
  std::set<std::tuple<TimePoint, uint64_t, std::string>> order_;
};

}  // namespace zavrin::watch
