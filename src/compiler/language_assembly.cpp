// Assembles a Language from a parsed translation text file: the settings, the dictionary
// (built here for the default language), the matching of namespaces and translation IDs
// against the dictionary, the parallel compile of every value, the packing into the three
// arrays, the embedded-translation check and the size checks of the translation file.
//
// Values compile as oneTBB tasks, one per namespace and one per translation ID; each writes
// only its own result slot. Messages are merged afterwards in dictionary order (per
// translation: its errors and warnings; per namespace: then its extra entries in file
// order), so the lists never depend on thread timing.
#include "compiler/language_assembly.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/dictionary_builder.h"
#include "compiler/embedded_chains.h"
#include "compiler/translation_values.h"
#include "model/compiled_headers.h"
#include "model/language_tag.h"
#include "text/quoted_text.h"
#include "text/text_file.h"

namespace zavrin::compiler {

using model::BCP47Tag;
using model::getSettingsAsString;
using model::kLangMaxNarrowRuleText;
using model::kLangMaxSettingBytes;
using model::kLangNarrowRuleRecordSize;
using model::kLangWideRuleRecordSize;
using model::kMax32;
using model::langFileSize;
using model::Language;
using model::languageDict;
using model::namespace_;
using model::parseLanguageTag;
using model::storeHeader;
using model::TransIndex;
using model::translationIDNameAndVars;
using model::translationRule;
using model::translationRuleSlice;
using text::Error;
using text::escapeControls;
using text::getSetting;
using text::quotedName;
using text::Result;
using text::TextNode;
using text::tpItem;
using text::tpMap;

namespace {

using Messages = std::vector<std::string>;

struct Settings {
  std::string identifier;
  BCP47Tag tag;
  std::string name;
  std::string missingPluralRule;
  std::string fallbackName;
};

// Reads one setting; a failure is reported unless `quiet`. A value too long to be stored
// is always an error.
std::optional<std::string> readSetting(const tpMap& settings, std::string_view name, bool quiet,
                                       Messages& errors) {
  Result<std::string> value = getSetting(settings, name);
  if (!value.ok()) {
    if (!quiet) errors.push_back(std::move(*value.error));
    return std::nullopt;
  }
  if (value.value.size() > kLangMaxSettingBytes) {
    errors.push_back("Settings." + std::string(name) + " cannot be longer than 65,535 bytes");
    return std::nullopt;
  }
  return std::move(value.value);
}

Settings readSettings(const tpMap& top, Messages& errors) {
  Settings result;
  const std::optional<tpItem> item = top.getValue("Settings");
  if (!item) {
    errors.push_back("Could not find settings");
    return result;
  }
  const std::optional<tpMap> settings = item->getObject();
  if (!settings) {
    errors.push_back("Settings is invalid type");
    return result;
  }
  if (auto identifier = readSetting(*settings, "LanguageIdentifier", false, errors)) {
    Result<BCP47Tag> tag = parseLanguageTag(*identifier);
    if (tag.ok()) {
      result.identifier = std::move(*identifier);
      result.tag = std::move(tag.value);
    } else {
      errors.push_back("Settings.LanguageIdentifier is not valid");
    }
  }
  if (auto name = readSetting(*settings, "LanguageName", false, errors))
    result.name = std::move(*name);
  if (auto rule = readSetting(*settings, "MissingPluralRule", false, errors))
    result.missingPluralRule = std::move(*rule);
  if (auto fallback = readSetting(*settings, "FallbackLanguage", true, errors))
    result.fallbackName = std::move(*fallback);
  return result;
}

struct NamespaceWork {
  namespace_* ns = nullptr;
  TransIndex first = 0;              // TransIndex of the namespace's first ID
  std::optional<tpMap> file;         // the file's mapping; empty when not matched
  std::vector<CompiledValue> slots;  // one per ID in idsInOrder order, messages prefixed
  Messages extraWarnings;            // extra translations, in file order
};

// An empty view may carry no pointer at all; the value compiler hands its texts to C
// memory functions, which must never see a null pointer.
std::string_view nonNull(std::string_view text) {
  return text.empty() ? std::string_view("") : text;
}

// Compiles one translation ID's entry into its slot.
void compileTranslation(const tpItem& entry, const languageDict& dict, namespace_& ns, size_t j,
                        const CompileOptions& options, bool isDefaultLanguage,
                        CompiledValue& slot) {
  translationIDNameAndVars& id = ns.idsInOrder[j];
  const auto prefix = [&] { return escapeControls(ns.name) + "." + escapeControls(id.name); };
  Messages memberErrors;
  // Reused by every value compiled on this thread; the compiler copies what it keeps.
  thread_local std::vector<ValueMember> members;
  members.clear();
  if (auto text = entry.getString()) {
    members.emplace_back("^", nonNull(*text));
  } else if (entry.getObject()) {
    // The members in document order, as tpMap::toOrdered gives them.
    const TextNode& node = entry.entry().value;
    for (uint32_t i = 0; i < node.count; ++i) {
      const tpItem member(node.entries() + i, entry.format());
      if (auto text = member.getString())
        members.emplace_back(nonNull(member.getName()), nonNull(*text));
      else
        memberErrors.push_back(prefix() + "." + escapeControls(member.getName()) +
                               ": Must be a string");
    }
  } else {
    slot.errors.push_back(prefix() + ": Invalid type: Must be a string or dictionary");
    return;
  }

  CompiledValue value =
      addTranslationIDFromTextFile(members, ns.name, dict, id, options, isDefaultLanguage);
  for (std::string& e : value.errors) e = prefix() + ": " + e;
  for (std::string& w : value.warnings) w = prefix() + ": " + w;
  value.errors.insert(value.errors.begin(), std::make_move_iterator(memberErrors.begin()),
                      std::make_move_iterator(memberErrors.end()));
  if (value.rules.empty()) value.errors.push_back(prefix() + ": Translation has no rules");
  slot = std::move(value);
}

// Matches one namespace's entries against its IDs and compiles the matched ones.
void compileNamespace(NamespaceWork& work, const languageDict& dict, const CompileOptions& options,
                      bool isDefaultLanguage) {
  namespace_& ns = *work.ns;
  struct Task {
    size_t slot;
    tpItem entry;
  };
  std::vector<Task> tasks;
  tasks.reserve(ns.idsInOrder.size());

  // The usual file lists the namespace's IDs exactly as the dictionary does. Then entry j
  // is ID j, nothing is missing and nothing extra (the dictionary's IDs are distinct), as
  // the lookup by name below would find, and no name map is built.
  const std::vector<tpItem> ordered = work.file->toOrdered();
  bool sameOrder = ordered.size() == ns.idsInOrder.size();
  for (size_t j = 0; sameOrder && j < ordered.size(); ++j) {
    sameOrder = ordered[j].getName() == ns.idsInOrder[j].name;
  }
  if (sameOrder) {
    for (size_t j = 0; j < ordered.size(); ++j) tasks.push_back({j, ordered[j]});
  }

  std::unordered_map<std::string_view, tpItem> unmatched;
  if (!sameOrder) unmatched = work.file->toMap();
  for (size_t j = 0; !sameOrder && j < ns.idsInOrder.size(); ++j) {
    auto it = unmatched.find(ns.idsInOrder[j].name);
    if (it != unmatched.end()) {
      tasks.push_back({j, it->second});
      unmatched.erase(it);
    } else {
      work.slots[j].warnings.push_back(
          escapeControls(ns.name) + "." + escapeControls(ns.idsInOrder[j].name) +
          (isDefaultLanguage ? ": Default language is somehow missing namespace translation"
                             : ": Translation is missing from namespace"));
    }
  }

  tbb::parallel_for(size_t{0}, tasks.size(), [&](size_t k) {
    compileTranslation(tasks[k].entry, dict, ns, tasks[k].slot, options, isDefaultLanguage,
                       work.slots[tasks[k].slot]);
  });

  if (unmatched.empty()) return;
  for (const tpItem& entry : ordered) {
    auto it = unmatched.find(entry.getName());
    if (it == unmatched.end()) continue;
    work.extraWarnings.push_back(escapeControls(ns.name) + "." + escapeControls(entry.getName()) +
                                 ": Extra translation in namespace");
    unmatched.erase(it);
  }
}

// Checks that every namespace of a given dictionary lists its IDs in TransIndex order.
Error checkDictionaryShape(const languageDict& dict) {
  for (const std::string& name : dict.namespacesInOrder) {
    auto it = dict.namespaces.find(name);
    if (it == dict.namespaces.end() || it->second.idsInOrder.size() != it->second.ids.size())
      return "Given dictionary is inconsistent in namespace " + quotedName(name);
  }
  return std::nullopt;
}

}  // namespace

std::pair<std::vector<std::string>, std::vector<std::string>> fromTextFile(
    Language& lang, const tpItem& top, std::shared_ptr<languageDict> dictionary,
    const CompileOptions& options) {
  Messages errors;
  Messages warnings;

  const std::optional<tpMap> topMap = top.getObject();
  if (!topMap) return {{"Top level item is not an object"}, {}};

  Settings settings = readSettings(*topMap, errors);

  const bool isDefaultLanguage = dictionary == nullptr;
  if (!isDefaultLanguage) {
    if (!dictionary->hasVarsLoaded) {
      errors.push_back("Given dictionary must have been created through translation text file");
      return {std::move(errors), {}};
    }
    if (Error shape = checkDictionaryShape(*dictionary)) {
      errors.push_back(std::move(*shape));
      return {std::move(errors), {}};
    }
  } else {
    dictionary = std::make_shared<languageDict>();
    dictionary->hasVarsLoaded = true;
    Messages dictErrors = fromTextFile(*dictionary, *topMap);
    if (!dictErrors.empty()) {
      errors.insert(errors.end(), std::make_move_iterator(dictErrors.begin()),
                    std::make_move_iterator(dictErrors.end()));
      return {std::move(errors), {}};
    }
  }

  lang = Language{};
  lang.dict = dictionary;
  lang.name = std::move(settings.name);
  lang.languageIdentifier = std::move(settings.identifier);
  lang.languageTag = std::move(settings.tag);
  lang.fallbackName = std::move(settings.fallbackName);
  lang.missingPluralRule = std::move(settings.missingPluralRule);
  lang.rules.assign(1, translationRule{});
  lang.translations.assign(1, translationRuleSlice{});

  // Match the namespaces (in the calling task) and set up one result record per namespace.
  const languageDict& d = *dictionary;
  std::vector<NamespaceWork> work(d.namespacesInOrder.size());
  std::unordered_map<std::string_view, tpItem> unmatched = topMap->toMap();
  unmatched.erase("Settings");
  uint64_t total = 0;
  for (size_t k = 0; k < work.size(); ++k) {
    namespace_& ns = dictionary->namespaces.find(d.namespacesInOrder[k])->second;
    work[k].ns = &ns;
    work[k].first = static_cast<TransIndex>(total);
    work[k].slots.resize(ns.idsInOrder.size());
    total += ns.idsInOrder.size();
    auto it = unmatched.find(ns.name);
    if (it == unmatched.end()) {
      warnings.push_back("Namespace " + quotedName(ns.name) + " not found in language file");
      continue;
    }
    work[k].file = it->second.getObject();
    unmatched.erase(it);
    if (!work[k].file)
      warnings.push_back("Namespace " + quotedName(ns.name) + " could not be read");
  }
  if (!unmatched.empty()) {
    for (const tpItem& entry : topMap->toOrdered()) {
      auto it = unmatched.find(entry.getName());
      if (it == unmatched.end()) continue;
      warnings.push_back(escapeControls(entry.getName()) + ": Extra namespace");
      unmatched.erase(it);
    }
  }

  tbb::parallel_for(size_t{0}, work.size(), [&](size_t k) {
    if (work[k].file) compileNamespace(work[k], d, options, isDefaultLanguage);
  });

  // Messages in dictionary order; totals for the arrays.
  uint64_t dataSize = 0;
  uint64_t numRules = 0;
  uint8_t width = kLangNarrowRuleRecordSize;
  std::vector<const std::vector<TransIndex>*> edges;
  edges.reserve(total);
  for (NamespaceWork& w : work) {
    for (CompiledValue& v : w.slots) {
      errors.insert(errors.end(), std::make_move_iterator(v.errors.begin()),
                    std::make_move_iterator(v.errors.end()));
      warnings.insert(warnings.end(), std::make_move_iterator(v.warnings.begin()),
                      std::make_move_iterator(v.warnings.end()));
      v.texts.resize(v.rules.size());  // one text per rule
      for (const std::string& text : v.texts) {
        dataSize += text.size();
        if (text.size() > kLangMaxNarrowRuleText) width = kLangWideRuleRecordSize;
      }
      numRules += v.rules.size();
      edges.push_back(&v.embeddedTIDs);
    }
    warnings.insert(warnings.end(), std::make_move_iterator(w.extraWarnings.begin()),
                    std::make_move_iterator(w.extraWarnings.end()));
  }

  const Error chain = findEmbeddedTranslationChain(edges, [&](TransIndex t) {
    auto it = std::upper_bound(work.begin(), work.end(), t,
                               [](TransIndex x, const NamespaceWork& w) { return x < w.first; });
    const NamespaceWork& w = *(it - 1);
    return escapeControls(w.ns->name) + "." + escapeControls(w.ns->idsInOrder[t - w.first].name);
  });
  if (chain) {
    errors.push_back(*chain);
    return {std::move(errors), std::move(warnings)};
  }

  const uint64_t settingsSize = getSettingsAsString(lang).size();
  if (numRules + 1 > kMax32 || total + 1 > kMax32 || settingsSize > kMax32 || dataSize > kMax32) {
    errors.push_back("Uint32 overflow occurred");
    return {std::move(errors), std::move(warnings)};
  }

  // Pack every slot into the three arrays, in TransIndex order.
  lang.stringsData.resize(dataSize);
  lang.rules.assign(numRules + 1, translationRule{});
  lang.translations.assign(total + 1, translationRuleSlice{});
  uint32_t pos = 0;
  uint32_t r = 0;
  uint32_t t = 0;
  for (const NamespaceWork& w : work) {
    for (const CompiledValue& v : w.slots) {
      for (size_t k = 0; k < v.rules.size(); ++k) {
        const std::string& text = v.texts[k];
        std::memcpy(lang.stringsData.data() + pos, text.data(), text.size());
        lang.rules[r].rule = v.rules[k];
        pos += static_cast<uint32_t>(text.size());
        lang.rules[r + 1].startPos = pos;
        ++r;
      }
      lang.translations[t + 1].startIndex = r;
      ++t;
    }
  }
  storeHeader header;
  header.translationStringByteLength = width;
  header.numRules = static_cast<uint32_t>(numRules);
  header.numTranslations = static_cast<uint32_t>(total);
  header.settingsSize = static_cast<uint32_t>(settingsSize);
  header.dataSize = static_cast<uint32_t>(dataSize);
  if (Error capError = header.checkSoftCaps()) errors.push_back(std::move(*capError));
  if (langFileSize(width, numRules, total, settingsSize, dataSize) > kMax32)
    errors.push_back("Final file size cannot be larger than 4GB");
  return {std::move(errors), std::move(warnings)};
}

}  // namespace zavrin::compiler
