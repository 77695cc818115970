// Writes the category the compiler's plural rules choose for every CLDR locale of both kinds
// and a fixed spread of counts, for the Go runtime's test to compare with its own rules:
//   plural_dump SAMPLES_FILE OUTPUT
// SAMPLES_FILE (tests/data/cldr/plural-samples.txt) gives the locales; OUTPUT gets
// kind<TAB>locale<TAB>count<TAB>category lines.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/plural_categories.h"
#include "support/tsv.h"

using zavrin::model::pluralCategoryName;
using zavrin::model::PluralKind;
using zavrin::model::PluralOperands;
using zavrin::model::pluralOperandsOf;
using zavrin::model::pluralRulesFor;

namespace {

// Integer and decimal counts are built first and turned into plural operands once, so a malformed
// decimal stops the run before anything is written. Each distinct kind and locale pair then gets
// its rules, which are applied to the whole list of counts in the same order. Lines go to a
// sibling file that replaces the output only after a successful flush, so a failed run leaves an
// earlier output as it was. Exit status 2 means wrong arguments, 1 another reported failure.
std::vector<int64_t> integerCounts() {
  std::vector<int64_t> counts;
  // Repeats are kept: 999, 1000 and 1001 also come from the power loop below, so their lines
  // appear twice for a locale.
  for (int64_t n = 0; n <= 1200; ++n) counts.push_back(n);
  for (int64_t n = 1; n <= 30; ++n) counts.push_back(-n);
  for (int64_t n : {-101, -111, -1011, -1000000}) counts.push_back(n);
  for (int64_t power = 1000;; power *= 10) {
    for (int64_t n : {power - 1, power, power + 1, 2 * power + 2, 5 * power + 11}) {
      counts.push_back(n);
      counts.push_back(-n);
    }
    // The test sits before the multiplication because 10^19 does not fit in int64_t. At 10^18 the
    // largest entry, 5 * 10^18 + 11, still does.
    if (power == 1'000'000'000'000'000'000) break;
  }
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Twelve consecutive values at each end of the range cover every last digit. Counting inward
  // from the limits avoids overflow.
  for (int64_t d = 0; d < 12; ++d) {
    counts.push_back(kMax - d);
    counts.push_back(kMin + d);
  }
  return counts;
}

// Counts stay strings because plural rules can depend on the digits as written: 1.0 and 1.00 are
// equal numbers but differ in visible fraction digits.
std::vector<std::string> decimalCounts() {
  std::vector<std::string> counts;
  for (const char* whole : {"0", "1", "2", "3", "5", "11", "21", "22", "101", "1000000"}) {
    for (const char* fraction : {".0", ".1", ".5", ".00", ".05", ".50", ".000", ".001", ".100"}) {
      counts.push_back(std::string(whole) + fraction);
    }
  }
  // Steps through 0.0 to 2.9 in integers, so no floating-point rounding reaches the text: 17 gives
  // "1.7".
  for (int tenths = 0; tenths < 30; ++tenths) {
    counts.push_back(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
  }
  // In the forms with c, the number after it is a power of ten: 1.5c3 is 1500, and 1.0000001c6 is
  // 1000000.1, which still has a fraction.
  for (const char* s : {"-1.5", "-0.0", "1c3", "1.5c3", "1c6", "2.1c6", "1.0000001c6", "5c5",
                        "1c7", "123.456"}) {
    counts.push_back(s);
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: plural_dump SAMPLES_FILE OUTPUT\n";
    return 2;
  }
  // The set merges repeated rows and sorts by kind, then locale, so the output order does not
  // depend on the order of the samples file.
  std::set<std::pair<std::string, std::string>> locales;  // kind, locale
  for (const auto& row : zavrin::test_support::readTsv(argv[1])) {
    if (row.fields.size() >= 2) locales.emplace(row.fields[0], row.fields[1]);
  }
  if (locales.empty()) {
    std::cerr << "plural_dump: no locales in " << argv[1] << "\n";
    return 1;
  }
  std::vector<std::pair<std::string, PluralOperands>> counts;
  for (int64_t n : integerCounts()) counts.emplace_back(std::to_string(n), pluralOperandsOf(n));
  for (const std::string& s : decimalCounts()) {
    std::optional<PluralOperands> o = pluralOperandsOf(s);
    if (!o) {
      std::cerr << "plural_dump: " << s << " is not a decimal\n";
      return 1;
    }
    counts.emplace_back(s, *o);
  }

  std::filesystem::path out = argv[2];
  // Appending to the full name keeps the partial file in the output's directory, so the rename
  // does not cross file systems.
  std::filesystem::path partial = out.string() + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    for (const auto& [kind, locale] : locales) {
      // Any kind other than "ordinal" is looked up as cardinal, while the output column repeats
      // the kind as read.
      auto rules =
          pluralRulesFor(locale, kind == "ordinal" ? PluralKind::Ordinal : PluralKind::Cardinal);
      if (!rules) {
        std::cerr << "plural_dump: no " << kind << " rules for " << locale << "\n";
        return 1;
      }
      for (const auto& [text, operands] : counts) {
        file << kind << '\t' << locale << '\t' << text << '\t'
             << pluralCategoryName(rules->categoryOf(operands)) << '\n';
      }
    }
    // Stream errors stick, so this one test also catches a failed open or an earlier failed write.
    // The enclosing block then closes the file before the rename.
    if (!file.flush()) {
      std::cerr << "plural_dump: cannot write " << partial << "\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, out, error);
  if (error) {
    std::cerr << "plural_dump: " << error.message() << "\n";
    return 1;
  }
  return 0;
}
