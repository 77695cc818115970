/*
 * Runs debounced tasks on one worker thread: schedule adds a task under mutex_ and wakes the
 * thread, which runs what is due and otherwise sleeps until the next deadline or wake-up.
 */
#include "watch/timer_queue.h"

namespace zavrin::watch {

TimerQueue::TimerQueue(Clock& clock, std::chrono::steady_clock::duration delay)
    : clock_(clock), debouncer_(delay) {
  thread_ = std::thread([this] { run(); });
}

void TimerQueue::schedule(const std::string& key, Debouncer::Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    debouncer_.add(key, std::move(task), clock_.now());
  }
  cv_.notify_all();
}

void TimerQueue::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    debouncer_.clear();
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TimerQueue::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    std::vector<Debouncer::Task> due = debouncer_.takeDue(clock_.now());
    if (!due.empty()) {
      // Tasks run without the lock, so a task can itself call schedule.
      lock.unlock();
      for (Debouncer::Task& task : due) {
        if (stopping_) break;
        task();
      }
      lock.lock();
      // A wake-up sent while the tasks ran found no one waiting, so the state is looked at again
      // before any wait.
      continue;
    }
    if (auto next = debouncer_.nextDeadline()) {
      clock_.waitUntil(cv_, lock, *next);
    } else {
      cv_.wait(lock);
    }
  }
}

}  // namespace zavrin::watch
