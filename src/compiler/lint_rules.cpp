// Which plural variants can be chosen: a reader tries a translation's rules in their order
// and takes the first that holds for the count, so a rule that holds only where earlier
// rules hold is never taken for any count. Every comparison holds for one run of
// consecutive counts, so the counts the earlier rules take are a few such runs. A category
// holds for counts that depend on the language ("other" and "ordinal-other" for every
// count): the check knows of none, so a category is never chosen only after the same
// category, after a rule that holds for every count, or after runs that cover every count,
// and it covers no count of a later comparison.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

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

constexpr Run kEveryCount{kLowest, kHighest};

// The counts a rule holds for in every language; none for a category but "other".
std::optional<Run> runOf(pluralRule rule) {
  if (holdsForEveryCount(rule)) return kEveryCount;
  if (categoryKindOf(rule)) return std::nullopt;
  const int64_t n = rule.i0;
  switch (rule.op & 7) {
    case kOpEqual:
      return Run{n, n};
    case kOpLess:
      return Run{kLowest, n - 1};
    case kOpLessEqual:
      return Run{kLowest, n};
    case kOpGreater:
      return Run{n + 1, kHighest};
    case kOpGreaterEqual:
      return Run{n, kHighest};
    default:  // a range n to n + d
      return Run{n, n + rangeSpanOf(rule)};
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
  std::vector<std::optional<Run>> own;
  own.reserve(rules.size());
  std::vector<Run> earlier;  // what the rules before take in every language
  bool catchAllBefore = false;
  for (size_t k = 0; k < rules.size(); ++k) {
    const std::optional<Run> sure = own.emplace_back(runOf(rules[k]));
    const bool category = categoryKindOf(rules[k]).has_value();
    // The counts it may hold for: a category's may be any.
    const Run reach = sure ? *sure : kEveryCount;
    // The first rule that holds for every count is also what a text without a count shows.
    if (holdsForEveryCount(rules[k]) && !catchAllBefore) {
      catchAllBefore = true;
    } else {
      for (size_t j = 0; j < k && result[k] == kChosen; ++j) {
        if ((own[j] && reach.within(*own[j])) || (category && rules[j] == rules[k]))
          result[k] = static_cast<int>(j);
      }
      if (result[k] == kChosen &&
          std::any_of(earlier.begin(), earlier.end(), [&](const Run& r) { return reach.within(r); }))
        result[k] = kCoveredTogether;
    }
    if (sure) merge(earlier, *sure);
  }
  return result;
}

}  // namespace zavrin::compiler::lint
