// The rules are functions of a count's operands, so the categories a count with decimals
// can take are found by trying counts that meet every condition CLDR's rules make of them:
// they look at the integer digits i (and at n, which is i when the fraction f is 0) through
// values below 1000 and remainders by 10, 100 and 1000, at n also by 100000 and 1000000; at
// the fraction through its number of digits v (0, 2 or another), and through f and t (f
// without trailing zeros) by their values and remainders by 10 and 100. So every i below
// 1000 is tried with every fraction of one to three digits, and the multiples of 1000 up to
// 100000 and of 1000000 up to 10000000 with zeros after the point ("1000.0"). The test of
// this unit checks the result against CLDR's own decimal samples of every locale.
#include "compiler/category_counts.h"

namespace zavrin::compiler {

using model::PluralOperands;
using model::PluralRules;

namespace {

// The integer parts tried with every fraction: all of i's values and remainders that
// the rules tell apart.
constexpr uint64_t kSmallIntegers = 1000;
// The most fraction digits tried: enough for v = 1, v = 2 and a v of neither.
constexpr uint32_t kMaxTriedDigits = 3;

PluralOperands decimalOperands(uint64_t integer, uint32_t digits, uint64_t fraction) {
  PluralOperands o;
  o.i = integer;
  o.v = digits;
  o.f = fraction;
  o.t = fraction;
  o.w = digits;
  while (o.w > 0 && o.t % 10 == 0) {
    o.t /= 10;
    --o.w;
  }
  return o;
}

}  // namespace

uint8_t fractionCategories(const PluralRules& rules) {
  uint8_t all = 0;
  for (int c = 0; c < model::kPluralCategoryCount; ++c)
    if (rules.has(static_cast<model::PluralCategory>(c))) all |= static_cast<uint8_t>(1u << c);
  uint8_t found = 0;
  const auto tryCount = [&](const PluralOperands& o) {
    found |= static_cast<uint8_t>(1u << static_cast<int>(rules.categoryOf(o)));
    return found == all;
  };
  for (uint64_t i = 0; i < kSmallIntegers; ++i) {
    uint64_t fractions = 1;
    for (uint32_t v = 1; v <= kMaxTriedDigits; ++v) {
      fractions *= 10;
      for (uint64_t f = 0; f < fractions; ++f)
        if (tryCount(decimalOperands(i, v, f))) return found;
    }
  }
  const auto tryWhole = [&](uint64_t i) {
    for (uint32_t v = 1; v <= kMaxTriedDigits; ++v)
      if (tryCount(decimalOperands(i, v, 0))) return true;
    return false;
  };
  for (uint64_t i = 1000; i <= 100000; i += 1000)
    if (tryWhole(i)) return found;
  for (uint64_t i = 1000000; i <= 10000000; i += 1000000)
    if (tryWhole(i)) return found;
  return found;
}

}  // namespace zavrin::compiler
