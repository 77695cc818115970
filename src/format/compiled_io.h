// Room format (zavrin::format, on model and text): the three compiled files' readers
// (dictionary_file.h, translation_file.h, variable_file.h) and the writers of the
// translation and variable files (the dictionary file's writer and hash are below, in
// model/dictionary_bytes.h); plain, atomic and gzip streams (file_stream.h, gzip_stream.h).
// It does not know the compiler. Callers include those headers; this one is the readers' own.
//
// What the readers of the three compiled files share: the stored records that head an
// array, the exact-read step with its position counters and "@%d " prefixes, and
// readDataToStruct for record arrays (the writers' half is model/compiled_bytes.h).
// Readers grow their buffers only as data really arrives, so a hostile header cannot make
// them reserve more memory than the file holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/byte_stream.h"
#include "model/compiled_bytes.h"
#include "model/compiled_headers.h"
#include "model/language.h"
#include "text/error.h"

namespace zavrin::format {

// Stored records that head an array; getLength is what one entry adds to the total that is
// checked against a header field.
struct storeTranslationIDSize {
  static constexpr size_t kSize = model::kDictIdRecordSize;
  uint16_t length = 0;  // bytes of the ID name
  static storeTranslationIDSize decode(const uint8_t* p) { return {model::getU16(p)}; }
  uint32_t getLength() const { return length; }
};

struct storeNamespace {
  static constexpr size_t kSize = model::kDictNamespaceRecordSize;
  uint32_t length = 0;  // 24-bit count of the namespace's IDs
  uint8_t nameSize = 0;
  static storeNamespace decode(const uint8_t* p) { return {model::getU24(p), p[3]}; }
  uint32_t getLength() const { return length; }
};

struct storeTranslationRule16 {
  static constexpr size_t kSize = model::kLangNarrowRuleRecordSize;
  uint16_t length = 0;  // bytes of the rule's text
  model::pluralRule rule;
  static storeTranslationRule16 decode(const uint8_t* p) {
    return {model::getU16(p), {p[2], p[3]}};
  }
  uint32_t getLength() const { return length; }
};

struct storeTranslationRule32 {
  static constexpr size_t kSize = model::kLangWideRuleRecordSize;
  uint32_t length = 0;
  model::pluralRule rule;  // followed by two padding bytes
  static storeTranslationRule32 decode(const uint8_t* p) {
    return {model::getU32(p), {p[4], p[5]}};
  }
  uint32_t getLength() const { return length; }
};

struct storeTranslationRuleSlice {
  static constexpr size_t kSize = model::kLangRuleSliceRecordSize;
  uint8_t length = 0;  // number of rules of one translation
  static storeTranslationRuleSlice decode(const uint8_t* p) { return {p[0]}; }
  uint32_t getLength() const { return length; }
};

// "@<position> <text>", and the same for a read error, whose kind it keeps.
std::string atPosition(uint64_t position, const std::string& text);
text::ReadError atPosition(uint64_t position, text::ReadError error);

// The exact-read step of one reader: fills whole buffers, tracks where each read began.
class compiledReader {
 public:
  compiledReader(model::ByteSource& source, bool hashing) : source_(source), hashing_(hashing) {}
  // Reads exactly n bytes: "File ended early" (corrupt) when the source ends first, the
  // source's own error, of the source's kind (I/O for a file), when it fails.
  std::optional<text::ReadError> readExact(uint8_t* buffer, size_t n);
  // Reads exactly n bytes into `out` (resized to n), growing it as data arrives; the last
  // bytes of a source may be handed over whole (ByteSource::takeRest), which ends what
  // readView lent before.
  std::optional<text::ReadError> readExactInto(std::string& out, size_t n);
  // Reads exactly n bytes and points `out` at them: in place when the source lends them
  // (ByteSource::borrow), valid while the source lives, else read into `scratch` as
  // readExactInto does, valid until `scratch` changes.
  std::optional<text::ReadError> readView(std::string_view& out, std::string& scratch, size_t n);
  uint64_t position = 0;   // bytes consumed so far (counting a read that failed)
  uint64_t lastStart = 0;  // where the latest read began
  std::string digest() { return hash_.digest(); }

 private:
  std::optional<text::ReadError> fill(uint8_t* buffer, size_t n);
  // The source's next n bytes in place, counted and hashed as read, or nullptr.
  const uint8_t* borrow(size_t n);
  model::ByteSource& source_;
  bool hashing_;
  model::Sha1 hash_;
};

// Reads an array of `count` records of T followed by `extraBytes` bytes, pointing `block`
// at them (see compiledReader::readView, with `buffer` as its scratch), checks that the
// getLength values add up to `dataLength` and visits every record as
// visit(index, record*, start); with callAtEnd, finally visit(count, nullptr, total).
// Returns the error and the offset inside the block where it was found.
template <class T, class Visit>
std::pair<std::optional<text::ReadError>, uint64_t> readDataToStruct(
    uint32_t count, const char* name, std::string& buffer, std::string_view& block,
    uint32_t dataLength, compiledReader& reader, bool callAtEnd, uint32_t extraBytes,
    Visit&& visit) {
  uint64_t n = uint64_t(count) * T::kSize + extraBytes;
  block = {};
  if (n > 0) {
    if (auto e = reader.readView(block, buffer, static_cast<size_t>(n))) {
      return {text::ReadError{e->kind, "Read error [" + std::string(name) + "] " + e->message}, 0};
    }
  }
  const auto* p = reinterpret_cast<const uint8_t*>(block.data());
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    T record = T::decode(p + uint64_t(i) * T::kSize);
    uint64_t start = total;
    total += record.getLength();
    if (total > dataLength) {
      return {"Length of accumulated [" + std::string(name) + "] data read (" +
                  std::to_string(total) + ") at index (" + std::to_string(i) +
                  ") has exceeded given data length (" + std::to_string(dataLength) + ")",
              uint64_t(i) * T::kSize};
    }
    visit(i, &record, static_cast<uint32_t>(start));
  }
  if (total != dataLength) {
    return {"Length of accumulated [" + std::string(name) + "] data read (" +
                std::to_string(total) + ") did not reach the end (" + std::to_string(dataLength) +
                ")",
            uint64_t(count) * T::kSize};
  }
  if (callAtEnd) visit(count, static_cast<const T*>(nullptr), static_cast<uint32_t>(total));
  return {std::nullopt, 0};
}

}  // namespace zavrin::format
