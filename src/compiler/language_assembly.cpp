// Assembles a Language from a parsed translation text file: the settings, the dictionary
// (built here for the default language), the matching of namespaces and translation IDs
// against the dictionary, the parallel compile of every value, the packing into the three
// arrays, the embedded-translation check and the size checks of the translation file.
//
// Values compile as oneTBB tasks, one per namespace and one per block of consecutive IDs;
// each writes only its own block, whose bounds are fixed by the dictionary alone. Messages
// are merged afterwards in dictionary order (per translation: its errors and warnings; per
// namespace: then its extra entries in file order; the language's one warning about category
// keys CLDR has no rules for before the first warning placed after it in the file), so the
// lists never depend on thread timing.
#include "compiler/language_assembly.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/category_checks.h"
#include "compiler/dictionary_builder.h"
#include "compiler/embedded_chains.h"
#include "compiler/lint.h"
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
using model::pluralRule;
using model::storeHeader;
using model::TransIndex;
using model::translationIDNameAndVars;
using model::translationRule;
using model::translationRuleSlice;
using text::DiagnosticCode;
using text::Error;
using text::escapeControls;
using text::getSetting;
using text::quotedName;
using text::Result;
using text::TextNode;
using text::tpItem;
using text::tpMap;

namespace {

using Messages = MessageList;

void add(Messages& list, std::string text, DiagnosticCode code, const char* where = nullptr,
         std::string namespaceName = {}, std::string id = {}) {
  list.push_back(Message{std::move(text), code, where, std::move(namespaceName), std::move(id)});
}

struct Settings {
  std::string identifier;
  BCP47Tag tag;
  std::string name;
  std::string missingPluralRule;
  std::string fallbackName;
};

// Reads one setting; a failure is reported unless `quiet`. A value too long to be stored
// is always an error.
// `settingsKey` is where the Settings mapping's key stands, for a setting that is missing.
std::optional<std::string> readSetting(const tpMap& settings, std::string_view name, bool quiet,
                                       const char* settingsKey, Messages& errors) {
  Result<std::string> value = getSetting(settings, name);
  const std::optional<tpItem> item = settings.getValue(name);
  if (!value.ok()) {
    if (quiet) return std::nullopt;
    if (!item) {
      add(errors, std::move(*value.error), DiagnosticCode::SettingMissing, settingsKey);
    } else if (!item->getString()) {
      add(errors, std::move(*value.error), DiagnosticCode::SettingType, item->entry().nameData);
    } else {
      add(errors, std::move(*value.error), DiagnosticCode::SettingBlank,
          item->entry().value.text().data());
    }
    return std::nullopt;
  }
  if (value.value.size() > kLangMaxSettingBytes) {
    add(errors, "Settings." + std::string(name) + " cannot be longer than 65,535 bytes",
        DiagnosticCode::SettingTooLong, item->entry().value.text().data());
    return std::nullopt;
  }
  return std::move(value.value);
}

Settings readSettings(const tpMap& top, Messages& errors) {
  Settings result;
  const std::optional<tpItem> item = top.getValue("Settings");
  if (!item) {
    add(errors, "Could not find settings", DiagnosticCode::SettingsMissing);
    return result;
  }
  const char* const key = item->entry().nameData;
  const std::optional<tpMap> settings = item->getObject();
  if (!settings) {
    add(errors, "Settings is invalid type", DiagnosticCode::SettingsType, key);
    return result;
  }
  if (auto identifier = readSetting(*settings, "LanguageIdentifier", false, key, errors)) {
    Result<BCP47Tag> tag = parseLanguageTag(*identifier);
    if (tag.ok()) {
      result.identifier = std::move(*identifier);
      result.tag = std::move(tag.value);
    } else {
      add(errors, "Settings.LanguageIdentifier is not valid", DiagnosticCode::InvalidIdentifier,
          settings->getValue("LanguageIdentifier")->entry().value.text().data());
    }
  }
  if (auto name = readSetting(*settings, "LanguageName", false, key, errors))
    result.name = std::move(*name);
  if (auto rule = readSetting(*settings, "MissingPluralRule", false, key, errors))
    result.missingPluralRule = std::move(*rule);
  if (auto fallback = readSetting(*settings, "FallbackLanguage", true, key, errors))
    result.fallbackName = std::move(*fallback);
  return result;
}

// The IDs of a namespace compile in blocks of this many consecutive IDs, one task each.
// A block is large enough that its buffers, grown once, serve hundreds of values (a value
// then allocates nothing of its own), and small enough that a namespace still spreads
// over the threads.
constexpr size_t kBlockIds = 256;

// The compiled values of one block, in ID order, in buffers of the block's own; merged
// into the language's arrays in block order.
struct CompiledBlock {
  std::string texts;                // every rule's text, one after the other
  std::vector<uint32_t> textSizes;  // per rule
  std::vector<pluralRule> rules;
  std::vector<uint32_t> ruleEnds;      // per ID: the end of its rules in `rules`
  std::vector<TransIndex> embedded;    // per ID its distinct embedded IDs, one after the other
  std::vector<uint32_t> embeddedEnds;  // per ID: the end of its IDs in `embedded`
  Messages errors;                     // prefixed, in ID order
  Messages warnings;                   // prefixed, in ID order
  bool wide = false;                   // some text is too long for a narrow rule record
  UnjudgedCategories unjudged;         // category keys the language has no rules for
};

struct NamespaceWork {
  namespace_* ns = nullptr;
  TransIndex first = 0;               // TransIndex of the namespace's first ID
  std::optional<tpMap> file;          // the file's mapping; empty when not matched
  const char* fileKey = nullptr;      // the namespace's name in the file
  std::vector<CompiledBlock> blocks;  // covering every ID when the file matched, else none
  Messages extraWarnings;             // extra translations, in file order
};

// An empty view may carry no pointer at all; the value compiler hands its texts to C
// memory functions, which must never see a null pointer. One that has a pointer keeps it:
// it is the text's place.
std::string_view nonNull(std::string_view text) {
  return text.data() == nullptr ? std::string_view("") : text;
}

// Compiles one translation ID's entry onto the end of its block.
void compileTranslation(const tpItem& entry, const languageDict& dict, namespace_& ns, size_t j,
                        const CompileOptions& options, bool isDefaultLanguage,
                        const PluralLanguage* language, CompiledBlock& block) {
  translationIDNameAndVars& id = ns.idsInOrder[j];
  const auto prefix = [&] { return escapeControls(ns.name) + "." + escapeControls(id.name); };
  const char* const key = entry.entry().nameData;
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
        add(block.errors, prefix() + "." + escapeControls(member.getName()) + ": Must be a string",
            DiagnosticCode::VariantType, member.entry().nameData, ns.name, id.name);
    }
  } else {
    add(block.errors, prefix() + ": Invalid type: Must be a string or dictionary",
        DiagnosticCode::ValueType, key, ns.name, id.name);
    return;
  }

  const size_t errorsBegin = block.errors.size();
  const size_t warningsBegin = block.warnings.size();
  const size_t rulesBegin = block.rules.size();
  const size_t textsBegin = block.textSizes.size();
  compileValue(members, ns.name, &ns, dict, id, options, isDefaultLanguage, language,
               ValueSink{block.texts, block.textSizes, block.rules, block.embedded, block.errors,
                         block.warnings, &block.unjudged});
  if (block.errors.size() > errorsBegin || block.warnings.size() > warningsBegin) {
    const std::string p = prefix() + ": ";
    const auto place = [&](Message& m) {
      m.text.insert(0, p);
      m.namespaceName = ns.name;
      m.id = id.name;
      if (m.where == nullptr) m.where = key;
    };
    for (size_t k = errorsBegin; k < block.errors.size(); ++k) place(block.errors[k]);
    for (size_t k = warningsBegin; k < block.warnings.size(); ++k) place(block.warnings[k]);
  }
  if (block.rules.size() == rulesBegin)
    add(block.errors, prefix() + ": Translation has no rules", DiagnosticCode::NoRules, key,
        ns.name, id.name);
  for (size_t k = textsBegin; k < block.textSizes.size(); ++k) {
    if (block.textSizes[k] > kLangMaxNarrowRuleText) block.wide = true;
  }
}

// Matches one namespace's entries against its IDs and compiles the matched ones, block by
// block; a missing ID's warning goes to its block in ID order.
void compileNamespace(NamespaceWork& work, const languageDict& dict, const CompileOptions& options,
                      bool isDefaultLanguage, const PluralLanguage* language,
                      const text::TextDocument* document) {
  namespace_& ns = *work.ns;
  const size_t numIds = ns.idsInOrder.size();

  // The usual file lists the namespace's IDs exactly as the dictionary does. Then entry j
  // is ID j, nothing is missing and nothing extra (the dictionary's IDs are distinct), as
  // the lookup by name below would find, and no name map is built.
  const std::vector<tpItem> ordered = work.file->toOrdered();
  bool sameOrder = ordered.size() == numIds;
  for (size_t j = 0; sameOrder && j < ordered.size(); ++j) {
    sameOrder = ordered[j].getName() == ns.idsInOrder[j].name;
  }

  std::unordered_map<std::string_view, tpItem> unmatched;
  std::vector<std::optional<tpItem>> matched;  // per ID, when not in the same order
  if (!sameOrder) {
    unmatched = work.file->toMap();
    matched.resize(numIds);
    for (size_t j = 0; j < numIds; ++j) {
      auto it = unmatched.find(ns.idsInOrder[j].name);
      if (it == unmatched.end()) continue;
      matched[j] = it->second;
      unmatched.erase(it);
    }
  }

  work.blocks.resize((numIds + kBlockIds - 1) / kBlockIds);
  tbb::parallel_for(size_t{0}, work.blocks.size(), [&](size_t b) {
    CompiledBlock& block = work.blocks[b];
    block.unjudged = UnjudgedCategories(document);
    const size_t begin = b * kBlockIds;
    const size_t end = std::min(numIds, begin + kBlockIds);
    block.ruleEnds.reserve(end - begin);
    block.embeddedEnds.reserve(end - begin);
    for (size_t j = begin; j < end; ++j) {
      const tpItem* entry = sameOrder ? &ordered[j] : matched[j] ? &*matched[j] : nullptr;
      if (entry) {
        compileTranslation(*entry, dict, ns, j, options, isDefaultLanguage, language, block);
      } else {
        // Placed at the namespace's name in the file, where the translation belongs.
        add(block.warnings,
            escapeControls(ns.name) + "." + escapeControls(ns.idsInOrder[j].name) +
                (isDefaultLanguage ? ": Default language is somehow missing namespace translation"
                                   : ": Translation is missing from namespace"),
            DiagnosticCode::Missing, work.fileKey, ns.name, ns.idsInOrder[j].name);
      }
      block.ruleEnds.push_back(static_cast<uint32_t>(block.rules.size()));
      block.embeddedEnds.push_back(static_cast<uint32_t>(block.embedded.size()));
    }
  });

  if (unmatched.empty()) return;
  for (const tpItem& entry : ordered) {
    auto it = unmatched.find(entry.getName());
    if (it == unmatched.end()) continue;
    add(work.extraWarnings,
        escapeControls(ns.name) + "." + escapeControls(entry.getName()) +
            ": Extra translation in namespace",
        DiagnosticCode::Extra, entry.entry().nameData, ns.name, std::string(entry.getName()));
    unmatched.erase(it);
  }
}

// Puts `message` before the first of `list` that stands after it in the file; at the end
// when there is none, or without the document.
void insertInFileOrder(Messages& list, Message message, const text::TextDocument* document) {
  const auto offsetOf = [&](const char* where) -> std::optional<uint64_t> {
    if (where == nullptr) return std::nullopt;
    return document->sourceOffset(where);
  };
  auto at = list.end();
  if (document != nullptr) {
    if (const std::optional<uint64_t> own = offsetOf(message.where)) {
      at = std::find_if(list.begin(), list.end(), [&](const Message& m) {
        const std::optional<uint64_t> other = offsetOf(m.where);
        return other && *other > *own;
      });
    }
  }
  list.insert(at, std::move(message));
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
  Assembly assembly = assembleLanguage(lang, top, std::move(dictionary), options);
  return {textsOf(std::move(assembly.errors)), textsOf(std::move(assembly.warnings))};
}

Assembly assembleLanguage(Language& lang, const tpItem& top,
                          std::shared_ptr<languageDict> dictionary, const CompileOptions& options,
                          const text::TextDocument* document) {
  Messages errors;
  Messages warnings;

  const std::optional<tpMap> topMap = top.getObject();
  if (!topMap) {
    add(errors, "Top level item is not an object", DiagnosticCode::TopLevel);
    return {std::move(errors), {}};
  }

  Settings settings = readSettings(*topMap, errors);

  const bool isDefaultLanguage = dictionary == nullptr;
  if (!isDefaultLanguage) {
    if (!dictionary->hasVarsLoaded) {
      add(errors, "Given dictionary must have been created through translation text file",
          DiagnosticCode::Internal);
      return {std::move(errors), {}};
    }
    if (Error shape = checkDictionaryShape(*dictionary)) {
      add(errors, std::move(*shape), DiagnosticCode::Internal);
      return {std::move(errors), {}};
    }
  } else {
    dictionary = std::make_shared<languageDict>();
    dictionary->hasVarsLoaded = true;
    Messages dictErrors = buildDictionary(*dictionary, *topMap);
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
    total += ns.idsInOrder.size();
    auto it = unmatched.find(ns.name);
    if (it == unmatched.end()) {
      add(warnings, "Namespace " + quotedName(ns.name) + " not found in language file",
          DiagnosticCode::NamespaceMissing, nullptr, ns.name);
      continue;
    }
    work[k].file = it->second.getObject();
    work[k].fileKey = it->second.entry().nameData;
    unmatched.erase(it);
    if (!work[k].file)
      add(warnings, "Namespace " + quotedName(ns.name) + " could not be read",
          DiagnosticCode::NamespaceUnreadable, work[k].fileKey, ns.name);
  }
  if (!unmatched.empty()) {
    for (const tpItem& entry : topMap->toOrdered()) {
      auto it = unmatched.find(entry.getName());
      if (it == unmatched.end()) continue;
      add(warnings, escapeControls(entry.getName()) + ": Extra namespace",
          DiagnosticCode::ExtraNamespace, entry.entry().nameData, std::string(entry.getName()));
      unmatched.erase(it);
    }
  }

  // The category keys are checked against CLDR's rules for the language, when its tag is
  // valid (an invalid one is an error of its own).
  std::optional<PluralLanguage> plurals;
  if (!lang.languageTag.str().empty())
    plurals = pluralLanguageOf(lang.languageIdentifier, lang.languageTag.str());
  const PluralLanguage* const language = plurals ? &*plurals : nullptr;
  tbb::parallel_for(size_t{0}, work.size(), [&](size_t k) {
    if (work[k].file) compileNamespace(work[k], d, options, isDefaultLanguage, language, document);
  });

  // Messages in dictionary order; totals for the arrays; each translation's embedded IDs.
  uint64_t dataSize = 0;
  uint64_t numRules = 0;
  uint8_t width = kLangNarrowRuleRecordSize;
  UnjudgedCategories unjudged(document);
  std::vector<std::span<const TransIndex>> edges;
  edges.reserve(total);
  for (NamespaceWork& w : work) {
    if (w.blocks.empty()) edges.resize(edges.size() + w.ns->idsInOrder.size());
    for (CompiledBlock& b : w.blocks) {
      errors.insert(errors.end(), std::make_move_iterator(b.errors.begin()),
                    std::make_move_iterator(b.errors.end()));
      warnings.insert(warnings.end(), std::make_move_iterator(b.warnings.begin()),
                      std::make_move_iterator(b.warnings.end()));
      dataSize += b.texts.size();
      numRules += b.rules.size();
      if (b.wide) width = kLangWideRuleRecordSize;
      unjudged.merge(b.unjudged);
      uint32_t from = 0;
      for (uint32_t to : b.embeddedEnds) {
        edges.emplace_back(b.embedded.data() + from, to - from);
        from = to;
      }
    }
    warnings.insert(warnings.end(), std::make_move_iterator(w.extraWarnings.begin()),
                    std::make_move_iterator(w.extraWarnings.end()));
  }
  if (language != nullptr) {
    if (std::optional<Message> once = unjudged.warning(*language))
      insertInFileOrder(warnings, std::move(*once), document);
  }

  if (options.lint)
    lintLanguage(
        LintInput{*topMap, d, isDefaultLanguage, document, options.lintDefaultLanguage, language},
        warnings);

  const Error chain = findEmbeddedTranslationChain(edges, [&](TransIndex t) {
    auto it = std::upper_bound(work.begin(), work.end(), t,
                               [](TransIndex x, const NamespaceWork& w) { return x < w.first; });
    const NamespaceWork& w = *(it - 1);
    return escapeControls(w.ns->name) + "." + escapeControls(w.ns->idsInOrder[t - w.first].name);
  });
  if (chain) {
    const bool loop = chain->starts_with("Found embedded translation loop");
    add(errors, *chain, loop ? DiagnosticCode::EmbeddedLoop : DiagnosticCode::EmbeddedDepth);
    return {std::move(errors), std::move(warnings)};
  }

  const uint64_t settingsSize = getSettingsAsString(lang).size();
  if (numRules + 1 > kMax32 || total + 1 > kMax32 || settingsSize > kMax32 || dataSize > kMax32) {
    add(errors, "Uint32 overflow occurred", DiagnosticCode::FileSize);
    return {std::move(errors), std::move(warnings)};
  }

  // Pack the blocks into the three arrays, in TransIndex order: the blocks' texts are the
  // rules' texts in rule order already, so they are appended whole.
  lang.stringsData.reserve(dataSize);
  lang.rules.assign(numRules + 1, translationRule{});
  lang.translations.assign(total + 1, translationRuleSlice{});
  uint32_t pos = 0;
  uint32_t r = 0;
  uint32_t t = 0;
  for (const NamespaceWork& w : work) {
    if (w.blocks.empty()) {
      for (size_t k = 0; k < w.ns->idsInOrder.size(); ++k) lang.translations[++t].startIndex = r;
    }
    for (const CompiledBlock& b : w.blocks) {
      lang.stringsData.append(b.texts);
      const uint32_t blockFirstRule = r;
      for (size_t k = 0; k < b.rules.size(); ++k) {
        lang.rules[r].rule = b.rules[k];
        pos += b.textSizes[k];
        lang.rules[r + 1].startPos = pos;
        ++r;
      }
      for (uint32_t end : b.ruleEnds) lang.translations[++t].startIndex = blockFirstRule + end;
    }
  }
  storeHeader header;
  header.translationStringByteLength = width;
  header.numRules = static_cast<uint32_t>(numRules);
  header.numTranslations = static_cast<uint32_t>(total);
  header.settingsSize = static_cast<uint32_t>(settingsSize);
  header.dataSize = static_cast<uint32_t>(dataSize);
  if (Error capError = header.checkSoftCaps())
    add(errors, std::move(*capError), DiagnosticCode::FileSize);
  if (langFileSize(width, numRules, total, settingsSize, dataSize) > kMax32)
    add(errors, "Final file size cannot be larger than 4GB", DiagnosticCode::FileSize);
  return {std::move(errors), std::move(warnings)};
}

}  // namespace zavrin::compiler
