// The checks of a translation's plural-category keys against CLDR's rules for its language,
// made as it compiles: a category the language does not have, categories of the language
// that no variant is written for, and the category keys of a language CLDR has no rules
// for, which that language is told once. All of them are warnings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "compiler/messages.h"
#include "model/language.h"
#include "model/plural_categories.h"

namespace zavrin::text {
class TextDocument;
}  // namespace zavrin::text

namespace zavrin::compiler {

// A language as the checks see it: its name in messages and CLDR's rules of both kinds.
struct PluralLanguage {
  std::string name;  // the language identifier, as the file writes it
  std::optional<model::PluralRules> cardinal;
  std::optional<model::PluralRules> ordinal;

  const std::optional<model::PluralRules>& rules(model::PluralKind kind) const {
    return kind == model::PluralKind::Ordinal ? ordinal : cardinal;
  }
};

// CLDR's rules for the language tag `tag` (its canonical form), named `identifier`.
PluralLanguage pluralLanguageOf(std::string_view identifier, std::string_view tag);

// A category variant's rule and where its key stands in the tree.
struct CategoryKey {
  model::pluralRule rule;
  const char* where = nullptr;
};

// The category keys a language uses of a kind CLDR has no rules of for it ("other" and
// "ordinal-other" aside, which hold anyway), and where the first of them in the file
// stands: gathered over the language's translations for its one warning.
class UnjudgedCategories {
 public:
  // `document`, when given, holds the tree the keys point into and tells their order in the
  // file; without it the first key added counts as the first.
  explicit UnjudgedCategories(const text::TextDocument* document = nullptr) : document_(document) {}
  void add(const CategoryKey& key);
  // Adds the keys of `other`, gathered with the same document (or after these, without).
  void merge(const UnjudgedCategories& other);
  bool empty() const { return keys_ == 0; }
  // The language's one warning about them, placed at the first; none when there are none.
  std::optional<Message> warning(const PluralLanguage& language) const;

 private:
  // Keeps `where`, at `offset` in the file, when it comes before the first so far.
  void consider(const char* where, uint64_t offset);

  const text::TextDocument* document_;
  uint16_t keys_ = 0;  // bit 6 * kind + category
  const char* first_ = nullptr;
  uint64_t firstOffset_ = UINT64_MAX;  // in the document's bytes; UINT64_MAX: not known
};

// Checks one translation's category variants, `keys` in document order, against the
// language; `comparisons` are the translation's other rules ("^", "=1"), in any order.
// Warnings about a key are placed at it, the one about missing categories nowhere (the
// caller places it at the ID).
void checkCategoryKeys(std::span<const CategoryKey> keys,
                       std::span<const model::pluralRule> comparisons,
                       const PluralLanguage& language, MessageList& warnings,
                       UnjudgedCategories& unjudged);

}  // namespace zavrin::compiler
