// Placeholder until the text readers land; delete this file when they do.
#include "translate/text_file.h"

namespace zavrin::translate {
// Lookups miss and listings are empty, so callers see a map without entries.
std::optional<tpItem> tpMap::getValue(std::string_view) const { return std::nullopt; }
std::unordered_map<std::string_view, tpItem> tpMap::toMap() const { return {}; }
std::vector<tpItem> tpMap::toOrdered() const { return {}; }
// Both accessors answer nullopt: an item is neither an object nor a string.
std::optional<tpMap> tpItem::getObject() const { return std::nullopt; }
std::optional<std::string_view> tpItem::getString() const { return std::nullopt; }
// Fails whatever the argument, so callers that test ok() take their error path before needing a
// document.
Result<std::unique_ptr<TextDocument>> fromYamlFile(std::string) {
  return Result<std::unique_ptr<TextDocument>>::failure("not built yet");
}
Result<std::unique_ptr<TextDocument>> fromJsonFile(std::string, bool) {
  return Result<std::unique_ptr<TextDocument>>::failure("not built yet");
}
Result<std::string> getSetting(const tpMap&, std::string_view) {
  return Result<std::string>::failure("not built yet");
}
}  // namespace zavrin::translate
