// The names a language file's Settings may hold, and the nearest of them to a name that is
// none of them.
#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "compiler/lint_checks.h"

namespace zavrin::compiler::lint {

namespace {

// The settings the language assembly reads (readSettings in language_assembly.cpp).
constexpr std::array<std::string_view, 4> kSettingNames = {"FallbackLanguage", "LanguageIdentifier",
                                                           "LanguageName", "MissingPluralRule"};

// A name at most this many edits from a setting's is taken for a misspelling of it; the
// settings' names differ from each other by far more.
constexpr size_t kMaxSettingEdits = 3;

char folded(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

std::span<const std::string_view> settingNames() {
  return kSettingNames;
}

// The optimal string alignment distance: substitutions, insertions, deletions and swaps of
// two neighbours, each one edit.
size_t editDistance(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  const size_t m = b.size();
  std::vector<size_t> before(m + 1), previous(m + 1), current(m + 1);
  for (size_t j = 0; j <= m; ++j) previous[j] = j;
  for (size_t i = 1; i <= n; ++i) {
    current[0] = i;
    for (size_t j = 1; j <= m; ++j) {
      const bool same = folded(a[i - 1]) == folded(b[j - 1]);
      size_t d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
          folded(a[i - 2]) == folded(b[j - 1]))
        d = std::min(d, before[j - 2] + 1);
      current[j] = d;
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[m];
}

std::optional<std::string_view> nearestSettingName(std::string_view name) {
  std::optional<std::string_view> best;
  size_t bestDistance = kMaxSettingEdits + 1;
  for (std::string_view candidate : kSettingNames) {
    // Names far longer or shorter cannot be near; the distance would cost for nothing.
    const size_t gap = name.size() > candidate.size() ? name.size() - candidate.size()
                                                      : candidate.size() - name.size();
    if (gap > kMaxSettingEdits) continue;
    const size_t d = editDistance(name, candidate);
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

}  // namespace zavrin::compiler::lint
