// Room model (zavrin::model, on text): the data every higher room shares, with what both
// the compiler and the file readers need of it: the records below and their read-only
// queries, language tags, the compiled files' layouts (compiled_headers.h), byte sources
// and sinks, and the dictionary's bytes with their hash (dictionary_bytes.h).
//
// The in-memory language model: the dictionary shared by all languages of a run
// (namespaces, translation IDs numbered densely by TransIndex, their variables) and one
// compiled Language (all texts in one buffer, rules and translations as offset arrays).
// The records hold data only: building them from text (compiler/dictionary_builder.h,
// compiler/language_assembly.h), their compiled files (format/dictionary_file.h,
// format/translation_file.h, format/variable_file.h), loading and saving
// (execute/language_files.h), fallbacks (compiler/fallback.h) and the Go files
// (go/go_writer.h) are operations of their own rooms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/language_tag.h"

namespace zavrin::model {

using TransIndex = uint32_t;
using cmpOp = uint8_t;
using variableType = uint8_t;
using translationIDs = std::unordered_map<std::string, TransIndex>;

// Two-byte stored plural rule; the all-zero value is the "^" rule and the terminal entry.
struct pluralRule {
  cmpOp op = 0;
  uint8_t i0 = 0;
  bool operator==(const pluralRule&) const = default;
};

// One declared variable of a translation ID.
struct translationIDVar {
  std::string name;
  variableType varType = 0;
  bool operator==(const translationIDVar&) const = default;
};

// A variable as IdVariables hands it out; the name lies in the IdVariables.
struct VariableView {
  std::string_view name;
  variableType varType = 0;
  bool operator==(const VariableView&) const = default;
  bool operator==(const translationIDVar& var) const {
    return name == var.name && varType == var.varType;
  }
};

// The variables of one translation ID, held as the ID's record in the variable dictionary
// file (compiled_headers.h): their number, then for each its name's length, its type and
// its name; no byte at all for none. That is the file's two bytes per variable besides its
// name, where a record of its own would take forty and more. Reaching a variable walks
// the ones before it: callers go through them in order.
class IdVariables {
 public:
  // At most this many, with names of at most this many bytes: what one byte counts.
  static constexpr size_t kMaxVariables = 255;
  static constexpr size_t kMaxNameBytes = 255;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = VariableView;
    using difference_type = std::ptrdiff_t;
    using pointer = const VariableView*;
    using reference = VariableView;
    const_iterator() = default;
    VariableView operator*() const;
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class IdVariables;
    explicit const_iterator(const char* at) : at_(at) {}
    const char* at_ = nullptr;  // the variable's length byte
  };
  using value_type = VariableView;
  using iterator = const_iterator;

  IdVariables() = default;
  IdVariables(std::initializer_list<translationIDVar> vars);
  // From an ID's record as the variable dictionary file holds it, count byte first, which
  // the caller has checked to be whole.
  static IdVariables fromRecord(std::string record);

  size_t size() const { return record_.empty() ? 0 : static_cast<uint8_t>(record_[0]); }
  bool empty() const { return record_.empty(); }
  void clear() { record_.clear(); }
  // Appends a variable; false, with nothing added, beyond the maximums above.
  bool push_back(std::string_view name, variableType type);
  bool push_back(const translationIDVar& var) { return push_back(var.name, var.varType); }
  const_iterator begin() const;
  const_iterator end() const;
  VariableView operator[](size_t i) const;
  VariableView back() const { return (*this)[size() - 1]; }
  // The ID's record in the file's layout, empty for an ID without variables.
  const std::string& record() const { return record_; }
  bool operator==(const IdVariables&) const = default;

 private:
  std::string record_;
};

// One translation ID of the dictionary with the variables the default language declares.
struct translationIDNameAndVars {
  std::string name;
  IdVariables vars;
  bool operator==(const translationIDNameAndVars&) const = default;
};

// A namespace of the dictionary ("namespace" itself is a C++ keyword).
struct namespace_ {
  std::string name;
  size_t index = 0;  // position in languageDict::namespacesInOrder
  translationIDs ids;
  std::vector<translationIDNameAndVars> idsInOrder;  // filled when hasVarsLoaded
};

// The dictionary: one instance is shared by every language of a run.
struct languageDict {
  std::unordered_map<std::string, namespace_> namespaces;
  std::vector<std::string> namespacesInOrder;
  std::string hash;  // 20-byte SHA-1 of the compiled dictionary file; empty until computed
  bool hasVarsLoaded = false;

  // Total number of translation IDs (sum over namespaces).
  uint64_t numTranslations() const;
  // TransIndex of the first ID of namespace `ns` (sum of the ID counts before it).
  TransIndex firstIndexOf(const namespace_& ns) const;

  // Namespace and ID names of `index`; false when the index is not in the dictionary.
  bool translationIDLookup(TransIndex index, std::string& nsName, std::string& idName) const;
};

struct translationRule {
  uint32_t startPos = 0;  // offset of the rule's text in stringsData
  pluralRule rule;
  bool operator==(const translationRule&) const = default;
};

struct translationRuleSlice {
  uint32_t startIndex = 0;  // index of the translation's first rule
  bool operator==(const translationRuleSlice&) const = default;
};

struct Language {
  // Texts of every rule, concatenated in rule order (compiled encoding, 0xFF records).
  std::string stringsData;
  // All rules grouped by translation in TransIndex order, plus one terminal entry.
  std::vector<translationRule> rules;
  // One entry per translation ID, plus one terminal entry.
  std::vector<translationRuleSlice> translations;
  std::shared_ptr<languageDict> dict;  // shared; outlives the language
  const Language* fallback = nullptr;  // not owned; the default language points to itself
  std::string name;
  std::string fallbackName;
  std::string missingPluralRule;
  std::string languageIdentifier;
  BCP47Tag languageTag;

  const std::string& Name() const { return name; }
  const std::string& String() const { return name; }
  const std::string& FallbackName() const { return fallbackName; }
  const std::string& LanguageIdentifier() const { return languageIdentifier; }
  const BCP47Tag& LanguageTag() const { return languageTag; }
  uint32_t NumTranslations() const {
    return translations.empty() ? 0 : static_cast<uint32_t>(translations.size() - 1);
  }
};

}  // namespace zavrin::model
