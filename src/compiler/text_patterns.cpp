#include "compiler/text_patterns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zavrin::compiler {

namespace {

// The patterns are fixed; one that fails to compile is a fault of this program.
const RE2& checked(const RE2& re) {
  if (!re.ok()) {
    std::fprintf(stderr, "internal error: pattern %s: %s\n", re.pattern().c_str(),
                 re.error().c_str());
    std::abort();
  }
  return re;
}

// The characters of \s.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

size_t skipSpaces(std::string_view s, size_t pos, size_t end) {
  while (pos < end && isSpace(s[pos])) ++pos;
  return pos;
}

// A name ([\pL\pN_]+) runs up to the first byte of `stops` or white space; no byte of a
// letter, number or "_" is one of those, and the pattern needs one of them after the name.
// The stops are one to three bytes, compared one by one: a find in `stops` per byte of
// the name would be a library call each.
size_t nameEnd(std::string_view s, size_t pos, std::string_view stops) {
  const char a = stops[0];
  const char b = stops.size() > 1 ? stops[1] : a;
  const char c = stops.size() > 2 ? stops[2] : a;
  while (pos < s.size()) {
    const char x = s[pos];
    if (isSpace(x) || x == a || x == b || x == c) break;
    ++pos;
  }
  return pos;
}

std::string_view view(const re2::StringPiece& piece) {
  return {piece.data(), piece.size()};
}

bool isAsciiNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The first "}}" from `from`, when every byte before it (from `at`) is ASCII and none is a
// line feed; npos otherwise. In such a stretch a name is [A-Za-z0-9_]+, "." is any byte,
// and white space never runs on to a later line.
size_t plainClose(std::string_view text, size_t at, size_t from) {
  const size_t close = text.find("}}", from);
  if (close == std::string_view::npos) return close;
  for (size_t k = at; k < close; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c >= 0x80 || c == '\n') return std::string_view::npos;
  }
  return close;
}

size_t asciiNameEnd(std::string_view s, size_t pos, size_t end) {
  while (pos < end && isAsciiNameChar(s[pos])) ++pos;
  return pos;
}

}  // namespace

QuickMatch quickVariableUse(std::string_view text, size_t at) {
  // "{{." spaces name spaces, then "}}" right away or "|" or "!" and anything up to the
  // first "}}": the lazy flag and specifier groups both stop there.
  const size_t close = plainClose(text, at, at + 3);
  if (close == std::string_view::npos) return {QuickResult::Unsure};
  size_t pos = skipSpaces(text, at + 3, close);
  const size_t end = asciiNameEnd(text, pos, close);
  if (end == pos) return {QuickResult::NoMatch};
  pos = skipSpaces(text, end, close);
  if (pos == close || text[pos] == '|' || text[pos] == '!') return {QuickResult::Match, close + 2};
  return {QuickResult::NoMatch};
}

QuickMatch quickEmbedded(std::string_view text, size_t at) {
  // "{{*" spaces name spaces ["." spaces name] spaces "}}".
  const size_t close = plainClose(text, at, at + 3);
  if (close == std::string_view::npos) return {QuickResult::Unsure};
  size_t pos = skipSpaces(text, at + 3, close);
  size_t end = asciiNameEnd(text, pos, close);
  if (end == pos) return {QuickResult::NoMatch};
  pos = skipSpaces(text, end, close);
  if (pos < close && text[pos] == '.') {
    pos = skipSpaces(text, pos + 1, close);
    end = asciiNameEnd(text, pos, close);
    if (end == pos) return {QuickResult::NoMatch};
    pos = skipSpaces(text, end, close);
  }
  if (pos == close) return {QuickResult::Match, close + 2};
  return {QuickResult::NoMatch};
}

QuickMatch quickEscape(std::string_view text, size_t at) {
  // A backslash, then (any case) one of abfnrtv or a backslash, x and two hex digits, or
  // u and two to six hex digits (as many as there are).
  if (at + 1 >= text.size()) return {QuickResult::NoMatch};
  const char form = text[at + 1];
  switch (form) {
    case 'a':
    case 'A':
    case 'b':
    case 'B':
    case 'f':
    case 'F':
    case 'n':
    case 'N':
    case 'r':
    case 'R':
    case 't':
    case 'T':
    case 'v':
    case 'V':
    case '\\':
      return {QuickResult::Match, at + 2};
    default:
      break;
  }
  size_t digits = 0;
  const size_t most = form == 'x' || form == 'X' ? 2 : form == 'u' || form == 'U' ? 6 : 0;
  while (digits < most && at + 2 + digits < text.size() && isHexDigit(text[at + 2 + digits])) {
    ++digits;
  }
  if (most == 0 || digits < 2) return {QuickResult::NoMatch};
  return {QuickResult::Match, at + 2 + digits};
}

VariableUseGroups variableUseGroups(std::string_view match) {
  VariableUseGroups g;
  if (match.find('\n') != std::string_view::npos) {
    re2::StringPiece m[4];
    textPatterns().variableUse().Match(re2::StringPiece(match.data(), match.size()), 0,
                                       match.size(), RE2::ANCHOR_BOTH, m, 4);
    g.name = view(m[1]);
    g.flags = view(m[2]);
    g.specifier = view(m[3]);
    g.hasSpecifier = m[3].data() != nullptr;
    return g;
  }
  // "{{." spaces name spaces ["|" spaces flags] spaces ["!" spaces specifier] spaces "}}".
  // Without a line feed every byte between the markers can belong to a lazy group, so the
  // flag text ends before the spaces ahead of the first "!" (or of the closing braces),
  // and the specifier before the spaces ahead of the closing braces.
  const size_t close = match.size() - 2;
  size_t trailing = close;
  size_t pos = skipSpaces(match, 3, close);
  size_t end = nameEnd(match, pos, "|!}");
  g.name = match.substr(pos, end - pos);
  pos = skipSpaces(match, end, close);
  while (trailing > pos && isSpace(match[trailing - 1])) --trailing;
  if (pos < close && match[pos] == '|') {
    pos = skipSpaces(match, pos + 1, close);
    trailing = std::max(trailing, pos);  // the spaces after "|" may reach the braces
    size_t bang = match.find('!', pos);
    size_t flagsEnd = bang < trailing ? bang : trailing;
    size_t next = flagsEnd;
    while (flagsEnd > pos && isSpace(match[flagsEnd - 1])) --flagsEnd;
    g.flags = match.substr(pos, flagsEnd - pos);
    pos = next;
  }
  if (pos < close && match[pos] == '!') {
    pos = skipSpaces(match, pos + 1, close);
    g.specifier = match.substr(pos, trailing > pos ? trailing - pos : 0);
    g.hasSpecifier = true;
  }
  return g;
}

bool readFlagText(std::string_view flags, FlagGroups& groups) {
  // ^(-?)\s*(0?)\s*(\d{0,8})\s*(?:\.\s*(\d{1,8}))?\s*$
  constexpr size_t kMostDigits = 8;
  const size_t size = flags.size();
  auto digitsEnd = [&](size_t pos) {
    size_t end = pos;
    while (end < size && end - pos < kMostDigits && flags[end] >= '0' && flags[end] <= '9') ++end;
    return end;
  };
  groups = FlagGroups{};
  size_t pos = 0;
  if (pos < size && flags[pos] == '-') {
    groups.minus = true;
    ++pos;
  }
  pos = skipSpaces(flags, pos, size);
  if (pos < size && flags[pos] == '0') {
    groups.zero = true;
    ++pos;
  }
  pos = skipSpaces(flags, pos, size);
  size_t end = digitsEnd(pos);
  groups.width = flags.substr(pos, end - pos);
  pos = skipSpaces(flags, end, size);
  if (pos < size && flags[pos] == '.') {
    pos = skipSpaces(flags, pos + 1, size);
    end = digitsEnd(pos);
    if (end == pos) return false;
    groups.precision = flags.substr(pos, end - pos);
    pos = skipSpaces(flags, end, size);
  }
  return pos == size;
}

EmbeddedGroups embeddedGroups(std::string_view match) {
  // "{{*" spaces name spaces ["." spaces name] spaces "}}": the names are fixed by the
  // bytes that may not be part of them.
  EmbeddedGroups g;
  const size_t close = match.size() - 2;
  size_t pos = skipSpaces(match, 3, close);
  size_t end = nameEnd(match, pos, ".}");
  g.first = match.substr(pos, end - pos);
  pos = skipSpaces(match, end, close);
  if (pos < close && match[pos] == '.') {
    pos = skipSpaces(match, pos + 1, close);
    end = nameEnd(match, pos, "}");
    g.second = match.substr(pos, end - pos);
    g.hasSecond = true;
  }
  return g;
}

const RE2& TextPatterns::variableName() const {
  static const RE2 re(R"(^[\pL\pN_]+$)");
  return checked(re);
}

const RE2& TextPatterns::variableUse() const {
  static const RE2 re(R"(\{\{\.\s*([\pL\pN_]+)\s*(?:\|\s*(.*?))?\s*(?:!\s*(.*?))?\s*}})");
  return checked(re);
}

const RE2& TextPatterns::flagText() const {
  static const RE2 re(R"(^(-?)\s*(0?)\s*(\d{0,8})\s*(?:\.\s*(\d{1,8}))?\s*$)");
  return checked(re);
}

const RE2& TextPatterns::escape() const {
  static const RE2 re(R"((?i)\\(?:[abfnrtv\\]|x[0-9a-f]{2}|u[0-9a-f]{2,6}))");
  return checked(re);
}

const RE2& TextPatterns::embedded() const {
  static const RE2 re(R"(\{\{\*\s*([\pL\pN_]+)\s*(?:\.\s*([\pL\pN_]+))?\s*}})");
  return checked(re);
}

const TextPatterns& textPatterns() {
  static const TextPatterns patterns;
  return patterns;
}

bool isVariableName(std::string_view name) {
  if (name.empty()) return false;
  bool ascii = true;
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (!ascii) {
    return RE2::FullMatch(re2::StringPiece(name.data(), name.size()),
                          textPatterns().variableName());
  }
  for (char c : name) {
    if (!isAsciiNameChar(c)) return false;
  }
  return true;
}

}  // namespace zavrin::compiler
