#include "execute/statistics.h"

namespace zavrin::execute {

std::optional<LanguageStatistics> statisticsOf(const ProcessedFile& file) {
  if (!file.Lang || file.Lang->translations.empty()) return std::nullopt;
  const auto& slices = file.Lang->translations;
  LanguageStatistics stats;
  stats.ids = slices.size() - 1;
  // A translation without a rule of its own is one the language lacks.
  for (size_t i = 0; i + 1 < slices.size(); ++i) {
    if (slices[i + 1].startIndex > slices[i].startIndex) ++stats.translated;
  }
  stats.missing = stats.ids - stats.translated;
  stats.extra = file.ExtraEntries;
  return stats;
}

}  // namespace zavrin::execute
