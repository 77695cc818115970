// Which plural variants can be chosen: a reader tries a translation's rules in their order
// and takes the first that holds for the count, so a rule that holds only where earlier
// rules hold is never taken for any count.
#include <bitset>

#include "compiler/lint_checks.h"

namespace zavrin::compiler::lint {

using model::pluralRule;

namespace {

// Every rule treats all negative counts alike and all counts above 318 (the end of the
// widest range, 255 + 63) alike, so the counts -1 to 319 stand for every count.
constexpr int kLowestCount = -1;
constexpr int kHighestCount = 319;
using Counts = std::bitset<kHighestCount - kLowestCount + 1>;

constexpr uint8_t kOpAny = 0;
constexpr uint8_t kOpEqual = 1;
constexpr uint8_t kOpLess = 2;
constexpr uint8_t kOpLessEqual = 3;
constexpr uint8_t kOpGreater = 4;
constexpr uint8_t kOpGreaterEqual = 5;

bool holds(pluralRule rule, int count) {
  const int n = rule.i0;
  switch (rule.op & 7) {
    case kOpAny:
      return true;
    case kOpEqual:
      return count == n;
    case kOpLess:
      return count < n;
    case kOpLessEqual:
      return count <= n;
    case kOpGreater:
      return count > n;
    case kOpGreaterEqual:
      return count >= n;
    default: {  // a range n to n + d
      const int d = (rule.op >> 3) + 32 * (rule.op & 1);
      return count >= n && count <= n + d;
    }
  }
}

Counts countsOf(pluralRule rule) {
  Counts counts;
  for (int c = kLowestCount; c <= kHighestCount; ++c)
    counts[static_cast<size_t>(c - kLowestCount)] = holds(rule, c);
  return counts;
}

}  // namespace

std::vector<int> unreachableRules(std::span<const pluralRule> rules) {
  std::vector<int> result(rules.size(), kChosen);
  std::vector<Counts> counts;
  counts.reserve(rules.size());
  Counts earlier;
  bool anyBefore = false;
  for (size_t k = 0; k < rules.size(); ++k) {
    counts.push_back(countsOf(rules[k]));
    const Counts& own = counts.back();
    // The first "^" is also what a text without a count shows.
    if (rules[k].op == kOpAny && !anyBefore) {
      anyBefore = true;
    } else if ((own & ~earlier).none()) {
      result[k] = kCoveredTogether;
      for (size_t j = 0; j < k; ++j) {
        if ((own & ~counts[j]).none()) {
          result[k] = static_cast<int>(j);
          break;
        }
      }
    }
    earlier |= own;
  }
  return result;
}

}  // namespace zavrin::compiler::lint
