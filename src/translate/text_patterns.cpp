#include "translate/text_patterns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "translate/translation_values.h"

namespace zavrin::translate {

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
size_t nameEnd(std::string_view s, size_t pos, std::string_view stops) {
  while (pos < s.size() && !isSpace(s[pos]) && stops.find(s[pos]) == std::string_view::npos) {
    ++pos;
  }
  return pos;
}

std::string_view view(const re2::StringPiece& piece) {
  return {piece.data(), piece.size()};
}

}  // namespace

VariableUseGroups variableUseGroups(std::string_view match) {
  VariableUseGroups g;
  if (match.find('\n') != std::string_view::npos) {
    re2::StringPiece m[4];
    textPatterns().variableUse.Match(re2::StringPiece(match.data(), match.size()), 0, match.size(),
                                     RE2::ANCHOR_BOTH, m, 4);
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

TextPatterns::TextPatterns()
    : variableName(R"(^[\pL\pN_]+$)"),
      variableUse(R"(\{\{\.\s*([\pL\pN_]+)\s*(?:\|\s*(.*?))?\s*(?:!\s*(.*?))?\s*}})"),
      flagText(R"(^(-?)\s*(0?)\s*(\d{0,8})\s*(?:\.\s*(\d{1,8}))?\s*$)"),
      escape(R"((?i)\\(?:[abfnrtv\\]|x[0-9a-f]{2}|u[0-9a-f]{2,6}))"),
      embedded(R"(\{\{\*\s*([\pL\pN_]+)\s*(?:\.\s*([\pL\pN_]+))?\s*}})") {
  checked(variableName);
  checked(variableUse);
  checked(flagText);
  checked(escape);
  checked(embedded);
}

const TextPatterns& textPatterns() {
  // One set per thread: every match of a shared RE2 takes its DFA cache's lock, and with
  // all cores compiling values that lock's cache line is what they wait for.
  thread_local const TextPatterns patterns;
  return patterns;
}

void initTextProcessing() {
  (void)textPatterns();
}

}  // namespace zavrin::translate
