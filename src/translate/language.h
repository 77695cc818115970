// The in-memory language model: the dictionary shared by all languages of a run
// (namespaces, translation IDs numbered densely by TransIndex, their variables) and one
// compiled Language (all texts in one buffer, rules and translations as offset arrays).
// Construction happens through the loaders (language_files.h); this header only holds
// the records, their accessors and the declarations of the operations on them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "translate/byte_stream.h"
#include "translate/error.h"
#include "translate/language_tag.h"

namespace zavrin::translate {

class tpItem;
class tpMap;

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

// One translation ID of the dictionary with the variables the default language declares.
struct translationIDNameAndVars {
  std::string name;
  std::vector<translationIDVar> vars;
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

  // Builds the dictionary from the default language's top-level mapping: name checks,
  // numbering, size checks and the hash. Returns the error messages in the order found.
  std::vector<std::string> fromTextFile(const tpMap& top);

  // Compiled dictionary file ("DTR"). Sets `hash` when it is still empty.
  Error toCompiledFile(ByteSink& sink);
  // Replaces the whole content with the file's; hasVarsLoaded becomes false.
  Error fromCompiledFile(ByteSource& source);

  // Compiled variable dictionary file ("VTR").
  Error toCompiledVarFile(ByteSink& sink) const;
  Error fromCompiledVarFile(ByteSource& source);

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

class Language {
 public:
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

  // Assembles this language from a parsed text file (the item named "TOP"). Without a
  // dictionary the file is the default language's and the dictionary is built from it.
  // Returns the errors and the warnings.
  std::pair<std::vector<std::string>, std::vector<std::string>> fromTextFile(
      const tpItem& top, std::shared_ptr<languageDict> dictionary, bool allowBigStrings);

  // The settings block of the compiled translation file.
  std::string getSettingsAsString() const;
  // Compiled translation file ("GTR").
  Error toCompiledFile(ByteSink& sink) const;
  Error fromCompiledFile(ByteSource& source, std::shared_ptr<languageDict> dictionary);

  // Links this language to its fallback after every consistency check.
  Error SetFallback(const Language* fallbackLanguage);

  // Savers: the compiled translation, dictionary and variable dictionary files,
  // optionally gzip-compressed. The caller opens and closes the sink.
  Error SaveGTR(ByteSink& sink, bool compressed) const;
  Error SaveGTRDict(ByteSink& sink, bool compressed) const;
  Error SaveGTRVarsDict(ByteSink& sink, bool compressed) const;

  // Go dictionary files of the default language; returns an error and the number of
  // namespace files written. Warnings (a kept file of a removed namespace) go to
  // `warnings` when given.
  std::pair<Error, size_t> SaveGoDictionaries(const std::string& outputDirectory,
                                              const std::string& header,
                                              std::vector<std::string>* warnings = nullptr) const;
};

}  // namespace zavrin::translate
