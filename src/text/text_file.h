// Room text (zavrin::text, the lowest): reading text and reporting about it. It holds the
// parsed tree below, its YAML and JSON readers, the settings file's JSON values
// (json_value.h), UTF-8, positions, quoting and joining of messages, and the Error / Result
// values every room returns. It includes no other room.
//
// Parsed translation text files (YAML or JSON) as one order-preserving tree: mappings keep
// document order and duplicate keys, every scalar has a text form. tpItem (a named entry)
// and tpMap (a mapping) are light views into a TextDocument, which owns every node and
// every text; views stay valid as long as their document lives.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/diagnostic.h"
#include "text/error.h"

namespace zavrin::text {

// The syntax a tree was parsed from, which decides how its scalars read (see the rules
// per syntax below); the file formats a language file may have are execute::TextFormat.
enum class TreeSyntax : uint8_t { YAML, JSON };

struct TextEntry;

// A value of the tree, laid out in 16 bytes: a large file holds one per value, inline in
// the entry that names it. A scalar's text and a mapping's or sequence's entries share one
// pointer, told apart by `kind`.
struct TextNode {
  enum Kind : uint8_t { Scalar, Mapping, Sequence };
  const void* data = nullptr;  // Scalar: its text's bytes; otherwise its entries
  uint32_t count = 0;          // Scalar: its text's length in bytes; Mapping: number of
                               // pairs; Sequence: number of items
  Kind kind = Scalar;

  static TextNode scalar(std::string_view text) {
    return {text.data(), static_cast<uint32_t>(text.size()), Scalar};
  }
  static TextNode list(Kind kind, const TextEntry* entries, uint32_t count) {
    return {entries, count, kind};
  }
  // Scalar: its text form (see the per-format rules).
  std::string_view text() const { return {static_cast<const char*>(data), count}; }
  // Mapping: its pairs in document order; Sequence: its items in order, as entries with
  // empty names.
  const TextEntry* entries() const { return static_cast<const TextEntry*>(data); }
};

// One key/value pair of a mapping, in 32 bytes. Texts longer than 4294967295 bytes are
// refused by the readers, so a length fits in 32 bits.
struct TextEntry {
  TextNode value;
  const char* nameData = nullptr;
  uint32_t nameSize = 0;
  bool nameIsString = false;  // YAML: the key resolved to a string; JSON: always true

  TextEntry() = default;
  TextEntry(std::string_view name, bool isString, TextNode node)
      : value(node),
        nameData(name.data()),
        nameSize(static_cast<uint32_t>(name.size())),
        nameIsString(isString) {}
  // The key's text form ("" for a key that is not a scalar).
  std::string_view name() const { return {nameData, nameSize}; }
};
static_assert(sizeof(void*) != 8 || (sizeof(TextNode) == 16 && sizeof(TextEntry) == 32));

class tpItem;

class tpMap {
 public:
  tpMap(const TextNode* node, TreeSyntax format) : node_(node), format_(format) {}
  // Number of entries, duplicates included.
  size_t getLength() const { return node_->count; }
  // YAML: the first pair whose key is a string equal to `name`; JSON: the last member.
  std::optional<tpItem> getValue(std::string_view name) const;
  // Keyed by name; of two equal names the later wins.
  std::unordered_map<std::string_view, tpItem> toMap() const;
  // Every entry in document order.
  std::vector<tpItem> toOrdered() const;
  TreeSyntax format() const { return format_; }

 private:
  const TextNode* node_;
  TreeSyntax format_;
};

class tpItem {
 public:
  tpItem(const TextEntry* entry, TreeSyntax format) : entry_(entry), format_(format) {}
  std::string_view getName() const { return entry_->name(); }
  // The value as a mapping when it is one (an empty mapping included).
  std::optional<tpMap> getObject() const;
  // The value's text when it is a scalar.
  std::optional<std::string_view> getString() const;
  TreeSyntax format() const { return format_; }
  // The raw entry, for walkers that read the tree directly.
  const TextEntry& entry() const { return *entry_; }

 private:
  const TextEntry* entry_;
  TreeSyntax format_;
};

// Owns the bytes of a parsed file and everything built from them.
class TextDocument {
 public:
  virtual ~TextDocument() = default;
  // The whole document as the item named "TOP".
  virtual tpItem top() const = 0;
  // Where texts of the tree stand in the file: for each pointer, a name's or a scalar's
  // first byte (TextEntry::nameData, TextNode::data of a scalar; a quoted one is placed at
  // its opening quote) or a byte inside a text that stands in the file as written, its
  // 1-based line and column as the reader counts them (line breaks included, so that they
  // agree with the reader's syntax errors); line 0 for anything else. Counted on each call.
  virtual std::vector<LineColumn> locate(std::span<const char* const> places) const = 0;
  // The bytes the tree was read from (a JSON file with trailing commas as rewritten), and
  // the offset in them where a name or scalar starts (a quoted one's opening quote): for
  // checks that look at how a text was written. nullopt for anything else.
  virtual std::string_view source() const = 0;
  virtual std::optional<uint64_t> sourceOffset(const char* place) const = 0;
};

// Parses YAML. Errors: "File is not utf8 valid", "Error parsing YAML File: " + description.
Result<std::unique_ptr<TextDocument>> fromYamlFile(std::string data);

// Parses JSON, with the trailing-comma rewrite when `allowTrailingComma` is set.
// Errors: "File is not utf8 valid", "Error parsing JSON File: " + description.
Result<std::unique_ptr<TextDocument>> fromJsonFile(std::string data, bool allowTrailingComma);

// Reads one setting of the Settings mapping: "Settings.%s is missing|is not a string|is blank".
Result<std::string> getSetting(const tpMap& settings, std::string_view name);

}  // namespace zavrin::text
