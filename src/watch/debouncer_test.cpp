/*
 * Drives a Debouncer with a 100 ms delay on made-up times, so no test has to sleep. The fixture's
 * add and runDue count milliseconds from t0. Each task appends its key to ran, which shows what
 * ran and in which order.
 */
#include "watch/debouncer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zavrin::watch {
namespace {

using std::chrono::milliseconds;

struct DebouncerFixture : ::testing::Test {
  Debouncer::TimePoint t0{};
  Debouncer debouncer{milliseconds(100)};
  std::vector<std::string> ran;

  void add(const std::string& key, int atMs) {
    debouncer.add(
        key, [this, key] { ran.push_back(key); }, t0 + milliseconds(atMs));
  }
  void runDue(int atMs) {
    for (auto& task : debouncer.takeDue(t0 + milliseconds(atMs))) task();
  }
};

TEST_F(DebouncerFixture, BurstOfOneKeyRunsOnceADelayAfterItsLastChange) {
  add("fr", 0);
  add("fr", 30);
  add("fr", 60);
  EXPECT_EQ(debouncer.pending(), 1u);
  EXPECT_EQ(debouncer.nextDeadline(), t0 + milliseconds(160));
  // The add at 60 moved the deadline to 60 + 100 = 160, so nothing is due at 159.
  runDue(159);
  EXPECT_TRUE(ran.empty());
  runDue(160);
  EXPECT_EQ(ran, std::vector<std::string>{"fr"});
  EXPECT_FALSE(debouncer.nextDeadline().has_value());
  runDue(1000);
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(DebouncerFixture, DifferentKeysRunSeparatelyInDeadlineOrder) {
  add("b", 0);
  add("a", 10);
  add("c", 10);
  add("b", 20);  // moves b behind a and c
  // The deadlines are 110 for a and c, which keep their order of adding, and 120 for b.
  runDue(500);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(DebouncerFixture, ChangesFurtherApartThanTheDelayRunEach) {
  add("fr", 0);
  runDue(100);
  add("fr", 150);
  // The second add is due at 150 + 100 = 250, so only the first run counts yet.
  runDue(249);
  EXPECT_EQ(ran.size(), 1u);
  runDue(250);
  EXPECT_EQ(ran, (std::vector<std::string>{"fr", "fr"}));
}

TEST_F(DebouncerFixture, ClearDropsEverything) {
  add("fr", 0);
  add("de", 0);
  debouncer.clear();
  runDue(1000);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(debouncer.pending(), 0u);
}

}  // namespace
}  // namespace zavrin::watch
