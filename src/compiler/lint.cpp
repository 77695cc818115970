#include "compiler/lint.h"

#include "text/text_file.h"

namespace zavrin::compiler {

void lintLanguage(const text::tpMap& /*top*/, const model::languageDict& /*dict*/,
                  bool /*isDefaultLanguage*/, MessageList& /*warnings*/) {
  // No check yet: the checks come one by one, each with its code in text/diagnostic.h.
}

}  // namespace zavrin::compiler
