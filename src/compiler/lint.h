// The additional checks of a translation text file that the lint option asks for: things a
// file may hold that compile, but rarely as the translator meant them (a YAML word read as
// a boolean, a text cut by a comment, a variable use written slightly wrong, a misspelt
// setting, variables a text leaves out, a variant that is never chosen, a key written
// twice). Each finding is a warning with a code of its own, placed where it was found.
#pragma once

#include "compiler/category_checks.h"
#include "compiler/messages.h"
#include "model/language.h"

namespace zavrin::text {
class tpMap;
class TextDocument;
}  // namespace zavrin::text

namespace zavrin::compiler {

struct LintInput {
  const text::tpMap& top;  // the file's top-level mapping
  const model::languageDict& dict;
  bool isDefaultLanguage = false;
  // The document `top` belongs to: the checks of how YAML reads plain (unquoted) scalars
  // look at the file's bytes through it. Null: those checks are left out.
  const text::TextDocument* document = nullptr;
  // For another language: the default language, whose compiled texts say which variables
  // each translation uses. Null: the variables of a translation are not compared.
  const model::Language* defaultLanguage = nullptr;
  // The language's CLDR rules, which tell the counts its category keys hold for. Null: a
  // category may hold for any count.
  const PluralLanguage* language = nullptr;
};

// Appends the findings to `warnings`, in the order of the file. Meant for the calling task
// once the values are compiled (the dictionary then holds every ID's variables); it spreads
// its own work over oneTBB tasks.
void lintLanguage(const LintInput& input, MessageList& warnings);

}  // namespace zavrin::compiler
