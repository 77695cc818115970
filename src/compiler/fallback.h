// Linking a language to its fallback language, after every check that keeps the fallback
// chains sound: each ends at the default language, which is its own fallback.
#pragma once

#include "model/language.h"
#include "text/error.h"

namespace zavrin::compiler {

// Links `lang` to `fallbackLanguage`, which must already be linked, share the dictionary
// and be the language that the FallbackLanguage setting names (the default language
// without one). A language is linked once.
text::Error SetFallback(model::Language& lang, const model::Language* fallbackLanguage);

}  // namespace zavrin::compiler
