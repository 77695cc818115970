// Go dictionary files of the default language: one TranslationIDs.go per namespace with a
// constant per translation ID (its TransIndex), and NamespaceHashes.json, which lets a
// namespace whose file would come out the same be skipped. Entry: Language::SaveGoDictionaries.
#pragma once

#include <string>
#include <string_view>

#include "translate/language.h"

namespace zavrin::translate {

// Import path of the runtime package (named translate, declaring TransIndex) that the
// generated files refer to.
inline constexpr std::string_view kTranslatePackageImportPath = "zavrin.dev/translate";

// The source-like rendering of one compiled text, naming variables by `entry`'s vars and
// embedded translations relative to namespace `nsName`.
std::string getTranslationWithVarsAsString(const translationIDNameAndVars& entry,
                                           std::string_view compiledText,
                                           const languageDict& dict, std::string_view nsName);

}  // namespace zavrin::translate
