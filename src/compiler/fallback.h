// Linking a language to its fallback language, after every check that keeps the fallback
// chains sound: each ends at the default language, which is its own fallback.
#pragma once

#include "text/error.h"
#include "model/language.h"

namespace zavrin::translate {

// Links `lang` to `fallbackLanguage`, which must already be linked, share the dictionary
// and be the language that the FallbackLanguage setting names (the default language
// without one). A language is linked once.
Error SetFallback(Language& lang, const Language* fallbackLanguage);

}  // namespace zavrin::translate
