// Room compiler (zavrin::compiler, on model and text): from a parsed text file to a
// Language: the dictionary builder, values and plural rules, the compiled text codec,
// embedded chains and fallbacks. Start here (fromTextFile) with a CompileOptions record.
//
// A Language assembled from a parsed translation text file: settings, the matching of its
// namespaces and IDs against the dictionary, the compiled values packed into the arrays.
// For the default language the dictionary is built from the same file first.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/compile_options.h"
#include "compiler/messages.h"
#include "model/language.h"

namespace zavrin::text {
class tpItem;
class TextDocument;
}  // namespace zavrin::text

namespace zavrin::compiler {

// Assembles `lang` from the item named "TOP" of a parsed text file. Without a dictionary
// the file is the default language's and the dictionary is built from it. Returns the
// errors and the warnings; `lang` is usable only when there are no errors. The overload
// that builds only the dictionary is in dictionary_builder.h.
std::pair<std::vector<std::string>, std::vector<std::string>> fromTextFile(
    model::Language& lang, const text::tpItem& top, std::shared_ptr<model::languageDict> dictionary,
    const CompileOptions& options);

// The same, with each message's code, namespace, ID and place in the tree. `document` is
// the one `top` belongs to, when the caller has it: the lint checks that read how the file
// was written need its bytes.
struct Assembly {
  MessageList errors;
  MessageList warnings;
};
Assembly assembleLanguage(model::Language& lang, const text::tpItem& top,
                          std::shared_ptr<model::languageDict> dictionary,
                          const CompileOptions& options,
                          const text::TextDocument* document = nullptr);

}  // namespace zavrin::compiler
