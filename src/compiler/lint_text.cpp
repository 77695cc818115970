// What a variant's text holds: its variable uses, found as the value compiler finds them,
// and the pieces that a translator meant as a use or an embedded translation but that the
// compiler keeps as literal text ("{{.Name}!", "{{ .Name }}", "{{.Cou-nt}}", "{{Name}}").
#include <algorithm>
#include <string>

#include "compiler/lint_checks.h"
#include "compiler/rule_text.h"
#include "compiler/text_patterns.h"
#include "text/quoted_text.h"

namespace zavrin::compiler::lint {

using text::DiagnosticCode;
using text::quotedName;

namespace {

// A piece quoted in a message reaches at most this far from its "{": a real use is short,
// and a lone "{{" must not quote the rest of a long text.
constexpr size_t kMaxPieceBytes = 64;

// At most this many pieces of one text are reported: a real text holds a few uses, and a
// text made of thousands of near misses must not give a message for each.
constexpr size_t kMaxFindingsPerText = 8;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

size_t skipSpaces(std::string_view s, size_t p) {
  while (p < s.size() && isSpace(s[p])) ++p;
  return p;
}

// Bytes that may belong to a name: ASCII letters, digits and "_", and every byte of a
// non-ASCII character (whether that character is a letter is isVariableName's to say).
bool mayBeName(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         u >= 0x80;
}

// Where a match of the use (`marker` '.') or embedded ('*') pattern anchored at `at` ends,
// or npos: decided by hand where that is certain, by RE2 otherwise.
size_t matchEnd(std::string_view text, size_t at, char marker) {
  const QuickMatch quick = marker == '.' ? quickVariableUse(text, at) : quickEmbedded(text, at);
  if (quick.result == QuickResult::Match) return quick.end;
  if (quick.result == QuickResult::NoMatch) return std::string_view::npos;
  const RE2& re = marker == '.' ? textPatterns().variableUse() : textPatterns().embedded();
  re2::StringPiece match;
  if (re.Match(re2::StringPiece(text.data(), text.size()), at, text.size(), RE2::ANCHOR_START,
               &match, 1))
    return at + match.size();
  return std::string_view::npos;
}

// The end of the piece to quote for a candidate starting at `begin`: just after the first
// "}}" or "}" on its line within reach, else `fallback`.
size_t pieceEnd(std::string_view text, size_t begin, size_t from, size_t fallback) {
  const size_t limit = std::min(text.size(), begin + kMaxPieceBytes);
  for (size_t p = from; p < limit; ++p) {
    const char c = text[p];
    if (c == '\n' || c == '\r' || c == '{') break;
    if (c == '}') return p + 1 < text.size() && text[p + 1] == '}' ? p + 2 : p + 1;
  }
  return std::max(fallback, from);
}

// The messages, per marker: each fixed piece is one literal, as the guide's table has it.
struct Wording {
  const char* spaced;        // the piece without the spaces does not match either
  const char* spacedWrite;   // then the piece as it matches without them
  const char* unclosed;      // then the fix, "{{.Name}}"
  const char* unclosedBare;  // a piece with flags or a specifier, whose fix is not known
  const char* noName;
  const char* notAName;     // then the word and kNotAName
  const char* singleBrace;  // then the name and "}}”"
};
constexpr Wording kUseWording{
    " is not a variable use, as no space may follow “{{”",
    " is not a variable use, as no space may follow “{{”: write ",
    " is not a variable use, as it is not closed with “}}”: write “{{.",
    " is not a variable use, as it is not closed with “}}”",
    " is not a variable use, as no name follows “{{.”: add the name",
    " is not a variable use, as ",
    " is not a variable use: write “{{.",
};
constexpr Wording kEmbeddedWording{
    " is not an embedded translation, as no space may follow “{{”",
    " is not an embedded translation, as no space may follow “{{”: write ",
    " is not an embedded translation, as it is not closed with “}}”: write “{{*",
    " is not an embedded translation, as it is not closed with “}}”",
    " is not an embedded translation, as no name follows “{{*”: add the name",
    " is not an embedded translation, as ",
    " is not an embedded translation: write “{{*",
};
constexpr char kNotAName[] = " is no name: use only letters, digits and “_”";

const Wording& wording(char marker) {
  return marker == '.' ? kUseWording : kEmbeddedWording;
}

class MalformedUses {
 public:
  MalformedUses(std::string_view text, bool exact, const Findings& findings)
      : text_(text), exact_(exact), findings_(findings) {}

  void run() {
    size_t i = 0;
    while (i < text_.size() && reported_ < kMaxFindingsPerText) {
      const size_t brace = text_.find('{', i);
      if (brace == std::string_view::npos) return;
      i = brace + 1 < text_.size() && text_[brace + 1] == '{' ? doubleBrace(brace)
                                                              : singleBrace(brace);
    }
  }

 private:
  // "{{" at `at`: a real use or reference is stepped over; returns where to go on.
  size_t doubleBrace(size_t at) {
    const size_t afterBraces = at + 2;
    const size_t k = skipSpaces(text_, afterBraces);
    if (k >= text_.size()) return text_.size();
    const char marker = text_[k];
    if (marker == '{') return at + 1;  // "{{{": the braces that may start something are later
    if (marker == '.' || marker == '*') {
      if (k == afterBraces) {
        const size_t end = matchEnd(text_, at, marker);
        if (end != std::string_view::npos) return end;
        return unmatched(at, k, marker);
      }
      return spaced(at, k, marker);
    }
    if (!mayBeName(marker)) return afterBraces;
    // "{{Name}}": braces without the point or the star.
    size_t p = k;
    while (p < text_.size() && mayBeName(text_[p])) ++p;
    const std::string_view name = text_.substr(k, p - k);
    const size_t q = skipSpaces(text_, p);
    if (text_.substr(q, 2) != "}}" || !isVariableName(name)) return p;
    const std::string n(name);
    report(at, q + 2,
           " is not a variable use: write “{{." + n + "}}” for a variable or “{{*" + n +
               "}}” for an embedded translation");
    return q + 2;
  }

  // "{{" and white space before the point or the star.
  size_t spaced(size_t at, size_t markerAt, char marker) {
    // The piece with the spaces taken out, as far as its "}}" and within reach.
    const size_t close = text_.find("}}", markerAt);
    const size_t reach =
        std::min(close == std::string_view::npos ? text_.size() : close + 2, at + kMaxPieceBytes);
    const std::string repaired = "{{" + std::string(text_.substr(markerAt, reach - markerAt));
    const size_t end = matchEnd(repaired, 0, marker);
    const size_t shownEnd = end != std::string_view::npos
                                ? markerAt + end - 2
                                : pieceEnd(text_, at, markerAt, markerAt + 1);
    if (end == std::string_view::npos) {
      report(at, shownEnd, wording(marker).spaced);
    } else {
      report(at, shownEnd,
             wording(marker).spacedWrite +
                 quotedName(normalized(std::string_view(repaired).substr(0, end), marker)));
    }
    return shownEnd;
  }

  // "{{." or "{{*" that the pattern does not take.
  size_t unmatched(size_t at, size_t markerAt, char marker) {
    size_t p = skipSpaces(text_, markerAt + 1);
    const size_t wordBegin = p;
    auto wordEndFrom = [&](size_t from) {
      size_t e = from;
      while (e < text_.size() && !isSpace(text_[e]) && text_[e] != '}' && text_[e] != '|' &&
             text_[e] != '!' && text_[e] != '{' && !(marker == '*' && text_[e] == '.'))
        ++e;
      return e;
    };
    size_t wordEnd = wordEndFrom(p);
    std::string_view word = text_.substr(wordBegin, wordEnd - wordBegin);
    std::string names(word);
    if (!word.empty() && isVariableName(word) && marker == '*') {
      // A reference may name a namespace and an ID.
      const size_t q = skipSpaces(text_, wordEnd);
      if (q < text_.size() && text_[q] == '.') {
        const size_t second = skipSpaces(text_, q + 1);
        const size_t secondEnd = wordEndFrom(second);
        word = text_.substr(second, secondEnd - second);
        names += "." + std::string(word);
        wordEnd = secondEnd;
      }
    }
    const size_t shownEnd = pieceEnd(text_, at, wordEnd, wordEnd);
    const Wording& w = wording(marker);
    if (word.empty()) {
      report(at, shownEnd, w.noName);
    } else if (!isVariableName(word)) {
      report(at, shownEnd, w.notAName + quotedName(word) + kNotAName);
    } else {
      const size_t q = skipSpaces(text_, wordEnd);
      if (q >= text_.size() || (text_[q] != '|' && text_[q] != '!'))
        report(at, shownEnd, w.unclosed + names + "}}”");
      else
        report(at, shownEnd, w.unclosedBare);
    }
    return std::max(shownEnd, at + 2);
  }

  // "{.Name}" or "{*Name}": one brace on each side.
  size_t singleBrace(size_t at) {
    if (at > 0 && text_[at - 1] == '{') return at + 1;
    if (at + 2 >= text_.size()) return text_.size();
    const char marker = text_[at + 1];
    if ((marker != '.' && marker != '*') || !mayBeName(text_[at + 2])) return at + 1;
    size_t p = at + 2;
    while (p < text_.size() && mayBeName(text_[p])) ++p;
    const std::string_view name = text_.substr(at + 2, p - at - 2);
    const size_t q = skipSpaces(text_, p);
    if (q >= text_.size() || text_[q] != '}' || !isVariableName(name)) return p;
    const size_t end = q + 1 < text_.size() && text_[q + 1] == '}' ? q + 2 : q + 1;
    report(at, end, wording(marker).singleBrace + std::string(name) + "}}”");
    return end;
  }

  // A matched use or reference as it is usually written: no spaces, flags and specifier kept.
  static std::string normalized(std::string_view match, char marker) {
    if (marker == '*') {
      const EmbeddedGroups g = embeddedGroups(match);
      return "{{*" + std::string(g.first) + (g.hasSecond ? "." + std::string(g.second) : "") + "}}";
    }
    const VariableUseGroups g = variableUseGroups(match);
    std::string out = "{{." + std::string(g.name);
    if (!g.flags.empty()) out += "|" + std::string(g.flags);
    if (g.hasSpecifier) out += "!" + std::string(g.specifier);
    return out + "}}";
  }

  void report(size_t begin, size_t end, const std::string& rest) {
    ++reported_;
    const char* where = exact_ ? text_.data() + begin : text_.data();
    findings_.add(quotedName(text_.substr(begin, end - begin)) + rest, DiagnosticCode::MalformedUse,
                  where);
  }

  std::string_view text_;
  bool exact_;
  const Findings& findings_;
  size_t reported_ = 0;
};

}  // namespace

void variableUses(std::string_view text, std::vector<std::string_view>& names) {
  forEachVariableUse(text,
                     [&](std::string_view use) { names.push_back(variableUseGroups(use).name); });
}

void checkMalformedUses(std::string_view text, bool exact, const Findings& findings) {
  if (text.find('{') == std::string_view::npos) return;
  MalformedUses(text, exact, findings).run();
}

}  // namespace zavrin::compiler::lint
