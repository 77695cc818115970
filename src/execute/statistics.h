// How complete a language of a run is: its translation IDs, those it translates itself,
// those missing (taken from its fallback chain when the application asks for them), and
// the extra entries its text file has that the dictionary lacks.
#pragma once

#include <cstdint>
#include <optional>

#include "execute/processed_file.h"

namespace zavrin::execute {

struct LanguageStatistics {
  uint64_t ids = 0;         // translation IDs of the dictionary
  uint64_t translated = 0;  // IDs with a translation of the language's own
  uint64_t missing = 0;     // ids - translated
  uint64_t extra = 0;       // entries of its text file that the dictionary lacks: extra IDs,
                            // and every ID of an extra namespace (none counted when the
                            // language came from its compiled file)
  // translated / ids as a percentage; 100 for a dictionary without IDs.
  double percentTranslated() const {
    return ids == 0 ? 100.0 : 100.0 * static_cast<double>(translated) / static_cast<double>(ids);
  }
};

// The statistics of a loaded language; nothing for a record without one.
std::optional<LanguageStatistics> statisticsOf(const ProcessedFile& file);

}  // namespace zavrin::execute
