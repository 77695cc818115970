// Linking a language to its fallback. Every check keeps the fallback structure sound: a
// language is linked once, only to an already linked language of the same dictionary and
// only to the one its FallbackLanguage setting names (the default language without it).
#include "compiler/fallback.h"

#include "text/quoted_text.h"

namespace zavrin::compiler {

using model::Language;
using text::Error;
using text::quotedName;

namespace {

const std::string& hashOf(const Language& language) {
  static const std::string kNoHash;
  return language.dict ? language.dict->hash : kNoHash;
}

}  // namespace

Error SetFallback(Language& lang, const Language* fallbackLanguage) {
  if (lang.fallback != nullptr) return std::string("Fallback language already set");
  if (fallbackLanguage == nullptr) return std::string("Fallback language cannot be nil");
  if (fallbackLanguage == &lang)
    return std::string("Fallback language and parent language cannot be the same");
  if (fallbackLanguage->fallback == nullptr)
    return "Fallback language " + quotedName(fallbackLanguage->languageIdentifier) +
           " must already have its fallback language set";
  if (lang.dict.get() != fallbackLanguage->dict.get() && hashOf(lang) != hashOf(*fallbackLanguage))
    return std::string("Dictionaries of the two languages do not match");
  if (lang.fallbackName != fallbackLanguage->languageIdentifier) {
    if (!lang.fallbackName.empty())
      return "Fallback language identifier " + quotedName(fallbackLanguage->languageIdentifier) +
             " and parent language " + quotedName(lang.languageIdentifier) + " fallback language " +
             quotedName(lang.fallbackName) + " must match";
    if (fallbackLanguage->fallback != fallbackLanguage)
      return std::string("Fallback language is not the default language");
  }
  lang.fallback = fallbackLanguage;
  return std::nullopt;
}

}  // namespace zavrin::compiler
