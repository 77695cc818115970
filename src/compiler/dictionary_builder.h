// The dictionary built from the default language's text file: every namespace and
// translation ID name checked, the IDs numbered in document order, the sizes checked
// against the dictionary file's limits and the hash computed (dictionaryHash).
#pragma once

#include <string>
#include <vector>

#include "compiler/messages.h"
#include "model/language.h"

namespace zavrin::text {
class tpMap;
}  // namespace zavrin::text

namespace zavrin::compiler {

// Fills the empty `dict` from the default language's top-level mapping. Returns the error
// messages in the order found; the dictionary is usable only when there are none. The
// overload that assembles a whole Language is in language_assembly.h, which calls this one
// for the default language.
std::vector<std::string> fromTextFile(model::languageDict& dict, const text::tpMap& top);
// The same, with each error's code and place.
MessageList buildDictionary(model::languageDict& dict, const text::tpMap& top);

}  // namespace zavrin::compiler
