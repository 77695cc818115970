#include "compiler/translation_values.h"

#include <algorithm>
#include <unordered_set>

#include "compiler/plural_rule.h"
#include "compiler/rule_text.h"
#include "compiler/text_patterns.h"
#include "model/compiled_headers.h"
#include "text/hex_digit.h"
#include "text/quoted_text.h"

namespace zavrin::compiler {

using model::IdVariables;
using model::kLangMaxNarrowRuleText;
using model::kLangMaxRulesPerTranslation;
using model::kLangMaxWideRuleText;
using model::kVarMaxNameBytes;
using model::kVarMaxVariablesPerId;
using model::languageDict;
using model::namespace_;
using model::PluralKind;
using model::pluralRule;
using model::TransIndex;
using model::translationIDNameAndVars;
using model::VariableView;
using text::DiagnosticCode;
using text::quotedName;

namespace {

// A plural variant waiting for its text to be compiled.
struct PendingPluralRule {
  // A view into the member's text, so the caller's members must stay alive until compileValue has
  // compiled the pending rules.
  std::string_view value;
  pluralRule rule;
};

// Per-thread tables reused by every value compiled on that thread.
struct ValueScratch {
  std::vector<DeclaredVariable> declarations;
  std::vector<PendingPluralRule> rules;
  std::vector<CategoryKey> categories;  // the kept rules' category keys, in order
  std::vector<pluralRule> comparisons;  // the kept rules that are no category key
  std::unordered_set<TransIndex> embeddedSeen;
};

// A type name with its first letter written as an escape ("\x53tring"): a text that reads
// as the name but is none, so that a category key with it is a variant.
std::string escapedFirst(std::string_view typeName) {
  std::string out = "\\x";
  text::appendHex(out, static_cast<unsigned char>(typeName.front()), 2);
  out += typeName.substr(1);
  return out;
}

class ValueReader {
 public:
  ValueReader(const ValueSink& out, translationIDNameAndVars& entry, bool isDefaultLanguage,
              ValueScratch& scratch)
      : out_(out), entry_(entry), isDefault_(isDefaultLanguage), s_(scratch) {
    // PluralCount holds slot 0 of every table: written once per thread, kept by resize.
    if (s_.declarations.empty()) {
      s_.declarations.push_back(DeclaredVariable{kPluralCountName, 0, kTypeIntegerWithSymbols});
    }
    s_.declarations.resize(1);
    s_.rules.clear();
    s_.categories.clear();
    s_.comparisons.clear();
    if (isDefault_) entry_.vars.clear();
  }

  void read(const std::vector<ValueMember>& members) {
    for (const auto& [key, text] : members) {
      switch (memberKindOf(key, text)) {
        case MemberKind::Rule:
          ruleKey(key, text);
          break;
        case MemberKind::Declaration:
          declaration(key, text);
          break;
        case MemberKind::Note:
          break;
      }
    }
    if (!isDefault_ && declarationCount_ != entry_.vars.size()) {
      warning("Number of variables (" + std::to_string(declarationCount_) +
                  ") does not match the default language (" + std::to_string(entry_.vars.size()) +
                  ")",
              DiagnosticCode::VariableCount, nullptr);
    }
  }

 private:
  void error(std::string text, DiagnosticCode code, const char* where) {
    out_.errors.push_back(Message{std::move(text), code, where, {}, {}});
  }
  void warning(std::string text, DiagnosticCode code, const char* where) {
    out_.warnings.push_back(Message{std::move(text), code, where, {}, {}});
  }

  void ruleKey(std::string_view key, std::string_view text) {
    auto parsed = createPluralRule(key);
    if (!parsed.ok()) {
      error(quotedName(key) + ": " + *parsed.error, DiagnosticCode::PluralKey, key.data());
      return;
    }
    if (s_.rules.size() >= kLangMaxRulesPerTranslation) {
      if (!tooManyRules_)
        error("Cannot have more than 255 plural rules", DiagnosticCode::TooManyVariants,
              key.data());
      tooManyRules_ = true;
      return;
    }
    s_.rules.push_back(PendingPluralRule{text, parsed.value});
    const auto kind = categoryKindOf(parsed.value);
    if (!kind) {
      s_.comparisons.push_back(parsed.value);
      return;
    }
    s_.categories.push_back(CategoryKey{parsed.value, key.data()});
    // One translation is chosen by one kind of category: the first category key says which.
    if (firstCategory_.empty()) {
      firstCategory_ = key;
      firstKind_ = *kind;
    } else if (*kind != firstKind_ && !mixReported_) {
      error("Cardinal and ordinal categories cannot be mixed in one translation: " +
                quotedName(firstCategory_) + " and " + quotedName(key),
            DiagnosticCode::CategoryMix, key.data());
      mixReported_ = true;
    }
  }

  // `key` is empty or does not start with a rule or ignore character.
  void declaration(std::string_view name, std::string_view typeName) {
    const auto& decls = s_.declarations;
    const DeclarationCheck check =
        checkDeclaration(++declarationCount_, name, typeName, [&](std::string_view n) {
          return std::any_of(decls.begin(), decls.end(),
                             [&](const DeclaredVariable& d) { return d.name == n; });
        });
    switch (check.fault) {
      case DeclarationFault::None:
        break;
      case DeclarationFault::TooMany:
        if (!tooManyVariables_)
          error("Cannot have more than 255 variables", DiagnosticCode::TooManyVariables,
                name.data());
        tooManyVariables_ = true;
        return;
      case DeclarationFault::InvalidName:
        error(quotedName(name) + " is not a valid variable name", DiagnosticCode::VariableName,
              name.data());
        return;
      case DeclarationFault::NameTooLong:
        error(quotedName(name) + " variable name cannot be longer than 255 bytes",
              DiagnosticCode::VariableNameTooLong, name.data());
        return;
      case DeclarationFault::Duplicate:
        error(quotedName(name) + " was declared more than once",
              DiagnosticCode::VariableDuplicate, name.data());
        return;
      case DeclarationFault::InvalidType:
        error(quotedName(name) + " has an invalid variable type " + quotedName(typeName),
              DiagnosticCode::InvalidType, typeName.data());
        return;
    }
    const model::variableType type = check.type;
    if (categoryRuleOf(name))
      warning(quotedName(name) + " is a plural category; it declares a variable of type " +
                  quotedName(kVariableTypeNames[type]) +
                  " here: give the variable another name to keep it, or a text to make it a "
                  "variant (the text " +
                  quotedName(typeName) + " itself is written " +
                  quotedName(escapedFirst(typeName)) + ")",
              DiagnosticCode::CategoryDeclaration, name.data());
    auto index = static_cast<uint8_t>(decls.size());  // PluralCount holds slot 0
    s_.declarations.push_back(DeclaredVariable{name, index, type});
    if (isDefault_) {
      entry_.vars.push_back(name, type);
      return;
    }
    if (entry_.vars.size() < index) {
      warning("Variable #" + std::to_string(index) + " does not exist in the default language",
              DiagnosticCode::VariableExtra, name.data());
      return;
    }
    // Each declaration taken before this one was compared with the default language's
    // variables in turn: this one is compared with the next.
    const VariableView expected = *expected_++;
    if (expected.name != name || expected.varType != type) {
      warning("Variable #" + std::to_string(index) + " does not match the default language",
              DiagnosticCode::VariableMismatch, name.data());
    }
  }

  const ValueSink& out_;
  translationIDNameAndVars& entry_;
  bool isDefault_;
  ValueScratch& s_;
  // The default language's variable that the next declaration taken must match (of no
  // use in the default language, which declares them).
  IdVariables::const_iterator expected_ = entry_.vars.begin();
  size_t declarationCount_ = 0;  // every declaration seen, accepted or not
  bool tooManyRules_ = false;
  bool tooManyVariables_ = false;
  std::string_view firstCategory_;  // the first kept category key
  PluralKind firstKind_ = PluralKind::Cardinal;
  bool mixReported_ = false;
};

}  // namespace

bool isPluralRuleKey(std::string_view key) {
  if (key.empty()) return false;
  switch (key[0]) {
    case '^':
    case '=':
    case '<':
    case '>':
    case '~':
      return true;
    default:
      return false;
  }
}

MemberKind memberKindOf(std::string_view key, std::string_view text) {
  if (isPluralRuleKey(key)) return MemberKind::Rule;
  if (!key.empty() && key[0] == '\\') return MemberKind::Note;
  if (const auto category = categoryRuleOf(key)) {
    const bool typeName = category->op == kOpCardinal && variableTypeFromName(text).has_value();
    return typeName ? MemberKind::Declaration : MemberKind::Rule;
  }
  return MemberKind::Declaration;
}

DeclarationFault declarationNameFault(std::string_view name) {
  if (!isVariableName(name)) return DeclarationFault::InvalidName;
  if (name.size() > kVarMaxNameBytes) return DeclarationFault::NameTooLong;
  return DeclarationFault::None;
}

DeclarationCheck declarationType(std::string_view typeName) {
  const auto type = variableTypeFromName(typeName);
  if (!type || *type == kTypeStaticTranslation) return {DeclarationFault::InvalidType};
  return {DeclarationFault::None, *type};
}

void compileValue(const std::vector<ValueMember>& members, std::string_view namespaceName,
                  const namespace_* ownNamespace, const languageDict& dict,
                  translationIDNameAndVars& entry, const CompileOptions& options,
                  bool isDefaultLanguage, const PluralLanguage* language, const ValueSink& sink) {
  thread_local ValueScratch scratch;
  // Every member is read before any text is compiled: a variable may be declared after the
  // variants that use it.
  ValueReader reader(sink, entry, isDefaultLanguage, scratch);
  reader.read(members);
  if (language != nullptr && !scratch.categories.empty()) {
    UnjudgedCategories dropped;
    checkCategoryKeys(scratch.categories, scratch.comparisons, *language, sink.warnings,
                      sink.unjudged != nullptr ? *sink.unjudged : dropped);
  }

  // A compiled text must fit the length of its rule record: 16 bits, or 32 with big strings.
  RuleTextContext context{scratch.declarations,
                          namespaceName,
                          dict,
                          ownNamespace,
                          options.allowBigStrings ? kLangMaxWideRuleText : kLangMaxNarrowRuleText,
                          scratch.embeddedSeen};
  const size_t embeddedBegin = sink.embeddedTIDs.size();
  int ruleNumber = 0;
  for (const PendingPluralRule& pending : scratch.rules) {
    const size_t textBegin = sink.texts.size();
    compileRuleText(pending.value, ++ruleNumber, context, sink.texts, sink.errors,
                    sink.embeddedTIDs, embeddedBegin);
    sink.textSizes.push_back(static_cast<uint32_t>(sink.texts.size() - textBegin));
    sink.rules.push_back(pending.rule);
  }
  // A set that grew is dropped rather than cleared, which would walk all its buckets.
  if (!scratch.embeddedSeen.empty()) scratch.embeddedSeen = {};
}

CompiledValue addTranslationIDFromTextFile(const std::vector<ValueMember>& members,
                                           std::string_view namespaceName, const languageDict& dict,
                                           translationIDNameAndVars& entry,
                                           const CompileOptions& options, bool isDefaultLanguage,
                                           const PluralLanguage* language) {
  CompiledValue out;
  std::string texts;
  std::vector<uint32_t> sizes;
  MessageList errors;
  MessageList warnings;
  compileValue(members, namespaceName, nullptr, dict, entry, options, isDefaultLanguage, language,
               ValueSink{texts, sizes, out.rules, out.embeddedTIDs, errors, warnings});
  out.errors = textsOf(std::move(errors));
  out.warnings = textsOf(std::move(warnings));
  out.texts.reserve(sizes.size());
  size_t pos = 0;
  for (uint32_t size : sizes) {
    out.texts.emplace_back(texts, pos, size);
    pos += size;
  }
  return out;
}

}  // namespace zavrin::compiler
