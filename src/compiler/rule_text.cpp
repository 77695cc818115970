#include "compiler/rule_text.h"

#include <algorithm>
#include <cstring>

#include "compiler/compiled_text.h"
#include "compiler/text_patterns.h"
#include "compiler/translation_values.h"
#include "text/hex_digit.h"
#include "text/quoted_text.h"
#include "text/utf8.h"

namespace zavrin::compiler {

using model::TransIndex;
using text::appendUtf8;
using text::DiagnosticCode;
using text::hexDigitValue;
using text::quotedName;

namespace {

using re2::StringPiece;

constexpr uint32_t kMaxCodePoint = 0x10FFFF;
// Up to this many distinct embedded IDs per value are kept in a plain list.
constexpr size_t kSearchedEmbeddedIDs = 32;

constexpr char kUnknownVariable[] = "Unknown variable found";
constexpr char kXFF[] = "Cannot use \\xFF as it is a special character in this library";
constexpr char kAboveMaxRune[] = "Invalid unicode character found. Is >unicode.MaxRune: 0x";
constexpr char kSurrogate[] = "Invalid unicode character found: 0x";
// A raw 0xFF byte would be taken for a record introducer by every reader of the compiled
// text, so it is refused (and dropped) wherever it stands in a text.
constexpr char kRawFF[] = "Invalid byte 0xFF found: it is a special character in this library";

std::string_view view(const StringPiece& piece) {
  return {piece.data(), piece.size()};
}

// Occurrences of a marker that `quick` leaves to RE2 and RE2 refuses, in one search, before
// one unanchored search takes over: an anchored try may scan to the end of its line (a use
// with flags, "{{.a|x", that is never closed), so tries alone would take time quadratic in
// the length of a line of many such markers, where the unanchored search takes one pass.
constexpr int kMaxRefusedAnchoredTries = 16;

}  // namespace

bool matchAtMarker(const RE2& (TextPatterns::*pattern)() const,
                   QuickMatch (*quick)(std::string_view, size_t), std::string_view text,
                   size_t from, std::string_view marker, StringPiece& match) {
  const StringPiece input(text.data(), text.size());
  int refused = 0;
  for (size_t at = text.find(marker, from); at != std::string_view::npos;
       at = text.find(marker, at + 1)) {
    const QuickMatch decided = quick(text, at);
    if (decided.result == QuickResult::Match) {
      match = StringPiece(text.data() + at, decided.end - at);
      return true;
    }
    if (decided.result != QuickResult::Unsure) continue;
    const RE2& re = (textPatterns().*pattern)();
    if (refused == kMaxRefusedAnchoredTries) {
      // Every match starts with the marker, so the leftmost one from here is the one the
      // tries would have found next.
      return re.Match(input, at, text.size(), RE2::UNANCHORED, &match, 1);
    }
    if (re.Match(input, at, text.size(), RE2::ANCHOR_START, &match, 1)) return true;
    ++refused;
  }
  return false;
}

void forEachVariableUse(std::string_view text, const std::function<void(std::string_view)>& use) {
  StringPiece m;
  for (size_t pos = 0;
       pos < text.size() &&
       matchAtMarker(&TextPatterns::variableUse, quickVariableUse, text, pos, "{{.", m);) {
    use(view(m));
    pos = static_cast<size_t>(m.data() - text.data()) + m.size();
  }
}

namespace {

// Where the bytes of a part of a text live while the passes run.
enum class Source : uint8_t { input, records, escaped };

struct Part {
  Source source;
  bool record;  // a record from the first pass: later passes copy it unchanged
  size_t begin;
  size_t size;
};

// Buffers reused by every text compiled on this thread; cleared for each text.
struct Scratch {
  std::vector<Part> parts;
  std::string records;
  std::string escaped;
};

// Buffers grown beyond this by one huge text are given back instead of kept per thread.
constexpr size_t kKeptScratchBytes = 1 << 20;

Scratch& scratch() {
  thread_local Scratch s;
  if (s.records.capacity() > kKeptScratchBytes) std::string().swap(s.records);
  if (s.escaped.capacity() > kKeptScratchBytes) std::string().swap(s.escaped);
  if (s.parts.capacity() * sizeof(Part) > kKeptScratchBytes) std::vector<Part>().swap(s.parts);
  s.parts.clear();
  s.records.clear();
  s.escaped.clear();
  return s;
}

uint32_t decimal(std::string_view digits) {
  uint32_t n = 0;
  for (char c : digits) n = n * 10 + static_cast<uint32_t>(c - '0');
  return n;
}

uint32_t hexValue(std::string_view digits) {
  uint32_t n = 0;
  for (char c : digits) n = n * 16 + static_cast<uint32_t>(hexDigitValue(c));
  return n;
}

// What the first scan of a text found.
struct Scanned {
  bool ff = false;                         // a raw 0xFF byte
  bool backslash = false;                  // a backslash
  size_t braces = std::string_view::npos;  // the first "{{"
};

class RuleText {
 public:
  RuleText(std::string_view text, int ruleNumber, const RuleTextContext& context,
           MessageList& errors, std::vector<TransIndex>& embeddedTIDs, size_t embeddedBegin)
      : text_(text),
        ruleNumber_(ruleNumber),
        context_(context),
        errors_(errors),
        embeddedTIDs_(embeddedTIDs),
        embeddedBegin_(embeddedBegin),
        s_(scratch()) {}

  // Appends the compiled text to `out`. `found` is what the caller's scan of the text saw;
  // a pass with nothing to look for is skipped. Escapes can make braces ("\\x7B"), so the
  // embedded pass runs after escapes even in a text that had none.
  void compile(const Scanned& found, std::string& out) {
    if (found.braces != std::string_view::npos &&
        text_.find("{{.", found.braces) != std::string_view::npos) {
      variableUses();
    } else {
      addLiteral(Source::input, 0, text_.size());
    }
    if (found.ff) error(kRawFF, DiagnosticCode::ReservedByte);
    if (found.ff || found.backslash) {
      for (Part& part : s_.parts) {
        if (!part.record) escapes(part, found.ff);
      }
    }
    // Removing raw 0xFF bytes can join braces too ("{\xFF{*").
    const bool mayEmbed = found.braces != std::string_view::npos || found.backslash || found.ff;
    for (const Part& part : s_.parts) {
      std::string_view bytes = partBytes(part);
      if (part.record || !mayEmbed || bytes.find("{{*") == std::string_view::npos) {
        out.append(bytes);
      } else {
        embedded(bytes, out);
      }
    }
  }

 private:
  std::string_view partBytes(const Part& part) const {
    const char* base = part.source == Source::input     ? text_.data()
                       : part.source == Source::records ? s_.records.data()
                                                        : s_.escaped.data();
    return {base + part.begin, part.size};
  }

  void addLiteral(Source source, size_t begin, size_t end) {
    if (end > begin) {
      s_.parts.push_back(Part{source, false, begin, end - begin});
    }
  }

  void error(std::string_view message, DiagnosticCode code) {
    std::string e = "Rule #" + std::to_string(ruleNumber_) + " ";
    e.append(message);
    errors_.push_back(Message{std::move(e), code, text_.data(), {}, {}});
  }

  // First pass: every variable use becomes a variable record.
  void variableUses() {
    StringPiece m[1];
    size_t pos = 0;
    int useCount = 0;
    while (pos < text_.size()) {
      if (!matchAtMarker(&TextPatterns::variableUse, quickVariableUse, text_, pos, "{{.", m[0]))
        break;
      size_t start = static_cast<size_t>(m[0].data() - text_.data());
      addLiteral(Source::input, pos, start);
      size_t recordBegin = s_.records.size();
      VariableUseGroups g = variableUseGroups(view(m[0]));
      variableRecord(++useCount, g.name, g.flags, g.specifier);
      s_.parts.push_back(Part{Source::records, true, recordBegin, s_.records.size() - recordBegin});
      pos = start + m[0].size();
    }
    addLiteral(Source::input, pos, text_.size());
  }

  void variableRecord(int useNumber, std::string_view name, std::string_view flags,
                      std::string_view specifier) {
    auto useError = [&](std::string_view message, DiagnosticCode code) {
      std::string e = "Var #" + std::to_string(useNumber) + " " + quotedName(name) + ": ";
      e.append(message);
      error(e, code);
    };
    VariableRecord record;
    const auto& decls = context_.declarations;
    auto decl = std::find_if(decls.begin(), decls.end(),
                             [&](const DeclaredVariable& d) { return d.name == name; });
    if (decl == decls.end()) {
      useError(kUnknownVariable, DiagnosticCode::UnknownVariable);
    } else {
      record.index = decl->index;
      record.type = decl->type;
    }
    if (!flags.empty()) {
      FlagGroups f;
      if (!readFlagText(flags, f)) {
        std::string e = "Flags " + quotedName(flags) + " are invalid";
        useError(e, DiagnosticCode::VariableFlags);
      } else {
        record.minus = f.minus;
        record.zero = f.zero;
        auto number = [&](std::string_view digits, const char* what, std::optional<uint8_t>& out) {
          if (digits.empty()) return;
          uint32_t n = decimal(digits);
          if (n > kMaxFlagNumber) {
            useError("The " + std::string(what) + " (" + std::to_string(n) +
                         ") cannot be greater than 255",
                     DiagnosticCode::FlagNumber);
            return;
          }
          out = static_cast<uint8_t>(n);
        };
        number(f.width, "width", record.width);
        number(f.precision, "precision", record.precision);
      }
    }
    if (record.type == kTypeDateTime) {
      std::string typeName(kVariableTypeNames[kTypeDateTime]);
      if (specifier.empty()) {
        useError("This variable type (" + typeName +
                     ") requires a specifier (a value after an exclamation mark)",
                 DiagnosticCode::DateTimeSpecifier);
      } else if (specifier.size() > kMaxSpecifierBytes) {
        useError("This variable type (" + typeName + ") specifier cannot be more than 255 bytes",
                 DiagnosticCode::DateTimeSpecifier);
      } else {
        record.specifier = specifier;
      }
    }
    appendVariableRecord(s_.records, record);
  }

  // Second pass over one literal part: escapes resolved (and raw 0xFF bytes dropped) into
  // the escaped buffer, which the part then refers to.
  void escapes(Part& part, bool hasFF) {
    std::string_view bytes = partBytes(part);
    if (!hasFF && bytes.find('\\') == std::string_view::npos) return;
    std::string& out = s_.escaped;
    size_t outBegin = out.size();
    auto copy = [&](size_t from, size_t to) {
      if (!hasFF) {
        out.append(bytes.substr(from, to - from));
        return;
      }
      for (size_t k = from; k < to; ++k) {
        if (static_cast<unsigned char>(bytes[k]) != kRecordIntroducer) out += bytes[k];
      }
    };
    StringPiece m[1];
    size_t pos = 0;
    while (pos < bytes.size()) {
      if (!matchAtMarker(&TextPatterns::escape, quickEscape, bytes, pos, "\\", m[0])) break;
      size_t start = static_cast<size_t>(m[0].data() - bytes.data());
      copy(pos, start);
      escape(view(m[0]), out);
      pos = start + m[0].size();
    }
    copy(pos, bytes.size());
    part.source = Source::escaped;
    part.begin = outBegin;
    part.size = out.size() - outBegin;
  }

  // One matched escape: a backslash and its form.
  void escape(std::string_view match, std::string& out) {
    char form = match[1];
    switch (form) {
      case '\\':
        out += '\\';
        return;
      case 'a':
      case 'A':
        out += '\a';
        return;
      case 'b':
      case 'B':
        out += '\b';
        return;
      case 'f':
      case 'F':
        out += '\f';
        return;
      case 'n':
      case 'N':
        out += '\n';
        return;
      case 'r':
      case 'R':
        out += '\r';
        return;
      case 't':
      case 'T':
        out += '\t';
        return;
      case 'v':
      case 'V':
        out += '\v';
        return;
      default:
        break;
    }
    std::string_view digits = match.substr(2);
    uint32_t value = hexValue(digits);
    if (form == 'x' || form == 'X') {
      if (value == kRecordIntroducer) {
        error(kXFF, DiagnosticCode::ReservedByte);
      } else {
        out += static_cast<char>(value);
      }
      return;
    }
    if (value > kMaxCodePoint) {
      error(std::string(kAboveMaxRune).append(digits), DiagnosticCode::InvalidEscape);
    } else if (value >= 0xD800 && value < 0xE000) {
      error(std::string(kSurrogate).append(digits), DiagnosticCode::InvalidEscape);
    } else {
      appendUtf8(out, value);
    }
  }

  // Third pass over one literal part: embedded references become embedded records.
  void embedded(std::string_view bytes, std::string& out) {
    StringPiece m[1];
    size_t pos = 0;
    while (pos < bytes.size()) {
      if (!matchAtMarker(&TextPatterns::embedded, quickEmbedded, bytes, pos, "{{*", m[0])) break;
      size_t start = static_cast<size_t>(m[0].data() - bytes.data());
      out.append(bytes.substr(pos, start - pos));
      EmbeddedGroups g = embeddedGroups(view(m[0]));
      std::string_view ns = g.hasSecond ? g.first : context_.namespaceName;
      std::string_view id = g.hasSecond ? g.second : g.first;
      embeddedRecord(ns, id, out);
      pos = start + m[0].size();
    }
    out.append(bytes.substr(pos));
  }

  void embeddedRecord(std::string_view nsName, std::string_view idName, std::string& out) {
    auto specifierError = [&](const char* what) {
      std::string e(what);
      e.append(nsName);
      e += '.';
      e.append(idName);
      error(e, DiagnosticCode::UnknownEmbedded);
    };
    // Most references name an ID of the value's own namespace, known without a lookup.
    const model::namespace_* ns = context_.ownNamespace;
    if (ns == nullptr || nsName != ns->name) {
      auto it = context_.dict.namespaces.find(std::string(nsName));
      if (it == context_.dict.namespaces.end()) {
        specifierError("Invalid namespace for specifier ");
        return;
      }
      ns = &it->second;
    }
    auto id = ns->ids.find(std::string(idName));
    if (id == ns->ids.end()) {
      specifierError("Invalid Translation ID in namespace for specifier ");
      return;
    }
    TransIndex index = id->second;
    appendEmbeddedRecord(out, index);
    addEmbedded(index);
  }

  // Short lists are searched; a long one (many references in one value) gets a set. Only
  // the value's own IDs (from embeddedBegin_) count.
  void addEmbedded(TransIndex index) {
    auto& seen = context_.embeddedSeen;
    const auto begin = embeddedTIDs_.begin() + static_cast<std::ptrdiff_t>(embeddedBegin_);
    if (embeddedTIDs_.size() - embeddedBegin_ < kSearchedEmbeddedIDs) {
      if (std::find(begin, embeddedTIDs_.end(), index) == embeddedTIDs_.end()) {
        embeddedTIDs_.push_back(index);
      }
      return;
    }
    if (seen.empty()) seen.insert(begin, embeddedTIDs_.end());
    if (seen.insert(index).second) embeddedTIDs_.push_back(index);
  }

  std::string_view text_;
  int ruleNumber_;
  const RuleTextContext& context_;
  MessageList& errors_;
  std::vector<TransIndex>& embeddedTIDs_;
  size_t embeddedBegin_;
  Scratch& s_;
};

}  // namespace

void compileRuleText(std::string_view text, int ruleNumber, const RuleTextContext& context,
                     std::string& out, MessageList& errors, std::vector<TransIndex>& embeddedTIDs,
                     size_t embeddedBegin) {
  const size_t begin = out.size();
  // Most texts hold nothing any pass looks for: they compile to themselves.
  // find, not memchr: an empty view may carry a null pointer, which memchr must not get.
  Scanned found;
  found.ff = text.find(static_cast<char>(kRecordIntroducer)) != std::string_view::npos;
  found.backslash = text.find('\\') != std::string_view::npos;
  found.braces = text.find("{{");
  if (found.ff || found.backslash || found.braces != std::string_view::npos) {
    RuleText(text, ruleNumber, context, errors, embeddedTIDs, embeddedBegin).compile(found, out);
  } else {
    out.append(text);
  }
  if (out.size() - begin > context.maxTextBytes) {
    errors.push_back(Message{"Rule #" + std::to_string(ruleNumber) + " is too long",
                             DiagnosticCode::TextTooLong,
                             text.data(),
                             {},
                             {}});
    out.resize(begin);
  }
}

}  // namespace zavrin::compiler
