// Lookups in the committed table of registered language subtags (language_subtags_data.inc,
// written by scripts/gen-language-subtags.mjs). Every query takes a subtag already in its
// canonical case (language, extlang and variant lower, script Title, region upper).
#pragma once

#include <optional>
#include <string_view>

namespace zavrin::model::subtags {

bool isLanguage(std::string_view subtag);
bool isScript(std::string_view subtag);
bool isRegion(std::string_view subtag);
bool isVariant(std::string_view subtag);
// The prefix language of a registered extended language subtag.
std::optional<std::string_view> extlangPrefix(std::string_view subtag);

// Preferred replacement of a deprecated subtag (for languages also the two-letter code of an
// ISO 639-2 three-letter code), or nothing when the subtag stands as it is.
std::optional<std::string_view> languageReplacement(std::string_view subtag);
std::optional<std::string_view> scriptReplacement(std::string_view subtag);
std::optional<std::string_view> regionReplacement(std::string_view subtag);
std::optional<std::string_view> variantReplacement(std::string_view subtag);

// Canonical text of a grandfathered or deprecated redundant tag, given the whole tag in
// lower case; nothing for any other tag.
std::optional<std::string_view> wholeTagReplacement(std::string_view lowerTag);

// Date of the registry the table was built from.
std::string_view registryDate();

}  // namespace zavrin::model::subtags
