// Compiles one translation value (plural keys, variable declarations and texts) into the
// compiled text encoding of compiled_text.h: literal UTF-8 bytes, 0xFF variable records
// (index, flag byte, width, precision, DateTime specifier) and 7-byte embedded records.
// Nothing needs setting up first: the patterns are compiled on their first use, safely from
// any thread (text_patterns.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/category_checks.h"
#include "compiler/compile_options.h"
#include "compiler/compiled_text.h"
#include "compiler/messages.h"
#include "model/compiled_headers.h"
#include "model/language.h"

namespace zavrin::compiler {

// The variable every value has at index 0: the count a plural text is chosen by.
inline constexpr std::string_view kPluralCountName = "PluralCount";

// The type of PluralCount, the variable every value has at index 0.
inline constexpr model::variableType kTypeIntegerWithSymbols = 12;

// Names of the 16 variable types, by value.
extern const std::array<std::string_view, 16> kVariableTypeNames;

// The type for a type name written in any letter case, if it is one.
std::optional<model::variableType> variableTypeFromName(std::string_view name);

// A value's member key that writes a comparison rule: it starts with ^ = < > or ~ (whether
// the rule is valid is createPluralRule's to say).
bool isPluralRuleKey(std::string_view key);

// What the value compiler makes of a member of a value's mapping.
enum class MemberKind : uint8_t {
  Rule,         // a comparison key or a category key: a variant
  Note,         // a key starting with a backslash: ignored
  Declaration,  // every other key, the empty one too: declares a variable
};
// A cardinal category key ("one") whose text, upper-cased, is a variable type name ("one:
// String", "other: StaticTranslation") declares a variable, as such a member did before
// category keys were read; an ordinal one is no variable name and always a variant.
MemberKind memberKindOf(std::string_view key, std::string_view text);

// What the value compiler makes of a member that declares a variable: every key that is
// no plural rule and does not start with a backslash, the empty one too.
enum class DeclarationFault : uint8_t {
  None,         // taken, of `type`
  TooMany,      // past the first kVarMaxVariablesPerId declarations of the value
  InvalidName,  // not [\pL\pN_]+
  NameTooLong,  // longer than kVarMaxNameBytes
  Duplicate,    // PluralCount, or a name an earlier declaration of the value took
  InvalidType,  // no type name, or the type of embedded translations
};
struct DeclarationCheck {
  DeclarationFault fault = DeclarationFault::None;
  model::variableType type = 0;
};

// The name's own faults (InvalidName, NameTooLong) or None.
DeclarationFault declarationNameFault(std::string_view name);
// The type `typeName` gives a declaration, or InvalidType.
DeclarationCheck declarationType(std::string_view typeName);

// Judges the value's `number`-th declaration (counted from 1, the refused ones too),
// `name: typeName`, in the order the value compiler reports its faults; `takenBefore(name)`
// says whether an earlier declaration of the value was taken under that name.
template <class TakenBefore>
DeclarationCheck checkDeclaration(size_t number, std::string_view name, std::string_view typeName,
                                  const TakenBefore& takenBefore) {
  if (number > model::kVarMaxVariablesPerId) return {DeclarationFault::TooMany};
  if (const DeclarationFault fault = declarationNameFault(name); fault != DeclarationFault::None)
    return {fault};
  if (name == kPluralCountName || takenBefore(name)) return {DeclarationFault::Duplicate};
  return declarationType(typeName);
}

// Messages carry "Rule #n " (and "Var #n “name”: ") prefixes where they concern a text,
// but never the namespace and ID, which the caller adds.
struct CompiledValue {
  std::vector<std::string> errors;    // without namespace/ID prefix
  std::vector<std::string> warnings;  // without namespace/ID prefix
  std::vector<std::string> texts;     // one compiled text per accepted rule
  std::vector<model::pluralRule> rules;
  std::vector<model::TransIndex> embeddedTIDs;  // distinct, in order of first appearance
};

using ValueMember = std::pair<std::string_view, std::string_view>;  // (key, text)

// Where compileValue puts one value: at the end of buffers that many values share (the
// values of a block of IDs, language_assembly.cpp), so that a value allocates nothing of
// its own once the buffers have grown.
struct ValueSink {
  std::string& texts;                     // the compiled texts, one after the other
  std::vector<uint32_t>& textSizes;       // per rule: the size of its text in `texts`
  std::vector<model::pluralRule>& rules;  // one per accepted rule
  // The value's embedded TransIndex values, distinct, in order of first appearance: from
  // the size the vector had at the call (earlier values' are left alone).
  std::vector<model::TransIndex>& embeddedTIDs;
  // Without namespace/ID prefix; placed at the member or text they concern, or nowhere
  // when they concern the value as a whole.
  MessageList& errors;
  MessageList& warnings;
  // The category keys that no rules of the language judge, gathered for the language's
  // one warning (category_checks.h); null: left out.
  UnjudgedCategories* unjudged = nullptr;
};

// Compiles one translation ID's value. For the default language entry.vars becomes the
// declared variables (it is cleared first, so a second compile does not add them twice);
// for other languages the declarations are checked against it and it is only read.
// The members' views are the parsed tree's texts, which the messages point at.
// Members are read in order, as memberKindOf tells: plural rules (at most 255 kept, their
// category keys checked against `language`'s CLDR rules when it is given), ignored notes,
// and declarations of variables whose type is the member's text. Then each kept rule's text is
// compiled in three passes: variable uses, escapes and embedded references; the later two
// change literal text only, never the bytes of a record. Escapes inside a DateTime
// specifier are stored as written. A raw 0xFF byte in a text is an error and is dropped.
// Safe to call from many threads at once; the dictionary's namespaces and IDs are only read.
// `ownNamespace` is the dictionary's namespace named `namespaceName` when the caller has it
// (embedded references into it then need no lookup), or null.
void compileValue(const std::vector<ValueMember>& members, std::string_view namespaceName,
                  const model::namespace_* ownNamespace, const model::languageDict& dict,
                  model::translationIDNameAndVars& entry, const CompileOptions& options,
                  bool isDefaultLanguage, const PluralLanguage* language, const ValueSink& sink);

// compileValue into a record of the value's own; without a language no category key is
// checked against CLDR's rules.
CompiledValue addTranslationIDFromTextFile(const std::vector<ValueMember>& members,
                                           std::string_view namespaceName,
                                           const model::languageDict& dict,
                                           model::translationIDNameAndVars& entry,
                                           const CompileOptions& options, bool isDefaultLanguage,
                                           const PluralLanguage* language = nullptr);

}  // namespace zavrin::compiler
