/*
 * Keeps each pending task in entries_ under its key and its deadline in order_, sorted by time;
 * both change together, so a key has one element in each.
 */
#include "watch/debouncer.h"

namespace zavrin::watch {

void Debouncer::add(const std::string& key, Task task, TimePoint now) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // The set element is found by the old deadline and seq, so it is erased before the map entry
    // that holds them.
    order_.erase({it->second.deadline, it->second.seq, key});
    entries_.erase(it);
  }
  Entry e{now + delay_, nextSeq_++, std::move(task)};
  order_.insert({e.deadline, e.seq, key});
  entries_.emplace(key, std::move(e));
}

std::vector<Debouncer::Task> Debouncer::takeDue(TimePoint now) {
  std::vector<Task> due;
  while (!order_.empty() && std::get<0>(*order_.begin()) <= now) {
    auto node = order_.extract(order_.begin());
    auto it = entries_.find(std::get<2>(node.value()));
    due.push_back(std::move(it->second.task));
    entries_.erase(it);
  }
  return due;
}

std::optional<Debouncer::TimePoint> Debouncer::nextDeadline() const {
  if (order_.empty()) return std::nullopt;
  return std::get<0>(*order_.begin());
}

void Debouncer::clear() {
  entries_.clear();
  order_.clear();
}

}  // namespace zavrin::watch
