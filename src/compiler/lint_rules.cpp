// Which plural variants can be chosen: a reader tries a translation's rules in their order
// and takes the first that holds for the count, so a rule that holds only where earlier
// rules hold is never taken for any count. Every rule holds for one run of consecutive
// counts, so the counts the earlier rules take are a few such runs.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "compiler/lint_checks.h"
#include "compiler/plural_rule.h"

namespace zavrin::compiler::lint {

using model::pluralRule;

namespace {

constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();

// The counts lo to hi, both included.
struct Run {
  int64_t lo;
  int64_t hi;
  bool within(const Run& other) const { return other.lo <= lo && hi <= other.hi; }
};

Run runOf(pluralRule rule) {
  const int64_t n = rule.i0;
  switch (rule.op & 7) {
    case kOpAny:
      return {kLowest, kHighest};
    case kOpEqual:
      return {n, n};
    case kOpLess:
      return {kLowest, n - 1};
    case kOpLessEqual:
      return {kLowest, n};
    case kOpGreater:
      return {n + 1, kHighest};
    case kOpGreaterEqual:
      return {n, kHighest};
    default:  // a range n to n + d
      return {n, n + rangeSpanOf(rule)};
  }
}

// Adds `run` to `runs`, which are sorted, apart and not adjacent, and keeps them so.
void merge(std::vector<Run>& runs, Run run) {
  std::vector<Run> out;
  out.reserve(runs.size() + 1);
  bool placed = false;
  for (const Run& r : runs) {
    const bool before = r.hi != kHighest && r.hi + 1 < run.lo;
    const bool after = run.hi != kHighest && run.hi + 1 < r.lo;
    if (before) {
      out.push_back(r);
    } else if (after) {
      if (!placed) out.push_back(run);
      placed = true;
      out.push_back(r);
    } else {
      run = {std::min(run.lo, r.lo), std::max(run.hi, r.hi)};
    }
  }
  if (!placed) out.push_back(run);
  runs = std::move(out);
}

}  // namespace

std::vector<int> unreachableRules(std::span<const pluralRule> rules) {
  std::vector<int> result(rules.size(), kChosen);
  std::vector<Run> own;
  own.reserve(rules.size());
  std::vector<Run> earlier;  // what the rules before take
  bool anyBefore = false;
  for (size_t k = 0; k < rules.size(); ++k) {
    const Run run = own.emplace_back(runOf(rules[k]));
    // The first "^" is also what a text without a count shows.
    if (rules[k].op == kOpAny && !anyBefore) {
      anyBefore = true;
    } else if (std::any_of(earlier.begin(), earlier.end(),
                           [&](const Run& r) { return run.within(r); })) {
      result[k] = kCoveredTogether;
      for (size_t j = 0; j < k; ++j) {
        if (run.within(own[j])) {
          result[k] = static_cast<int>(j);
          break;
        }
      }
    }
    merge(earlier, run);
  }
  return result;
}

}  // namespace zavrin::compiler::lint
