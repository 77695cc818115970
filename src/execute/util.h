// Small helpers of the driver: the keys of a map as a list (getMapKeys), one of two values
// chosen by a condition (cond), and the test of a language identifier's letters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zavrin::execute {

// The keys of `map`, in the map's own iteration order.
template <class Map>
std::vector<typename Map::key_type> getMapKeys(const Map& map) {
  std::vector<typename Map::key_type> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

// `whenTrue` if `condition` holds, else `whenFalse`.
template <class T>
T cond(bool condition, T whenTrue, T whenFalse) {
  return condition ? whenTrue : whenFalse;
}

// Whether `identifier`, lower-cased, is two or three letters a-z, optionally followed by
// "-" and two or three more.
inline bool isLanguageIdentifier(std::string_view identifier) {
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

// Whether a directory entry's name is a language file: an identifier, ".", then "yaml" or
// "json", the whole name compared in lower case.
inline bool isLanguageFileName(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return (extension == "yaml" || extension == "json") && isLanguageIdentifier(name.substr(0, dot));
}

}  // namespace zavrin::execute
