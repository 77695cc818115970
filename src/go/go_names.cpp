// Part of go/go_source.h: checkGoPackageName and checkGoConstantNames.
// Checks that namespace and translation ID names can be the package names and constant
// names of the generated Go files, so that a file is never written that Go refuses.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "go/go_source.h"
#include "text/quoted_text.h"

namespace zavrin::go {

using model::namespace_;
using model::translationIDNameAndVars;
using text::quotedName;

namespace {

constexpr std::array<std::string_view, 25> kGoKeywords = {
    "break",  "case",        "chan", "const",   "continue", "default", "defer",
    "else",   "fallthrough", "for",  "func",    "go",       "goto",    "if",
    "import", "interface",   "map",  "package", "range",    "return",  "select",
    "struct", "switch",      "type", "var"};

// Names in these messages show their bytes as the generated files' comments would: control
// bytes as "\n" or "\x01", bytes outside UTF-8 as "\xff".
std::string commentSafe(std::string_view name) {
  std::string out;
  appendCommentSafe(out, name, CommentKind::Line);
  return out;
}

bool isAsciiIdentifier(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// One character that may follow the first letter of a Go identifier.
const RE2& identifierTailChar() {
  static const RE2 pattern("^[\\p{L}\\p{Nd}_]$");
  return pattern;
}

// Length of the UTF-8 character at s[i] (1 for a byte that starts none).
size_t charLength(std::string_view s, size_t i) {
  uint8_t b = static_cast<uint8_t>(s[i]);
  size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 1;
  if (s.size() - i < len) return 1;
  for (size_t k = 1; k < len; ++k) {
    if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return len;
}

}  // namespace

std::vector<std::string> checkGoPackageName(std::string_view name) {
  const std::string prefix =
      "Namespace " + quotedName(name, commentSafe) + " cannot be a Go package name: ";
  if (!isAsciiIdentifier(name)) {
    return {prefix + "it is not a Go identifier of ASCII letters, digits and underscores"};
  }
  if (name == "_") return {prefix + "it is the blank identifier"};
  if (std::find(kGoKeywords.begin(), kGoKeywords.end(), name) != kGoKeywords.end()) {
    return {prefix + "it is a Go keyword"};
  }
  if (name == "main") return {prefix + "package main is reserved for Go programs"};
  return {};
}

std::vector<std::string> checkGoConstantNames(const namespace_& ns) {
  std::vector<std::string> errors;
  std::unordered_set<std::string_view> seen;
  for (const translationIDNameAndVars& entry : ns.idsInOrder) {
    std::string_view id = entry.name;
    const std::string prefix = ns.name + "." + std::string(id) + ": ";
    if (id.empty() || id[0] < 'A' || id[0] > 'Z') {
      errors.push_back(
          prefix + "Cannot be a Go constant name: must start with an upper case character (A-Z)");
      continue;
    }
    for (size_t i = 1; i < id.size();) {
      size_t len = charLength(id, i);
      std::string_view ch = id.substr(i, len);
      const unsigned char c = static_cast<unsigned char>(ch[0]);
      const bool ok =
          c < 0x80 ? std::isalnum(c) || c == '_' : RE2::FullMatch(ch, identifierTailChar());
      if (!ok) {
        errors.push_back(prefix + "Cannot be a Go constant name: " + quotedName(ch, commentSafe) +
                         " is not a letter, a decimal digit or an underscore");
        break;
      }
      i += len;
    }
    if (!seen.insert(id).second) errors.push_back(prefix + "Used more than once");
  }
  return errors;
}

}  // namespace zavrin::go
