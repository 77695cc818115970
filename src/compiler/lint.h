// The additional checks of a translation text file that the lint option asks for: things a
// file may hold that compile, but rarely as the translator meant them. Each finding is a
// warning with a code of its own, placed where it was found.
#pragma once

#include "compiler/messages.h"
#include "model/language.h"

namespace zavrin::text {
class tpMap;
}  // namespace zavrin::text

namespace zavrin::compiler {

// Checks the file's top-level mapping (the language's, matched against `dict`) and appends
// its findings to `warnings`, after the assembly's own. Runs on the calling task once the
// values are compiled.
void lintLanguage(const text::tpMap& top, const model::languageDict& dict, bool isDefaultLanguage,
                  MessageList& warnings);

}  // namespace zavrin::compiler
