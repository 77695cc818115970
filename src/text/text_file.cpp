// The format-neutral views over a parsed text document and the one settings reader.
#include "text/text_file.h"

namespace zavrin::text {

// The item returned points at the entry inside the document's tree; nothing is copied.
std::optional<tpItem> tpMap::getValue(std::string_view name) const {
  const TextEntry* const begin = node_->entries();
  const TextEntry* const end = begin + node_->count;
  if (format_ == TreeSyntax::JSON) {
    // Walking backwards makes the last duplicate win. The decrement comes before the first read,
    // so an empty mapping reads no entry.
    for (const TextEntry* e = end; e != begin;) {
      --e;
      if (e->name() == name) return tpItem(e, format_);
    }
    return std::nullopt;
  }
  for (const TextEntry* e = begin; e != end; ++e) {
    // The integer key 1 also has the text "1"; the flag makes the search pass it by and go on to a
    // later '1'.
    if (e->nameIsString && e->name() == name) return tpItem(e, format_);
  }
  return std::nullopt;
}

// The keys are views of the document's texts, so the map must not outlive the document. Keys that
// are not strings take part too.
std::unordered_map<std::string_view, tpItem> tpMap::toMap() const {
  std::unordered_map<std::string_view, tpItem> result;
  result.reserve(node_->count);
  for (uint32_t i = 0; i < node_->count; ++i) {
    const TextEntry* e = node_->entries() + i;
    result.insert_or_assign(e->name(), tpItem(e, format_));
  }
  return result;
}

std::vector<tpItem> tpMap::toOrdered() const {
  std::vector<tpItem> result;
  result.reserve(node_->count);
  for (uint32_t i = 0; i < node_->count; ++i) result.emplace_back(node_->entries() + i, format_);
  return result;
}

std::optional<tpMap> tpItem::getObject() const {
  if (entry_->value.kind != TextNode::Mapping) return std::nullopt;
  return tpMap(&entry_->value, format_);
}

std::optional<std::string_view> tpItem::getString() const {
  if (entry_->value.kind != TextNode::Scalar) return std::nullopt;
  return entry_->value.text();
}

Result<std::string> getSetting(const tpMap& settings, std::string_view name) {
  auto fail = [&](const char* what) {
    return Result<std::string>::failure("Settings." + std::string(name) + " " + what);
  };
  const std::optional<tpItem> item = settings.getValue(name);
  if (!item) return fail("is missing");
  const std::optional<std::string_view> text = item->getString();
  if (!text) return fail("is not a string");
  // Only zero length counts as blank: a single space passes. A YAML null has empty text and stops
  // here, while a JSON null reads as "null" and passes.
  if (text->empty()) return fail("is blank");
  return Result<std::string>::success(std::string(*text));
}

}  // namespace zavrin::text
