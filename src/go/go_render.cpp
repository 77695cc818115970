// Part of go_writer.h (getTranslationWithVarsAsString) and go_source.h (appendCommentSafe):
// rendering compiled texts back into source-like text for the comments of the generated
// Go files, and the escaping that keeps any byte string from breaking such a comment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/compiled_text.h"
#include "go/go_source.h"
#include "go/go_writer.h"
#include "text/hex_digit.h"
#include "text/utf8.h"

namespace zavrin::go {

using compiler::EmbeddedRecordView;
using compiler::kFlagMinus;
using compiler::kFlagPrecision;
using compiler::kFlagsAny;
using compiler::kFlagWidth;
using compiler::kFlagZero;
using compiler::kRecordIntroducer;
using compiler::kTypeDateTime;
using compiler::kTypeMask;
using compiler::readEmbeddedRecord;
using compiler::readVariableRecord;
using compiler::RecordKind;
using compiler::recordKindAt;
using compiler::VariableRecordView;
using model::IdVariables;
using model::languageDict;
using model::translationIDNameAndVars;
using model::VariableView;
using text::appendHex;
using text::utf8SequenceLength;

namespace {

// These three markers go into the rendered text where a record cannot be resolved, so truncated or
// inconsistent compiled data still yields a comment instead of a failure.
constexpr std::string_view kEndedEarly = "STRING_ENDED_EARLY";
constexpr std::string_view kBadVarIndex = "ERROR_BAD_VAR_INDEX";
constexpr std::string_view kNotFound = "NOT_FOUND";
constexpr std::string_view kPluralCount = "PluralCount";

void appendHexByte(std::string& out, uint8_t b) {
  out += "\\x";
  appendHex(out, b, 2);
}

// Writes a control byte as its short escape, or as hex where none is listed, so 0x01 becomes \x01.
// A raw newline would otherwise end a line comment early.
void appendControl(std::string& out, uint8_t b) {
  switch (b) {
    case 0x07:
      out += "\\a";
      break;
    case 0x08:
      out += "\\b";
      break;
    case 0x09:
      out += "\\t";
      break;
    case 0x0A:
      out += "\\n";
      break;
    case 0x0B:
      out += "\\v";
      break;
    case 0x0C:
      out += "\\f";
      break;
    case 0x0D:
      out += "\\r";
      break;
    default:
      appendHexByte(out, b);
  }
}

// Apart from the backslash, these are the characters that this file's own escapes put after a
// backslash. run() doubles the backslash before them, so a literal backslash and n in the text
// stays distinct from an escaped newline byte.
bool isEscapedAfterBackslash(char c) {
  switch (c) {
    case 'a':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
    case 'v':
    case 'x':
    case 'u':
    case '\\':
      return true;
    default:
      return false;
  }
}

// Walks the compiled text once, copying plain bytes and turning each record back into {{...}}
// form. It holds references and views of the caller's data, so it must not outlive them, and run()
// moves the result out, so it serves a single call.
class TextRenderer {
 public:
  TextRenderer(const translationIDNameAndVars& entry, std::string_view text,
               const languageDict& dict, std::string_view nsName, CommentKind kind)
      : vars_(entry.vars), text_(text), dict_(dict), nsName_(nsName), kind_(kind) {}

  std::string run() {
    size_t i = 0;
    while (i < text_.size()) {
      char c = text_[i];
      if (static_cast<uint8_t>(c) == kRecordIntroducer) {
        i = record(i);
      } else if (c == '\\' && i + 1 < text_.size() && isEscapedAfterBackslash(text_[i + 1])) {
        // The escaped character follows two backslashes; a backslash is itself doubled.
        out_ += "\\\\";
        // Two backslashes in the text therefore come out as four, while \n comes out as \\n.
        if (text_[i + 1] == '\\') out_ += '\\';
        out_ += text_[i + 1];
        i += 2;
      } else if (c == '\\') {
        // A backslash at the end of the text, or before any other character, stays single; what
        // follows is handled by the next pass.
        out_ += '\\';
        ++i;
      } else {
        // A run of plain bytes; a UTF-8 sequence never holds a backslash or 0xFF.
        size_t end = i;
        while (end < text_.size() && text_[end] != '\\' &&
               static_cast<uint8_t>(text_[end]) != kRecordIntroducer) {
          ++end;
        }
        appendCommentSafe(out_, text_.substr(i, end - i), kind_);
        i = end;
      }
    }
    return std::move(out_);
  }

 private:
  // Renders the record at `start` (its 0xFF) and returns the position after it.
  size_t record(size_t start) {
    // Every kind other than Embedded is read as a variable. run() resumes at the returned
    // position, which must lie past start for the loop to advance.
    if (recordKindAt(text_, start) == RecordKind::Embedded) return embedded(start);
    return variable(start);
  }

  size_t embedded(size_t start) {
    const EmbeddedRecordView r = readEmbeddedRecord(text_, start);
    out_ += "{{*";
    std::string ns, id;
    if (!r.index) {
      out_ += kEndedEarly;
    } else if (!dict_.translationIDLookup(*r.index, ns, id)) {
      out_ += kNotFound;
    } else {
      // The namespace is written only when it differs from the one being generated: {{*ID}} within
      // it, {{*other.ID}} for another.
      if (ns != nsName_) {
        appendCommentSafe(out_, ns, kind_);
        out_ += '.';
      }
      appendCommentSafe(out_, id, kind_);
    }
    out_ += "}}";
    return r.end;
  }

  size_t variable(size_t start) {
    const VariableRecordView r = readVariableRecord(text_, start);
    out_ += "{{.";
    if (!r.index) {
      out_ += kEndedEarly;
    } else if (*r.index == 0) {
      // Index 0 is the plural count, and the entry's variables count from 1. With two variables,
      // index 2 reads element 1 and index 3 gives ERROR_BAD_VAR_INDEX.
      out_ += kPluralCount;
    } else if (*r.index <= vars_.size()) {
      appendCommentSafe(out_, variableName(*r.index - 1), kind_);
    } else {
      out_ += kBadVarIndex;
    }
    // Without the flags byte nothing after it can be interpreted, so the placeholder is closed
    // here.
    if (!r.flags) {
      out_ += '|';
      out_ += kEndedEarly;
      out_ += "}}";
      return r.end;
    }
    const uint8_t flags = *r.flags;
    // The parts keep a fixed order: minus, zero, width, then a dot and the precision. Minus with
    // width 8 and precision 2 gives |-8.2.
    if (flags & kFlagsAny) {
      out_ += '|';
      if (flags & kFlagMinus) out_ += '-';
      if (flags & kFlagZero) out_ += '0';
      if (flags & kFlagWidth) number(r.width);
      if (flags & kFlagPrecision) {
        out_ += '.';
        number(r.precision);
      }
    }
    if ((flags & kTypeMask) == kTypeDateTime) {
      out_ += '!';
      if (r.specifier) {
        appendCommentSafe(out_, *r.specifier, kind_);
      } else {
        out_ += kEndedEarly;
      }
    }
    out_ += "}}";
    return r.end;
  }

  // A width or precision byte in decimal.
  void number(std::optional<uint8_t> value) {
    if (value) {
      out_ += std::to_string(*value);
    } else {
      out_ += kEndedEarly;
    }
  }

  // The name of the variable at `index`, by a table made on first use: the entry itself
  // walks its variables in order.
  std::string_view variableName(size_t index) {
    // The index is not checked here; variable() calls this only after comparing it with the number
    // of variables.
    if (variableNames_.empty()) {
      for (const VariableView var : vars_) variableNames_.push_back(var.name);
    }
    return variableNames_[index];
  }

  const IdVariables& vars_;
  std::vector<std::string_view> variableNames_;
  std::string_view text_;
  const languageDict& dict_;
  std::string_view nsName_;
  CommentKind kind_;
  std::string out_;
};

}  // namespace

void appendCommentSafe(std::string& out, std::string_view bytes, CommentKind kind) {
  size_t i = 0;
  while (i < bytes.size()) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x20) {
      appendControl(out, b);
      ++i;
    } else if (b < 0x80) {
      // Looks at the end of out rather than at bytes, so a * left by an earlier call, or by the
      // {{* of an embedded record, also counts.
      if (b == '/' && kind == CommentKind::Block && !out.empty() && out.back() == '*') {
        out += '\\';
      }
      out += static_cast<char>(b);
      ++i;
    } else if (size_t len = utf8SequenceLength(bytes, i); len == 0) {
      // Only one byte is consumed, so the bytes after an invalid one are examined afresh and valid
      // text there survives.
      appendHexByte(out, b);
      ++i;
    } else if (bytes.substr(i, len) == "\xEF\xBB\xBF") {
      // Go compilers reject a byte order mark anywhere but at the start of a file, even in a
      // comment.
      out += "\\ufeff";
      i += len;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
}

std::string getTranslationWithVarsAsString(const translationIDNameAndVars& entry,
                                           std::string_view compiledText, const languageDict& dict,
                                           std::string_view nsName, CommentKind kind) {
  // An empty compiledText gives an empty string.
  return TextRenderer(entry, compiledText, dict, nsName, kind).run();
}

}  // namespace zavrin::go
