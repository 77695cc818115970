/*
 * Writes and reads the records inside compiled texts. The writers append to a string, while the
 * readers walk a position forward over a view and return it as the end, from which the caller goes
 * on. Both sides must keep the same field order, since a record names none of its fields. Nothing
 * is shared between calls.
 */
#include "compiler/compiled_text.h"

namespace zavrin::compiler {

using model::TransIndex;

// Expects a type below 16, or it would spill into the flags. Type 8 with all four flags gives
// 0xF8.
uint8_t VariableRecord::flagByte() const {
  uint8_t flags = type;
  if (minus) flags |= kFlagMinus;
  if (zero) flags |= kFlagZero;
  // Tests presence, not value: a width of 0 still sets its flag and is written.
  if (width) flags |= kFlagWidth;
  if (precision) flags |= kFlagPrecision;
  return flags;
}

void appendVariableRecord(std::string& out, const VariableRecord& record) {
  out += static_cast<char>(kRecordIntroducer);
  out += static_cast<char>(record.index);
  out += static_cast<char>(record.flagByte());
  if (record.width) out += static_cast<char>(*record.width);
  if (record.precision) out += static_cast<char>(*record.precision);
  if (record.specifier) {
    out += static_cast<char>(record.specifier->size());
    out.append(*record.specifier);
  }
}

void appendEmbeddedRecord(std::string& out, TransIndex index) {
  const char record[kEmbeddedRecordSize] = {
      static_cast<char>(kRecordIntroducer),      0,
      static_cast<char>(kTypeStaticTranslation), static_cast<char>(index & 0xFF),
      static_cast<char>((index >> 8) & 0xFF),    static_cast<char>((index >> 16) & 0xFF),
      static_cast<char>((index >> 24) & 0xFF)};
  out.append(record, kEmbeddedRecordSize);
}

namespace {

uint8_t byteAt(std::string_view text, size_t k) {
  return static_cast<uint8_t>(text[k]);
}

}  // namespace

RecordKind recordKindAt(std::string_view text, size_t at) {
  if (at + 2 < text.size() && (byteAt(text, at + 2) & kTypeMask) == kTypeStaticTranslation) {
    return RecordKind::Embedded;
  }
  return RecordKind::Variable;
}

VariableRecordView readVariableRecord(std::string_view text, size_t at) {
  VariableRecordView r;
  size_t pos = at + 1;
  auto next = [&]() -> std::optional<uint8_t> {
    if (pos >= text.size()) return std::nullopt;
    return byteAt(text, pos++);
  };
  r.index = next();
  // Each field is read only after the one before it, so a cut leaves everything behind it missing.
  if (r.index) r.flags = next();
  if (r.flags) {
    if (*r.flags & kFlagWidth) r.width = next();
    if (*r.flags & kFlagPrecision) r.precision = next();
    if ((*r.flags & kTypeMask) == kTypeDateTime) {
      std::optional<uint8_t> length = next();
      // pos never passes the text's size, so the subtraction cannot wrap.
      if (length && text.size() - pos >= *length) {
        r.specifier = text.substr(pos, *length);
        pos += *length;
      } else {
        // Skips the remains of a cut specifier, so that they are not taken for literal text.
        pos = text.size();
      }
    }
  }
  r.end = pos;
  return r;
}

EmbeddedRecordView readEmbeddedRecord(std::string_view text, size_t at) {
  EmbeddedRecordView r;
  if (text.size() - at < kEmbeddedRecordSize) {
    r.end = text.size();
    return r;
  }
  // Each byte is widened before its shift: 0D 0C 0B 0A reads as 0x0A0B0C0D.
  r.index = static_cast<TransIndex>(byteAt(text, at + 3)) |
            static_cast<TransIndex>(byteAt(text, at + 4)) << 8 |
            static_cast<TransIndex>(byteAt(text, at + 5)) << 16 |
            static_cast<TransIndex>(byteAt(text, at + 6)) << 24;
  r.end = at + kEmbeddedRecordSize;
  return r;
}

}  // namespace zavrin::compiler
