// Placeholder until settings and the flag table land; delete this file when they do.
#include "execute/processed_file.h"
#include "execute/settings.h"

namespace zavrin::execute {
Error ProcessSettings::checkSettings() { return std::string("not built yet"); }
Error decodeSettingsFile(std::string_view, ProcessSettings&) { return std::string("not built yet"); }
std::string encodeSettingsFile(const ProcessSettings&) { return {}; }
const std::array<ProcessedFileFlagName, 13> ProcessedFileFlagNames{};
std::vector<std::string> CreateFlagTable(const ProcessedFileList&) { return {}; }
}  // namespace zavrin::execute
