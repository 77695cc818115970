// One thread that runs debounced tasks: schedule() (re)starts a key's delay, and each task
// whose delay passes runs on the queue's thread, one at a time, so the runs never overlap.
// The clock is injectable so tests can move time by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "watch/debouncer.h"

namespace zavrin::watch {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Waits on `cv` (with `lock` held) until notified or, roughly, until `deadline` as this
  // clock counts; spurious returns are allowed.
  virtual void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         TimePoint deadline) = 0;
};

class SteadyClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TimePoint deadline) override {
    cv.wait_until(lock, deadline);
  }
};

class TimerQueue {
 public:
  TimerQueue(Clock& clock, std::chrono::steady_clock::duration delay);
  ~TimerQueue() { stop(); }
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  void schedule(const std::string& key, Debouncer::Task task);
  // Drops the pending tasks, waits for a running one and ends the thread.
  void stop();

 private:
  void run();

  Clock& clock_;
  std::mutex mutex_;
  std::condition_variable cv_;
  Debouncer debouncer_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace zavrin::watch
