// How YAML read an unquoted scalar, against how it was written: a key or a text that
// YAML 1.1 resolved to a boolean, a null or a number of another text, and a text that a
// comment cut short. Both look at the file's bytes at the scalar's place.
#include <string>

#include "compiler/lint_checks.h"
#include "text/quoted_text.h"
#include "text/text_file.h"
#include "text/yaml_scalar.h"

namespace zavrin::compiler::lint {

using text::DiagnosticCode;
using text::quotedName;
using text::resolvePlainScalar;
using text::ScalarKind;

namespace {

// A text quoted in a message is cut after this many bytes: a line of a file can be long.
constexpr size_t kMaxQuotedBytes = 80;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool endsLine(char c) {
  return c == '\n' || c == '\r';
}

// The bytes of the plain scalar that starts at `at` as far as a boolean, a null or a number
// can reach (none holds a space): up to white space, a flow indicator or ": ". Nothing for a
// quoted, block, tagged or aliased scalar, which YAML does not resolve. An anchor before the
// scalar is stepped over.
std::optional<std::string_view> plainToken(std::string_view source, uint64_t at) {
  if (at >= source.size()) return std::nullopt;
  size_t p = at;
  if (source[p] == '&') {
    while (p < source.size() && !isBlank(source[p]) && !endsLine(source[p])) ++p;
    while (p < source.size() && isBlank(source[p])) ++p;
    if (p >= source.size()) return std::nullopt;
  }
  switch (source[p]) {
    case '"':
    case '\'':
    case '|':
    case '>':
    case '!':
    case '*':
      return std::nullopt;
    default:
      break;
  }
  size_t end = p;
  for (; end < source.size(); ++end) {
    const char c = source[end];
    if (isBlank(c) || endsLine(c) || c == ',' || c == ']' || c == '}') break;
    if (c == ':' &&
        (end + 1 == source.size() || isBlank(source[end + 1]) || endsLine(source[end + 1])))
      break;
  }
  return source.substr(p, end - p);
}

// At most kMaxQuotedBytes of `text`, cut before a UTF-8 character's continuation bytes.
std::string shortened(std::string_view text) {
  if (text.size() <= kMaxQuotedBytes) return std::string(text);
  size_t cut = kMaxQuotedBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…";
}

// The value's unquoted text, when it stands in the file as it was read, followed on its line
// by " #" and more: YAML took that for a comment. A "#" followed by a space is taken to be
// a comment meant as one.
void checkCommentCut(std::string_view source, uint64_t at, std::string_view value,
                     const Findings& findings) {
  if (value.empty() || source.substr(at, value.size()) != value) return;
  switch (source[at]) {
    case '"':
    case '\'':
    case '|':
    case '>':
      return;
    default:
      break;
  }
  size_t p = at + value.size();
  if (p >= source.size() || !isBlank(source[p])) return;
  while (p < source.size() && isBlank(source[p])) ++p;
  if (p + 1 >= source.size() || source[p] != '#') return;
  const char next = source[p + 1];
  if (isBlank(next) || endsLine(next)) return;
  size_t lineEnd = p;
  while (lineEnd < source.size() && !endsLine(source[lineEnd])) ++lineEnd;
  while (lineEnd > p && isBlank(source[lineEnd - 1])) --lineEnd;
  findings.add(quotedName(shortened(source.substr(at, lineEnd - at))) +
                   " is cut at “#”, which starts a comment: only " + quotedName(shortened(value)) +
                   " is read; quote the whole text",
               DiagnosticCode::CommentCut, value.data());
}

}  // namespace

void checkPlainKey(const text::TextDocument& document, const text::TextEntry& entry,
                   const Findings& findings) {
  const std::optional<uint64_t> at = document.sourceOffset(entry.nameData);
  if (!at) return;
  const std::optional<std::string_view> token = plainToken(document.source(), *at);
  if (!token || token->empty()) return;
  std::string converted;
  const ScalarKind kind = resolvePlainScalar(*token, converted);
  const std::string_view name = entry.name();
  if (kind == ScalarKind::String) return;  // the usual key: nothing more to look at
  const std::string key = "The key " + quotedName(*token);
  std::string message;
  switch (kind) {
    case ScalarKind::String:
      return;
    case ScalarKind::Null:
      if (!name.empty()) return;
      message = key + " is read as null, an empty name: quote it";
      break;
    case ScalarKind::Bool:
      // "Yes" and "No" keep their name: only a key renamed so is reported.
      if (entry.nameIsString || name != converted || *token == converted) return;
      message = key + " is read as the boolean " + quotedName(converted) + ": quote it";
      break;
    case ScalarKind::Int:
    case ScalarKind::Float:
      if (entry.nameIsString || name != converted || *token == converted) return;
      message = key + " is read as the number " + quotedName(converted) + ": quote it";
      break;
  }
  findings.add(std::move(message), DiagnosticCode::PlainScalar, entry.nameData);
}

void checkPlainValue(const text::TextDocument& document, std::string_view value,
                     const Findings& findings) {
  const std::optional<uint64_t> at = document.sourceOffset(value.data());
  if (!at) return;
  const std::string_view source = document.source();
  if (const std::optional<std::string_view> token = plainToken(source, *at);
      token && !token->empty()) {
    std::string converted;
    const ScalarKind kind = resolvePlainScalar(*token, converted);
    const auto written = [&] { return quotedName(*token); };
    std::string message;
    if (kind == ScalarKind::Null && value.empty()) {
      message = written() + " is read as null, an empty text: quote it";
    } else if (kind == ScalarKind::Bool && value == converted && *token != converted) {
      message = written() + " is read as the boolean " + quotedName(converted) + ": quote it";
    } else if ((kind == ScalarKind::Int || kind == ScalarKind::Float) && value == converted &&
               *token != converted) {
      message = written() + " is read as the number " + quotedName(converted) + ": quote it";
    }
    if (!message.empty()) {
      findings.add(std::move(message), DiagnosticCode::PlainScalar, value.data());
      return;
    }
  }
  checkCommentCut(source, *at, value, findings);
}

}  // namespace zavrin::compiler::lint
