/*
 * Answers whether a subtag is registered and what replaces it, by binary search over sorted tables
 * from the included data file. Plain membership and extlang prefixes come from strings of
 * fixed-width cells, replacements from arrays of pairs. Both searches compare bytes exactly, so a
 * key in the wrong case is simply not found.
 */
#include "model/language_subtags.h"

#include <algorithm>
#include <array>
#include <string>

namespace zavrin::model::subtags {
namespace {

// Declared ahead of the include because the replacement arrays defined there are made of it.
struct SubtagPair {
  std::string_view from;
  std::string_view to;
};

#include "model/language_subtags_data.inc"

// Binary search for `key` in a string of sorted fixed-width cells, comparing the first
// `keyWidth` characters of each cell with the key padded with spaces; returns the cell.
std::optional<std::string_view> findCell(std::string_view cellTable, size_t width,
                                         std::string_view key, size_t keyWidth) {
  // The resize below would cut a longer key down to keyWidth and could then match a different
  // subtag, so such a key is turned away first.
  if (key.empty() || key.size() > keyWidth) return std::nullopt;
  std::string padded(key);
  padded.resize(keyWidth, ' ');
  size_t lo = 0;
  size_t hi = cellTable.size() / width;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    std::string_view cell = cellTable.substr(mid * width, width);
    // Space sorts below letters and digits, so the padded "aa " comes before "aaa", and a short
    // key equals only the cell holding exactly that subtag.
    int c = cell.substr(0, keyWidth).compare(padded);
    if (c == 0) return cell;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return std::nullopt;
}

bool inCells(std::string_view cellTable, size_t width, std::string_view key) {
  return findCell(cellTable, width, key, width).has_value();
}

template <size_t N>
std::optional<std::string_view> findPair(const std::array<SubtagPair, N>& table,
                                         std::string_view key) {
  // Needs the table sorted by `from` in byte order. lower_bound gives the first entry not less
  // than the key, which may be a later one or the end, hence the equality check.
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const SubtagPair& p, std::string_view k) { return p.from < k; });
  if (it == table.end() || it->from != key) return std::nullopt;
  return it->to;
}

}  // namespace

bool isLanguage(std::string_view subtag) {
  return inCells(kLanguageCells, 3, subtag);
}
bool isScript(std::string_view subtag) {
  return inCells(kScriptCells, 4, subtag);
}
bool isRegion(std::string_view subtag) {
  return inCells(kRegionCells, 3, subtag);
}
bool isVariant(std::string_view subtag) {
  return inCells(kVariantCells, 8, subtag);
}

std::optional<std::string_view> extlangPrefix(std::string_view subtag) {
  // Each cell is the subtag (3 wide) followed by its prefix language (3 wide).
  auto cell = findCell(kExtlangCells, 6, subtag, 3);
  if (!cell) return std::nullopt;
  // A two-letter prefix is padded: the cell "yuezh " yields "zh ", cut at the space to "zh". In
  // "sggsgn" no space is found, and substr with npos keeps all of "sgn".
  std::string_view prefix = cell->substr(3);
  return prefix.substr(0, prefix.find(' '));
}

std::optional<std::string_view> languageReplacement(std::string_view subtag) {
  return findPair(kLanguageReplacements, subtag);
}
std::optional<std::string_view> scriptReplacement(std::string_view subtag) {
  return findPair(kScriptReplacements, subtag);
}
std::optional<std::string_view> regionReplacement(std::string_view subtag) {
  return findPair(kRegionReplacements, subtag);
}
std::optional<std::string_view> variantReplacement(std::string_view subtag) {
  return findPair(kVariantReplacements, subtag);
}
std::optional<std::string_view> wholeTagReplacement(std::string_view lowerTag) {
  return findPair(kWholeTagReplacements, lowerTag);
}

std::string_view registryDate() {
  return kSubtagRegistryDate;
}

}  // namespace zavrin::model::subtags
