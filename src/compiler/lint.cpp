// The lint pass: one walk over the file in document order. The top level, the Settings and
// the keys written twice are looked at here, on the calling task; the translations are
// checked in blocks of consecutive IDs on oneTBB tasks, each block into a list of its own,
// and the lists are joined in file order, so the findings never depend on thread timing.
#include "compiler/lint.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "compiler/category_counts.h"
#include "compiler/compiled_text.h"
#include "compiler/lint_checks.h"
#include "compiler/plural_rule.h"
#include "compiler/text_patterns.h"
#include "compiler/translation_values.h"
#include "text/quoted_text.h"
#include "text/text_file.h"

namespace zavrin::compiler {

using lint::Findings;
using model::Language;
using model::languageDict;
using model::namespace_;
using model::pluralRule;
using model::TransIndex;
using text::DiagnosticCode;
using text::escapeControls;
using text::quotedName;
using text::TextEntry;
using text::TextNode;
using text::TreeSyntax;

void lint::Findings::add(std::string text, DiagnosticCode code, const char* where) const {
  std::string message;
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) message += '.';
    message += escapeControls(names[k]);
  }
  if (count > 0) message += ": ";
  message += text;
  out.push_back(
      Message{std::move(message), code, where, std::string(namespaceName), std::string(id)});
}

lint::Findings lint::Findings::under(std::string_view name) const {
  Findings more = *this;
  if (more.count < more.names.size()) more.names[more.count++] = name;
  return more;
}

namespace {

// The translations of a namespace are checked in blocks of this many IDs, one task each.
constexpr size_t kLintBlockIds = 256;

// A list of names kept without a hash set: the usual text uses a few variables, and a
// longer list gets one so that adding to it and asking it stay constant time.
constexpr size_t kLinearNames = 16;

// Distinct names in the order they were first added.
class NameList {
 public:
  // False when the name was in the list already.
  bool add(std::string_view name) {
    if (contains(name)) return false;
    names_.push_back(name);
    if (!set_.empty()) {
      set_.insert(name);
    } else if (names_.size() > kLinearNames) {
      set_.insert(names_.begin(), names_.end());
    }
    return true;
  }
  bool contains(std::string_view name) const {
    if (!set_.empty()) return set_.contains(name);
    return std::find(names_.begin(), names_.end(), name) != names_.end();
  }
  const std::vector<std::string_view>& names() const { return names_; }

 private:
  std::vector<std::string_view> names_;
  std::unordered_set<std::string_view> set_;  // of names_, once it holds more than kLinearNames
};

// The categories of each kind that counts with decimals may fall in, in `language`.
lint::FractionCategories fractionsOf(const PluralLanguage* language) {
  lint::FractionCategories fractions;
  if (language == nullptr) return fractions;
  if (language->cardinal) fractions.cardinal = fractionCategories(*language->cardinal);
  if (language->ordinal) fractions.ordinal = fractionCategories(*language->ordinal);
  return fractions;
}

// An "=n" rule, or a category of `language` that holds for one whole count (English
// "one"): its variant is chosen for that one count, which its text need not show.
bool isExactRule(pluralRule rule, const PluralLanguage* language) {
  if (rule.op == kOpEqual) return true;
  const auto kind = categoryKindOf(rule);
  if (!kind || language == nullptr) return false;
  const std::optional<model::PluralRules>& rules = language->rules(*kind);
  return rules && rules->allIntegersOf(categoryOf(rule)).size() == 1;
}

// One kept plural variant of a translation in the file.
struct Variant {
  std::string_view key;  // as written; "^" for a plain text
  const char* keyPlace;
  std::string_view text;
  pluralRule rule;
  bool member;    // a mapping's member, named in its messages
  NameList uses;  // the variables its text uses

  lint::Findings findings(const lint::Findings& translation) const {
    return member ? translation.under(key) : translation;
  }
};

// A declared variable of a translation in the file.
struct Declared {
  std::string_view name;
  const char* place;
};

// One rule of the default language's translation and the variables its text uses.
struct DefaultVariant {
  pluralRule rule;
  NameList uses;
};

// A block of consecutive IDs of one namespace entry of the file.
struct Block {
  const TextEntry* entries;  // the namespace's entries
  size_t begin;
  size_t end;
  std::string_view namespaceName;
  const namespace_* ns;              // the dictionary's namespace of that name, or null
  TransIndex first;                  // the TransIndex of its first ID
  const std::vector<bool>* written;  // per entry: its name came earlier in the namespace
  size_t segment;                    // where its findings go
};

class Linter {
 public:
  explicit Linter(const LintInput& input)
      : in_(input),
        yaml_(input.top.format() == TreeSyntax::YAML),
        plainChecks_(yaml_ && input.document != nullptr),
        source_(input.document ? input.document->source() : std::string_view()) {}

  void run(MessageList& warnings) {
    std::deque<MessageList> segments;  // a reference to one stays valid as more are added
    std::vector<Block> blocks;
    std::vector<std::unique_ptr<std::vector<bool>>> written;
    std::unordered_set<std::string_view> names;
    bool settingsSeen = false;
    for (const text::tpItem& item : in_.top.toOrdered()) {
      const TextEntry& entry = item.entry();
      const std::string_view name = entry.name();
      MessageList& own = segments.emplace_back();
      const bool isSettings = name == "Settings" && (entry.nameIsString || !yaml_);
      // A namespace's key is named in its messages, as the namespace is.
      const bool named = entry.value.kind == TextNode::Mapping && !isSettings;
      key(entry, Findings{own, {name}, named ? 1u : 0u, isSettings ? std::string_view() : name});
      if (isSettings) {
        if (settingsSeen)
          Findings{own}.add(
              yaml_ ? "Settings is written twice: the first one is read and this one is ignored; "
                      "merge them"
                    : "Settings is written twice: this one replaces the earlier one, which is "
                      "ignored; merge them",
              DiagnosticCode::DuplicateKey, entry.nameData);
        settingsSeen = true;
        if (entry.value.kind == TextNode::Mapping) settings(entry.value, own);
        continue;
      }
      const bool again = !names.insert(name).second;
      if (again && !in_.isDefaultLanguage)
        Findings{own, {}, 0, name}.add(
            "Namespace " + quotedName(name) +
                " is written twice: this one replaces the earlier one, whose translations are "
                "then reported missing; merge them",
            DiagnosticCode::DuplicateKey, entry.nameData);
      if (entry.value.kind != TextNode::Mapping || entry.value.count == 0) continue;
      const auto found = in_.dict.namespaces.find(std::string(name));
      const namespace_* ns = found == in_.dict.namespaces.end() ? nullptr : &found->second;
      const TransIndex first = ns ? in_.dict.firstIndexOf(*ns) : 0;
      const std::vector<bool>* repeated = nullptr;
      if (!in_.isDefaultLanguage) {
        auto& marks = written.emplace_back(std::make_unique<std::vector<bool>>());
        marks->resize(entry.value.count);
        std::unordered_set<std::string_view> ids;
        for (uint32_t j = 0; j < entry.value.count; ++j)
          (*marks)[j] = !ids.insert(entry.value.entries()[j].name()).second;
        repeated = marks.get();
      }
      for (size_t b = 0; b < entry.value.count; b += kLintBlockIds) {
        blocks.push_back(Block{entry.value.entries(), b,
                               std::min<size_t>(entry.value.count, b + kLintBlockIds), name, ns,
                               first, repeated, segments.size()});
        segments.emplace_back();
      }
    }
    tbb::parallel_for(size_t{0}, blocks.size(), [&](size_t k) {
      const Block& block = blocks[k];
      for (size_t j = block.begin; j < block.end; ++j)
        translation(block, j, block.written && (*block.written)[j], segments[block.segment]);
    });
    for (MessageList& list : segments)
      warnings.insert(warnings.end(), std::make_move_iterator(list.begin()),
                      std::make_move_iterator(list.end()));
  }

 private:
  // A text that stands in the file exactly as it was read, so that a place inside it is
  // the place of those bytes.
  bool asWritten(std::string_view text) const {
    const auto p = reinterpret_cast<uintptr_t>(text.data());
    const auto begin = reinterpret_cast<uintptr_t>(source_.data());
    return in_.document != nullptr && p >= begin && p + text.size() <= begin + source_.size();
  }

  void key(const TextEntry& entry, const Findings& findings) const {
    if (plainChecks_) lint::checkPlainKey(*in_.document, entry, findings);
  }

  // A text of a translation or a setting; `variant` for a translation's.
  void value(std::string_view text, const Findings& findings, bool variant) const {
    if (plainChecks_) lint::checkPlainValue(*in_.document, text, findings);
    if (variant) lint::checkMalformedUses(text, asWritten(text), findings);
  }

  void settings(const TextNode& node, MessageList& out) const {
    std::unordered_set<std::string_view> seen;
    for (uint32_t i = 0; i < node.count; ++i) {
      const TextEntry& entry = node.entries()[i];
      const std::string_view name = entry.name();
      const std::string shown = "Settings." + escapeControls(name);
      const Findings named{out, {"Settings", name}, 2};
      key(entry, named);
      const Findings plain{out};
      const auto& known = lint::settingNames();
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        std::string message = shown;
        if (const auto nearest = lint::nearestSettingName(name)) {
          message += " is not a setting and is ignored: did you mean " + quotedName(*nearest) + "?";
        } else {
          message +=
              " is not a setting and is ignored; the settings are “FallbackLanguage”, "
              "“LanguageIdentifier”, “LanguageName” and “MissingPluralRule”";
        }
        plain.add(std::move(message), DiagnosticCode::UnknownSetting, entry.nameData);
      }
      if (!seen.insert(name).second && (entry.nameIsString || !yaml_))
        plain.add(shown + (yaml_ ? " is written twice: the first one is read and this one is "
                                   "ignored; keep one"
                                 : " is written twice: this one replaces the earlier one, which "
                                   "is ignored; keep one"),
                  DiagnosticCode::DuplicateKey, entry.nameData);
      if (entry.value.kind == TextNode::Scalar) value(entry.value.text(), named, false);
    }
  }

  // Entry `index` of the block's namespace.
  void translation(const Block& block, size_t index, bool writtenBefore, MessageList& out) const {
    const TextEntry& entry = block.entries[index];
    const std::string_view id = entry.name();
    const Findings findings{out, {block.namespaceName, id}, 2, block.namespaceName, id};
    key(entry, findings);
    if (writtenBefore)
      findings.add(
          "Written twice in the namespace: this one replaces the earlier one, which is "
          "ignored; keep one",
          DiagnosticCode::DuplicateKey, entry.nameData);

    std::vector<Variant> variants;
    std::vector<Declared> declared;  // those the value compiler takes
    NameList declaredNames;
    const TextNode& node = entry.value;
    if (node.kind == TextNode::Scalar) {
      value(node.text(), findings, true);
      variants.push_back(Variant{"^", entry.nameData, node.text(), pluralRule{}, false, {}});
    } else if (node.kind == TextNode::Mapping) {
      size_t declarations = 0;  // every declaration seen, the refused ones too
      for (uint32_t i = 0; i < node.count; ++i) {
        const TextEntry& member = node.entries()[i];
        const std::string_view name = member.name();
        key(member, findings);
        if (member.value.kind != TextNode::Scalar) continue;
        const std::string_view text = member.value.text();
        const MemberKind kind = memberKindOf(name, text);
        if (kind == MemberKind::Note) continue;
        if (kind == MemberKind::Declaration) {
          // Past the cap the compiler takes none: neither is any looked at here.
          if (declarations > model::kVarMaxVariablesPerId) continue;
          const DeclarationCheck check =
              checkDeclaration(++declarations, name, text,
                               [&](std::string_view n) { return declaredNames.contains(n); });
          if (check.fault == DeclarationFault::None) {
            declared.push_back(Declared{name, member.nameData});
            declaredNames.add(name);
          }
          continue;
        }
        value(text, findings.under(name), true);
        const text::Result<pluralRule> rule = createPluralRule(name);
        if (rule.ok() && variants.size() < model::kLangMaxRulesPerTranslation)
          variants.push_back(Variant{name, member.nameData, text, rule.value, true, {}});
      }
    } else {
      return;
    }
    std::vector<std::string_view> names;
    for (Variant& v : variants) {
      names.clear();
      lint::variableUses(v.text, names);
      for (std::string_view n : names) v.uses.add(n);
    }
    unreachable(variants, findings);
    if (in_.isDefaultLanguage) {
      unused(variants, declared, findings);
    } else if (in_.defaultLanguage != nullptr && block.ns != nullptr) {
      compare(variants, declaredNames, block, index, findings);
    }
  }

  // The categories that counts with decimals fall in, found when a translation first has
  // a category key.
  const lint::FractionCategories& fractions(const std::vector<pluralRule>& rules) const {
    if (std::any_of(rules.begin(), rules.end(),
                    [](pluralRule r) { return categoryKindOf(r).has_value(); }))
      std::call_once(fractionsFound_, [this] { fractions_ = fractionsOf(in_.language); });
    return fractions_;
  }

  void unreachable(const std::vector<Variant>& variants, const Findings& translation) const {
    if (variants.size() < 2) return;
    std::vector<pluralRule> rules;
    rules.reserve(variants.size());
    for (const Variant& v : variants) rules.push_back(v.rule);
    const std::vector<int> covered = lint::unreachableRules(rules, fractions(rules));
    for (size_t k = 0; k < variants.size(); ++k) {
      if (covered[k] == lint::kChosen) continue;
      variants[k]
          .findings(translation)
          .add(covered[k] >= 0
                   ? "This variant is never chosen: " +
                         quotedName(variants[static_cast<size_t>(covered[k])].key) +
                         " before it always holds first; move it up or remove it"
                   : std::string("This variant is never chosen: the variants before it hold "
                                 "for every count it holds for; move it up or remove it"),
               DiagnosticCode::UnreachableRule, variants[k].keyPlace);
    }
  }

  void unused(const std::vector<Variant>& variants, const std::vector<Declared>& declared,
              const Findings& findings) const {
    if (variants.empty()) return;  // the compiler reports a value without rules
    for (const Declared& d : declared) {
      const bool used = std::any_of(variants.begin(), variants.end(),
                                    [&](const Variant& v) { return v.uses.contains(d.name); });
      if (!used)
        findings.add("Variable " + quotedName(d.name) +
                         " is declared but no variant uses it: use it or remove the declaration",
                     DiagnosticCode::UnusedVariable, d.place);
    }
  }

  // The default language's variants of translation `t`, whose variables are `vars`.
  std::vector<DefaultVariant> defaultVariants(
      TransIndex t, const model::IdVariables& vars) const {
    std::vector<DefaultVariant> out;
    const Language& lang = *in_.defaultLanguage;
    if (static_cast<size_t>(t) + 1 >= lang.translations.size()) return out;
    const uint32_t begin = lang.translations[t].startIndex;
    const uint32_t end = lang.translations[t + 1].startIndex;
    if (end < begin || end >= lang.rules.size()) return out;
    for (uint32_t r = begin; r < end; ++r) {
      const uint32_t from = lang.rules[r].startPos;
      const uint32_t to = lang.rules[r + 1].startPos;
      if (to < from || to > lang.stringsData.size()) break;
      const std::string_view text(lang.stringsData.data() + from, to - from);
      DefaultVariant& variant = out.emplace_back(DefaultVariant{lang.rules[r].rule, {}});
      for (size_t at = text.find(static_cast<char>(kRecordIntroducer));
           at != std::string_view::npos;) {
        size_t next = text.size();
        if (recordKindAt(text, at) == RecordKind::Embedded) {
          next = readEmbeddedRecord(text, at).end;
        } else {
          const VariableRecordView record = readVariableRecord(text, at);
          next = record.end;
          if (record.index) {
            if (*record.index == 0)
              variant.uses.add(kPluralCountName);
            else if (*record.index <= vars.size())
              variant.uses.add(vars[*record.index - 1].name);
          }
        }
        at = text.find(static_cast<char>(kRecordIntroducer), std::max(next, at + 1));
      }
    }
    return out;
  }

  // Another language's variants against the default language's of the same ID. An "=n"
  // variant, or one of a category of a single whole count, is chosen for its one count: it
  // counts as using PluralCount.
  void compare(const std::vector<Variant>& variants, const NameList& declared, const Block& block,
               size_t index, const Findings& findings) const {
    const TextEntry& entry = block.entries[index];
    const std::string_view id = entry.name();
    if (variants.empty()) return;
    // The usual file lists the IDs in the dictionary's order: entry `index` is ID `index`.
    size_t local = index;
    if (local >= block.ns->idsInOrder.size() || block.ns->idsInOrder[local].name != id) {
      const auto found = block.ns->ids.find(std::string(id));
      if (found == block.ns->ids.end()) return;
      local = found->second - block.first;
      if (local >= block.ns->idsInOrder.size()) return;
    }
    const TransIndex t = block.first + static_cast<TransIndex>(local);
    const std::vector<DefaultVariant> reference =
        defaultVariants(t, block.ns->idsInOrder[local].vars);
    if (reference.empty()) return;
    NameList all;  // every variable the default language's text uses
    for (const DefaultVariant& d : reference)
      for (std::string_view n : d.uses.names()) all.add(n);
    const auto uses = [this](const Variant& v, std::string_view n) {
      return v.uses.contains(n) || (n == kPluralCountName && isExactRule(v.rule, in_.language));
    };
    NameList reported;
    for (const Variant& v : variants) {
      const Findings here = v.findings(findings);
      for (std::string_view n : v.uses.names()) {
        const bool known = n == kPluralCountName || declared.contains(n);
        if (known && !all.contains(n))
          here.add("The text uses " + quotedName(n) +
                       ", which the default language's text does not use: remove it or check the "
                       "name",
                   DiagnosticCode::VariableAdded, v.text.data());
      }
      const auto counterpart =
          std::find_if(reference.begin(), reference.end(),
                       [&](const DefaultVariant& d) { return d.rule == v.rule; });
      if (counterpart == reference.end()) continue;
      for (std::string_view n : counterpart->uses.names()) {
        if (uses(v, n)) continue;
        here.add("The text leaves out " + quotedName(n) +
                     ", which the default language's text uses: add “{{." + std::string(n) + "}}”",
                 DiagnosticCode::VariableDropped, v.text.data());
        reported.add(n);
      }
    }
    for (std::string_view n : all.names()) {
      if (reported.contains(n)) continue;
      const bool used = std::any_of(variants.begin(), variants.end(),
                                    [&](const Variant& v) { return uses(v, n); });
      if (!used)
        findings.add("No variant uses " + quotedName(n) +
                         ", which the default language's text uses: add “{{." + std::string(n) +
                         "}}”",
                     DiagnosticCode::VariableDropped, entry.nameData);
    }
  }

  const LintInput& in_;
  const bool yaml_;
  const bool plainChecks_;  // YAML with its bytes at hand
  const std::string_view source_;
  mutable std::once_flag fractionsFound_;
  mutable lint::FractionCategories fractions_;  // of the language's categories, once found
};

}  // namespace

void lintLanguage(const LintInput& input, MessageList& warnings) {
  Linter(input).run(warnings);
}

}  // namespace zavrin::compiler
