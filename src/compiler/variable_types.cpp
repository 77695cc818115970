// Part of compiler/translation_values.h: the variable types' names (kVariableTypeNames) and
// variableTypeFromName, which reads one written in any letter case.
#include <cstddef>

#include "compiler/translation_values.h"

namespace zavrin::compiler {

using model::variableType;

const std::array<std::string_view, 16> kVariableTypeNames{"Anything",
                                                          "String",
                                                          "Integer",
                                                          "Binary",
                                                          "Octal",
                                                          "HexLower",
                                                          "HexUpper",
                                                          "Scientific",
                                                          "Floating",
                                                          "Bool",
                                                          "DateTime",
                                                          "Currency",
                                                          "IntegerWithSymbols",
                                                          "FloatWithSymbols",
                                                          "StaticTranslation",
                                                          "VariableTranslation"};

namespace {

// Longer names cannot be a type name in any case (the longest is 19 letters, and no
// letter takes more than two bytes before upper-casing).
constexpr size_t kMaxTypeNameBytes = 64;

// Upper-cases `name` into `out` the way Unicode upper-casing maps onto the letters of the
// type names: ASCII letters, plus the dotless i (U+0131) and the long s (U+017F), whose
// upper-case forms are I and S. Every other byte is kept and so never matches a name.
size_t upperTypeName(std::string_view name, char* out) {
  size_t n = 0;
  for (size_t k = 0; k < name.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(name[k]);
    if (c >= 'a' && c <= 'z') {
      out[n++] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC4 && k + 1 < name.size() &&
               static_cast<unsigned char>(name[k + 1]) == 0xB1) {
      out[n++] = 'I';
      ++k;
    } else if (c == 0xC5 && k + 1 < name.size() &&
               static_cast<unsigned char>(name[k + 1]) == 0xBF) {
      out[n++] = 'S';
      ++k;
    } else {
      out[n++] = static_cast<char>(c);
    }
  }
  return n;
}

bool equalsUpper(std::string_view upper, std::string_view typeName) {
  if (upper.size() != typeName.size()) return false;
  for (size_t k = 0; k < upper.size(); ++k) {
    char c = typeName[k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper[k] != c) return false;
  }
  return true;
}

}  // namespace

std::optional<variableType> variableTypeFromName(std::string_view name) {
  if (name.empty() || name.size() > kMaxTypeNameBytes) return std::nullopt;
  char buffer[kMaxTypeNameBytes];
  std::string_view upper(buffer, upperTypeName(name, buffer));
  for (size_t v = 0; v < kVariableTypeNames.size(); ++v) {
    if (equalsUpper(upper, kVariableTypeNames[v])) return static_cast<variableType>(v);
  }
  return std::nullopt;
}

}  // namespace zavrin::compiler
