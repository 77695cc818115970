/*
 * Turns a plural-rule key into two bytes, op and i0, and reads such a pair back. createPluralRule
 * tries the key as a category first, then as an operator followed by up to two numbers, moving one
 * position forward and stopping at the first thing that does not fit. The readers separate
 * category codes from comparisons before they look at the low three bits, because a category has
 * the same low bits as "^".
 */
#include "compiler/plural_rule.h"

#include <cstddef>

namespace zavrin::compiler {

using model::cmpOp;
using model::kPluralCategoryCount;
using model::PluralCategory;
using model::pluralCategoryName;
using model::PluralKind;
using model::pluralRule;
using text::Result;

namespace {

// A range spans at most this many values above its first number.
constexpr unsigned kMaxRangeSpan = 63;
// A number of a key has at most this many digits.
constexpr size_t kMaxDigits = 3;

constexpr const char* kErrStart = "Must start with one of: ^ = < > ~";
constexpr const char* kErrAfterAny = "^ operator cannot have anything after it";
constexpr const char* kErrNumber = "Operator must be followed by a number between 0 and 255";
constexpr const char* kErrAfterNumber = "Nothing can follow the number";
constexpr const char* kErrDash = "~ operator must have a dash following the first number";
constexpr const char* kErrSecondNumber =
    "The second number of the ~ operator must be followed by a number between 0-63 plus the "
    "first number";
constexpr const char* kErrAfterSecond = "Nothing can follow the second number";

// An ordinal category's key is the category's name after this.
constexpr std::string_view kOrdinalPrefix = "ordinal-";

// Only the space character counts as a space in a key.
void skipSpaces(std::string_view key, size_t& pos) {
  while (pos < key.size() && key[pos] == ' ') ++pos;
}

// Reads one to three decimal digits; false when there is none.
bool readNumber(std::string_view key, size_t& pos, unsigned& number) {
  size_t start = pos;
  number = 0;
  // Stopping at three digits keeps the value at most 999 and leaves a fourth digit to the caller:
  // "=1000" reads 100, and the remaining 0 is refused as text after the number.
  while (pos < key.size() && pos - start < kMaxDigits && key[pos] >= '0' && key[pos] <= '9') {
    number = number * 10 + static_cast<unsigned>(key[pos] - '0');
    ++pos;
  }
  return pos > start;
}

}  // namespace

std::optional<pluralRule> categoryRuleOf(std::string_view key) {
  cmpOp op = kOpCardinal;
  if (key.starts_with(kOrdinalPrefix)) {
    key.remove_prefix(kOrdinalPrefix.size());
    op = kOpOrdinal;
  }
  for (int c = 0; c < kPluralCategoryCount; ++c) {
    if (key == pluralCategoryName(static_cast<PluralCategory>(c)))
      return pluralRule{op, static_cast<uint8_t>(c)};
  }
  return std::nullopt;
}

std::optional<PluralKind> categoryKindOf(pluralRule rule) {
  if (rule.op == kOpCardinal) return PluralKind::Cardinal;
  if (rule.op == kOpOrdinal) return PluralKind::Ordinal;
  return std::nullopt;
}

std::string categoryKey(PluralKind kind, PluralCategory category) {
  std::string key = kind == PluralKind::Ordinal ? std::string(kOrdinalPrefix) : std::string();
  key += pluralCategoryName(category);
  return key;
}

bool holdsForEveryCount(pluralRule rule) {
  // The kind is checked before i0 is read as a category, because in a comparison such as "=5" i0
  // is a plain number.
  return rule.op == kOpAny ||
         (categoryKindOf(rule) && categoryOf(rule) == PluralCategory::Other);
}

bool comparisonHolds(pluralRule rule, int64_t count) {
  if (categoryKindOf(rule)) return false;
  const int64_t n = rule.i0;
  switch (rule.op & 7) {
    case kOpAny:
      // An operator such as 24 also has zero low bits but comes from no key, so just 0 itself
      // counts as "^".
      return rule.op == kOpAny;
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
    default:  // a range n to n + d
      // For "~250-300" op is 151, which gives the span 18 + 32 = 50 and so the counts 250 to 300.
      return count >= n && count <= n + static_cast<int64_t>(rangeSpanOf(rule));
  }
}

Result<pluralRule> createPluralRule(std::string_view key) {
  if (const auto category = categoryRuleOf(key)) return Result<pluralRule>::success(*category);
  if (key.empty()) return Result<pluralRule>::failure(kErrStart);
  cmpOp op;
  switch (key[0]) {
    case '^':
      op = kOpAny;
      break;
    case '=':
      op = kOpEqual;
      break;
    case '<':
      op = kOpLess;
      break;
    case '>':
      op = kOpGreater;
      break;
    case '~':
      op = kOpRange;
      break;
    default:
      return Result<pluralRule>::failure(kErrStart);
  }
  size_t pos = 1;
  if (op == kOpAny) {
    skipSpaces(key, pos);
    if (pos != key.size()) return Result<pluralRule>::failure(kErrAfterAny);
    // The zero rule is both "^" and what a failure carries, so a caller must ask ok() to tell them
    // apart.
    return Result<pluralRule>::success(pluralRule{});
  }
  skipSpaces(key, pos);
  // Spaces may split the operator, so "< =5" equals "<=5"; after "=" or "~" a second "=" is left
  // for readNumber to refuse.
  if ((op == kOpLess || op == kOpGreater) && pos < key.size() && key[pos] == '=') {
    ++op;  // "<=" is 3, ">=" is 5
    ++pos;
    skipSpaces(key, pos);
  }
  unsigned first = 0;
  if (!readNumber(key, pos, first) || first > 255) return Result<pluralRule>::failure(kErrNumber);
  skipSpaces(key, pos);
  if (op != kOpRange) {
    if (pos != key.size()) return Result<pluralRule>::failure(kErrAfterNumber);
    return Result<pluralRule>::success(pluralRule{op, static_cast<uint8_t>(first)});
  }
  if (pos >= key.size() || key[pos] != '-') return Result<pluralRule>::failure(kErrDash);
  ++pos;
  skipSpaces(key, pos);
  unsigned second = 0;
  // The second number is bounded by the first and not by 255, since the span is what gets stored:
  // "~250-300" passes, "~5-69" fails with a span of 64.
  if (!readNumber(key, pos, second) || second < first || second - first > kMaxRangeSpan) {
    return Result<pluralRule>::failure(kErrSecondNumber);
  }
  skipSpaces(key, pos);
  if (pos != key.size()) return Result<pluralRule>::failure(kErrAfterSecond);
  unsigned span = second - first;
  // Span 50 gives 6 + 1 + 8 * 18 = 151; the largest, 63, gives 6 + 1 + 8 * 31 = 255, which still
  // fits the byte.
  unsigned code = kOpRange + (span >= 32 ? 1 : 0) + 8 * (span % 32);
  return Result<pluralRule>::success(
      pluralRule{static_cast<cmpOp>(code), static_cast<uint8_t>(first)});
}

}  // namespace zavrin::compiler
