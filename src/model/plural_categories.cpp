#include "model/plural_categories.h"

#include <array>
#include <cstddef>
#include <span>

namespace zavrin::model {
namespace {

// Where a category's whole counts lie in kPluralIntegers; count 0 for infinitely many or
// none.
struct IntegerList {
  uint16_t start;
  uint16_t count;
};

// One distinct set of CLDR rules: the category of a count, the categories it has (bit
// 1 << category), the sample counts shown for each and each one's whole counts.
struct PluralSet {
  PluralCategory (*categoryOf)(const PluralOperands&);
  uint8_t categories;
  std::array<std::string_view, kPluralCategoryCount> samples;
  std::array<IntegerList, kPluralCategoryCount> integers;
};

// A CLDR locale with rules: its tag in lower case (the key), as CLDR writes it, its set.
struct PluralLocale {
  std::string_view key;
  std::string_view name;
  uint16_t set;
};

struct LocaleParent {
  std::string_view child;
  std::string_view parent;
};

// A language-region pair (the key) whose likely script is not the language's, and the tag
// it is read as ("zh-tw", "zh-hant-tw").
struct LikelyScript {
  std::string_view key;
  std::string_view tag;
};

#include "model/plural_categories_data.inc"

// A decimal's integer part, its fraction and its exponent each hold at most this many
// digits' worth (10^18 < 2^63), so every operand fits in 64 bits.
constexpr uint32_t kMaxPluralDigits = 18;
constexpr uint64_t kMaxPluralInteger = 999'999'999'999'999'999;
static_assert(kMaxPluralInteger < (uint64_t{1} << 63));

// CLDR's parent chains are two or three long; a lookup follows at most this many parents.
constexpr int kMaxParentSteps = 8;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Tags compare with letters folded to lower case and "_" read as "-".
char foldTagChar(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c == '_' ? '-' : c;
}

int compareFolded(std::string_view tag, std::string_view key) {
  size_t n = tag.size() < key.size() ? tag.size() : key.size();
  for (size_t i = 0; i < n; ++i) {
    auto a = static_cast<unsigned char>(foldTagChar(tag[i]));
    auto b = static_cast<unsigned char>(key[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (tag.size() == key.size()) return 0;
  return tag.size() < key.size() ? -1 : 1;
}

// Binary search of a table sorted by its lower-case keys.
template <typename Entry, std::string_view Entry::*Key>
const Entry* findFolded(std::span<const Entry> table, std::string_view tag) {
  size_t lo = 0;
  size_t hi = table.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int c = compareFolded(tag, table[mid].*Key);
    if (c == 0) return &table[mid];
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

// The tag up to its first extension or private use ("-u-", "-t-", "-x-": a subtag of one
// character after the first).
std::string_view withoutExtensions(std::string_view tag) {
  for (size_t at = tag.find_first_of("-_"); at != std::string_view::npos;) {
    size_t next = tag.find_first_of("-_", at + 1);
    size_t length = (next == std::string_view::npos ? tag.size() : next) - at - 1;
    if (length == 1) return tag.substr(0, at);
    at = next;
  }
  return tag;
}

// A tag without a script whose language and region are written in another script than the
// language alone, with that script (zh-TW as zh-hant-tw, variants after the region dropped:
// no CLDR locale has them); any other tag as it is.
std::string_view withLikelyScript(std::string_view tag) {
  size_t first = tag.find_first_of("-_");
  if (first == std::string_view::npos) return tag;
  size_t second = tag.find_first_of("-_", first + 1);
  std::string_view pair = tag.substr(0, second);
  const LikelyScript* likely = findFolded<LikelyScript, &LikelyScript::key>(kLikelyScripts, pair);
  return likely == nullptr ? tag : likely->tag;
}

// The tag without extensions, with its likely script, then its parent locale or else the
// tag without its last subtag, down to the language.
const PluralLocale* findLocale(std::span<const PluralLocale> table, std::string_view tag) {
  std::string_view candidate = withLikelyScript(withoutExtensions(tag));
  int parentSteps = 0;
  while (!candidate.empty()) {
    if (const PluralLocale* found = findFolded<PluralLocale, &PluralLocale::key>(table, candidate)) {
      return found;
    }
    const LocaleParent* parent =
        findFolded<LocaleParent, &LocaleParent::child>(kLocaleParents, candidate);
    if (parent != nullptr && ++parentSteps <= kMaxParentSteps) {
      candidate = parent->parent;
      continue;
    }
    size_t cut = candidate.find_last_of("-_");
    if (cut == std::string_view::npos) break;
    candidate = candidate.substr(0, cut);
  }
  return nullptr;
}

// Reads a run of digits; returns where it ends.
size_t skipDigits(std::string_view text, size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

const PluralSet& setOf(uint16_t entry) { return kPluralSets[kPluralLocales[entry].set]; }

}  // namespace

std::string_view pluralCategoryName(PluralCategory category) {
  static constexpr std::string_view kNames[] = {"zero", "one", "two", "few", "many", "other"};
  return kNames[static_cast<int>(category)];
}

PluralOperands pluralOperandsOf(int64_t count) {
  PluralOperands o;
  o.i = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  return o;
}

std::optional<PluralOperands> pluralOperandsOf(std::string_view text) {
  size_t at = text.starts_with('-') ? 1 : 0;
  size_t integerEnd = skipDigits(text, at);
  if (integerEnd == at) return std::nullopt;
  std::string_view integer = text.substr(at, integerEnd - at);
  at = integerEnd;
  std::string_view fraction;
  if (at < text.size() && text[at] == '.') {
    size_t end = skipDigits(text, at + 1);
    if (end == at + 1) return std::nullopt;
    fraction = text.substr(at + 1, end - at - 1);
    at = end;
  }
  uint32_t exponent = 0;
  if (at < text.size() && (text[at] == 'c' || text[at] == 'e')) {
    size_t end = skipDigits(text, at + 1);
    if (end == at + 1) return std::nullopt;
    for (size_t k = at + 1; k < end; ++k) {
      exponent = exponent * 10 + static_cast<uint32_t>(text[k] - '0');
      if (exponent > kMaxPluralDigits) return std::nullopt;
    }
    at = end;
  }
  if (at != text.size()) return std::nullopt;

  // The exponent moves fraction digits (then zeros) into the integer part.
  PluralOperands o;
  o.e = exponent;
  auto appendDigit = [&o](char digit) {
    if (o.i > kMaxPluralInteger / 10) return false;
    o.i = o.i * 10 + static_cast<uint64_t>(digit - '0');
    return true;
  };
  for (char d : integer) {
    if (!appendDigit(d)) return std::nullopt;
  }
  size_t moved = exponent < fraction.size() ? exponent : fraction.size();
  for (size_t k = 0; k < exponent; ++k) {
    if (!appendDigit(k < moved ? fraction[k] : '0')) return std::nullopt;
  }
  fraction.remove_prefix(moved);
  if (fraction.size() > kMaxPluralDigits) return std::nullopt;
  o.v = static_cast<uint32_t>(fraction.size());
  for (char d : fraction) o.f = o.f * 10 + static_cast<uint64_t>(d - '0');
  o.t = o.f;
  o.w = o.v;
  while (o.w > 0 && o.t % 10 == 0) {
    o.t /= 10;
    --o.w;
  }
  return o;
}

PluralCategory PluralRules::categoryOf(const PluralOperands& operands) const {
  return setOf(entry_).categoryOf(operands);
}

bool PluralRules::has(PluralCategory category) const {
  return (setOf(entry_).categories >> static_cast<int>(category) & 1) != 0;
}

std::string_view PluralRules::samplesOf(PluralCategory category) const {
  return setOf(entry_).samples[static_cast<size_t>(category)];
}

std::string_view PluralRules::locale() const { return kPluralLocales[entry_].name; }

std::optional<PluralRules> pluralRulesFor(std::string_view languageTag, PluralKind kind) {
  std::span<const PluralLocale> all(kPluralLocales);
  std::span<const PluralLocale> table = kind == PluralKind::Cardinal
                                            ? all.first(kCardinalLocaleCount)
                                            : all.subspan(kCardinalLocaleCount);
  const PluralLocale* found = findLocale(table, languageTag);
  if (found == nullptr) return std::nullopt;
  return PluralRules(static_cast<uint16_t>(found - all.data()));
}

std::span<const uint64_t> PluralRules::allIntegersOf(PluralCategory category) const {
  const IntegerList& list = setOf(entry_).integers[static_cast<size_t>(category)];
  return std::span<const uint64_t>(kPluralIntegers).subspan(list.start, list.count);
}

std::string_view cldrVersion() { return kCldrVersion; }

}  // namespace zavrin::model
