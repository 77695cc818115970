#include "execute/language_file_names.h"

namespace zavrin::execute {

namespace {

// The Kelvin sign lower-cases to an ASCII "k"; every other non-ASCII letter stays non-ASCII
// and so can never pass the identifier check.
constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";

std::string lowerCased(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, kKelvinSign.size()) == kKelvinSign) {
      out += 'k';
      i += kKelvinSign.size();
      continue;
    }
    char c = text[i++];
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// The identifier of `name` when it is identifier, ".", then "yaml" or "json"; the
// extension compared in lower case when `anyCaseExtension`, else as it is.
std::optional<std::string> languageIdentifierOf(std::string_view name, bool anyCaseExtension) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  if (anyCaseExtension) {
    for (char& c : extension) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  if (extension != "yaml" && extension != "json") return std::nullopt;
  std::string_view identifier = name.substr(0, dot);
  if (!isLanguageIdentifier(identifier)) return std::nullopt;
  return std::string(identifier);
}

}  // namespace

bool isLanguageIdentifier(std::string_view identifier) {
  auto letters = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
      char c = identifier[k];
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
  };
  size_t dash = identifier.find('-');
  size_t first = dash == std::string_view::npos ? identifier.size() : dash;
  if (first < 2 || first > 3 || !letters(0, first)) return false;
  if (dash == std::string_view::npos) return true;
  size_t second = identifier.size() - dash - 1;
  return second >= 2 && second <= 3 && letters(dash + 1, identifier.size());
}

bool isDefaultLanguageIdentifier(std::string_view setting) {
  return isLanguageIdentifier(lowerCased(setting));
}

std::optional<std::string> listedLanguageIdentifier(std::string_view name) {
  return languageIdentifierOf(name, true);
}

std::vector<std::string> textFileNamesOf(std::string_view identifier) {
  if (!isLanguageIdentifier(identifier)) return {};
  std::vector<std::string> names;
  for (const char* extension : {".yaml", ".json"}) {
    names.push_back(std::string(identifier) + extension);
  }
  return names;
}

std::optional<std::string> watchedLanguageIdentifier(std::string_view name) {
  return languageIdentifierOf(name, false);
}

}  // namespace zavrin::execute
