// The compiled text encoding: literal UTF-8 bytes with records, each introduced by the byte
// 0xFF, which never occurs as literal text. Writers append records with
// appendVariableRecord / appendEmbeddedRecord; readers, at a 0xFF, ask recordKindAt which
// record it starts and read it with readVariableRecord / readEmbeddedRecord, which keep the
// fields that the text holds and mark the rest missing when the text ends early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/language.h"

namespace zavrin::compiler {

// The byte that starts every record.
inline constexpr uint8_t kRecordIntroducer = 0xFF;

// Variable record: 0xFF, the variable index (0 is PluralCount), the flag byte, then the
// bytes the flag byte announces in this order: width, precision, and for a DateTime
// variable the specifier's length and bytes. A record without flags is three bytes.
// The flag byte holds the variable's type in its low four bits and these flags above it.
inline constexpr uint8_t kTypeMask = 0x0F;
inline constexpr uint8_t kFlagWidth = 0x10;      // a width byte follows
inline constexpr uint8_t kFlagPrecision = 0x20;  // a precision byte follows (after the width)
inline constexpr uint8_t kFlagMinus = 0x40;      // the minus flag of the use
inline constexpr uint8_t kFlagZero = 0x80;       // the zero flag of the use
inline constexpr uint8_t kFlagsAny = 0xF0;       // any of the four flags

// Types that change the shape of a record: a DateTime variable record carries a
// specifier; a flag byte of type StaticTranslation marks an embedded-translation record.
inline constexpr model::variableType kTypeDateTime = 10;
inline constexpr model::variableType kTypeStaticTranslation = 14;

// A width, a precision and a specifier length each fit one byte.
inline constexpr uint32_t kMaxFlagNumber = 255;
inline constexpr size_t kMaxSpecifierBytes = 255;

// Embedded-translation record: 0xFF, 0x00, 0x0E and the embedded ID's TransIndex as four
// little-endian bytes.
inline constexpr size_t kEmbeddedRecordSize = 7;

// A variable record to be written.
struct VariableRecord {
  uint8_t index = 0;
  model::variableType type = 0;  // below 16
  bool minus = false;
  bool zero = false;
  std::optional<uint8_t> width;
  std::optional<uint8_t> precision;
  // Written behind its length byte when present: a DateTime record's 1 to 255 bytes. A
  // DateTime record whose specifier was refused is written without one.
  std::optional<std::string_view> specifier;

  uint8_t flagByte() const;
};

void appendVariableRecord(std::string& out, const VariableRecord& record);
void appendEmbeddedRecord(std::string& out, model::TransIndex index);

enum class RecordKind : uint8_t { Variable, Embedded };

// The kind of the record whose 0xFF is text[at]: embedded when the text holds the byte at
// offset 2 and its low four bits are StaticTranslation, a variable record otherwise.
RecordKind recordKindAt(std::string_view text, size_t at);

// A variable record as read from a text; a field is missing where the text ends before it.
struct VariableRecordView {
  std::optional<uint8_t> index;
  std::optional<uint8_t> flags;      // the flag byte
  std::optional<uint8_t> width;      // read only when the flag byte announces it
  std::optional<uint8_t> precision;  // read only when the flag byte announces it
  // Read only for a DateTime record; missing when its length byte or bytes are cut off.
  std::optional<std::string_view> specifier;
  size_t end = 0;  // the position after the record, or the end of a text cut short
};

// An embedded-translation record as read; the index is missing when the text holds fewer
// than its seven bytes.
struct EmbeddedRecordView {
  std::optional<model::TransIndex> index;
  size_t end = 0;  // the position after the record, or the end of a text cut short
};

// Both read the record whose 0xFF is text[at].
VariableRecordView readVariableRecord(std::string_view text, size_t at);
EmbeddedRecordView readEmbeddedRecord(std::string_view text, size_t at);

}  // namespace zavrin::compiler
