// Which plural variants can be chosen: a reader tries a translation's rules in their order
// and takes the first that holds for the count, so a rule that holds only where earlier
// rules hold is never taken for any count.
//
// A count is whole or written with decimals. For a whole count every comparison holds for
// one run of consecutive counts. A count with decimals takes no "=n" or "~a-b", and "<",
// "<=", ">" and ">=" compare its value, so each holds for an interval of values whose ends
// are whole numbers, open or closed: on a line that counts each whole number n as 2n and
// the values between n and n + 1 as 2n + 1, that interval is again a run of consecutive
// places. So the counts the earlier rules take are a few runs of each sort.
//
// A category holds for counts that depend on the language ("other" and "ordinal-other" for
// every count): the check takes it to hold for any whole count, and for any count with
// decimals unless the language's rules say no such count falls in it. So a category is
// never chosen only after the same category, after a rule that holds for every count, or
// after runs that cover every count it may hold for; and it covers no count of a later
// comparison.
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

// What a rule holds for: whole counts and, on the doubled line, values of counts with
// decimals; empty where it holds for none.
struct Reach {
  std::optional<Run> whole;
  std::optional<Run> decimal;
};

constexpr Reach kEverything{kEveryCount, kEveryCount};

// Where a comparison with `n` holds for counts with decimals, on the doubled line.
std::optional<Run> decimalRunOf(uint8_t op, int64_t n) {
  switch (op & 7) {
    case kOpLess:
      return Run{kLowest, 2 * n - 1};
    case kOpLessEqual:
      return Run{kLowest, 2 * n};
    case kOpGreater:
      return Run{2 * n + 1, kHighest};
    case kOpGreaterEqual:
      return Run{2 * n, kHighest};
    default:  // "=n" and "~a-b": only whole counts
      return std::nullopt;
  }
}

// What a rule holds for in every language; nothing for a category but "other".
std::optional<Reach> reachOf(pluralRule rule) {
  if (holdsForEveryCount(rule)) return kEverything;
  if (categoryKindOf(rule)) return std::nullopt;
  const int64_t n = rule.i0;
  const std::optional<Run> decimal = decimalRunOf(rule.op, n);
  switch (rule.op & 7) {
    case kOpEqual:
      return Reach{Run{n, n}, decimal};
    case kOpLess:
      return Reach{Run{kLowest, n - 1}, decimal};
    case kOpLessEqual:
      return Reach{Run{kLowest, n}, decimal};
    case kOpGreater:
      return Reach{Run{n + 1, kHighest}, decimal};
    case kOpGreaterEqual:
      return Reach{Run{n, kHighest}, decimal};
    default:  // a range n to n + d
      return Reach{Run{n, n + rangeSpanOf(rule)}, decimal};
  }
}

// What a rule may hold for in the language: a category's, any whole count and, when
// `fractions` allows it, any count with decimals.
Reach mayHoldFor(pluralRule rule, const FractionCategories& fractions) {
  if (const std::optional<Reach> sure = reachOf(rule)) return *sure;
  const bool decimals = fractions.mayHold(*categoryKindOf(rule), categoryOf(rule));
  return Reach{kEveryCount, decimals ? std::optional<Run>(kEveryCount) : std::nullopt};
}

bool within(const std::optional<Run>& run, const std::optional<Run>& other) {
  return !run || (other && run->within(*other));
}

bool within(const Reach& reach, const Reach& other) {
  return within(reach.whole, other.whole) && within(reach.decimal, other.decimal);
}

// Sorted runs, apart and not adjacent.
using Runs = std::vector<Run>;

// Adds `run` to `runs` and keeps them so.
void merge(Runs& runs, Run run) {
  Runs out;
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

bool covered(const std::optional<Run>& run, const Runs& runs) {
  return !run ||
         std::any_of(runs.begin(), runs.end(), [&](const Run& r) { return run->within(r); });
}

}  // namespace

bool FractionCategories::mayHold(model::PluralKind kind, model::PluralCategory category) const {
  const uint8_t bits = kind == model::PluralKind::Ordinal ? ordinal : cardinal;
  return (bits >> static_cast<int>(category) & 1) != 0;
}

std::vector<int> unreachableRules(std::span<const pluralRule> rules,
                                  const FractionCategories& fractions) {
  std::vector<int> result(rules.size(), kChosen);
  std::vector<std::optional<Reach>> own;
  own.reserve(rules.size());
  Runs earlierWhole;  // what the rules before take in every language
  Runs earlierDecimal;
  bool catchAllBefore = false;
  for (size_t k = 0; k < rules.size(); ++k) {
    const std::optional<Reach> sure = own.emplace_back(reachOf(rules[k]));
    const bool category = categoryKindOf(rules[k]).has_value();
    const Reach reach = mayHoldFor(rules[k], fractions);
    // The first rule that holds for every count is also what a text without a count shows.
    if (holdsForEveryCount(rules[k]) && !catchAllBefore) {
      catchAllBefore = true;
    } else {
      for (size_t j = 0; j < k && result[k] == kChosen; ++j) {
        if ((own[j] && within(reach, *own[j])) || (category && rules[j] == rules[k]))
          result[k] = static_cast<int>(j);
      }
      if (result[k] == kChosen && covered(reach.whole, earlierWhole) &&
          covered(reach.decimal, earlierDecimal))
        result[k] = kCoveredTogether;
    }
    if (sure) {
      if (sure->whole) merge(earlierWhole, *sure->whole);
      if (sure->decimal) merge(earlierDecimal, *sure->decimal);
    }
  }
  return result;
}

}  // namespace zavrin::compiler::lint
