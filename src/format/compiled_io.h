// Machinery shared by the three compiled files: little-endian records, SHA-1, the counting
// writer, whole-block writes with their messages, the exact-read step with its
// position counters and "@%d " prefixes, and readDataToStruct for record arrays.
// Readers grow their buffers only as data really arrives, so a hostile header cannot make
// them reserve more memory than the file holds.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/byte_stream.h"
#include "model/compiled_headers.h"
#include "text/error.h"
#include "model/language.h"

namespace zavrin::translate {

// Little-endian encoding.
inline void putU8(std::string& out, uint8_t v) {
  out.push_back(static_cast<char>(v));
}
inline void putU16(std::string& out, uint16_t v) {
  putU8(out, static_cast<uint8_t>(v));
  putU8(out, static_cast<uint8_t>(v >> 8));
}
inline void putU24(std::string& out, uint32_t v) {
  putU16(out, static_cast<uint16_t>(v));
  putU8(out, static_cast<uint8_t>(v >> 16));
}
inline void putU32(std::string& out, uint32_t v) {
  putU16(out, static_cast<uint16_t>(v));
  putU16(out, static_cast<uint16_t>(v >> 16));
}
inline uint16_t getU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t getU24(const uint8_t* p) {
  return uint32_t(getU16(p)) | uint32_t(p[2]) << 16;
}
inline uint32_t getU32(const uint8_t* p) {
  return getU24(p) | uint32_t(p[3]) << 24;
}

// Stored records that head an array; getLength is what one entry adds to the total that is
// checked against a header field.
struct storeTranslationIDSize {
  static constexpr size_t kSize = kDictIdRecordSize;
  uint16_t length = 0;  // bytes of the ID name
  static storeTranslationIDSize decode(const uint8_t* p) { return {getU16(p)}; }
  uint32_t getLength() const { return length; }
};

struct storeNamespace {
  static constexpr size_t kSize = kDictNamespaceRecordSize;
  uint32_t length = 0;  // 24-bit count of the namespace's IDs
  uint8_t nameSize = 0;
  static storeNamespace decode(const uint8_t* p) { return {getU24(p), p[3]}; }
  uint32_t getLength() const { return length; }
};

struct storeTranslationRule16 {
  static constexpr size_t kSize = kLangNarrowRuleRecordSize;
  uint16_t length = 0;  // bytes of the rule's text
  pluralRule rule;
  static storeTranslationRule16 decode(const uint8_t* p) { return {getU16(p), {p[2], p[3]}}; }
  uint32_t getLength() const { return length; }
};

struct storeTranslationRule32 {
  static constexpr size_t kSize = kLangWideRuleRecordSize;
  uint32_t length = 0;
  pluralRule rule;  // followed by two padding bytes
  static storeTranslationRule32 decode(const uint8_t* p) { return {getU32(p), {p[4], p[5]}}; }
  uint32_t getLength() const { return length; }
};

struct storeTranslationRuleSlice {
  static constexpr size_t kSize = kLangRuleSliceRecordSize;
  uint8_t length = 0;  // number of rules of one translation
  static storeTranslationRuleSlice decode(const uint8_t* p) { return {p[0]}; }
  uint32_t getLength() const { return length; }
};

// A running SHA-1.
class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;
  void update(const void* data, size_t n);
  std::string digest();  // 20 bytes; the hash cannot be fed afterwards

 private:
  EVP_MD_CTX* ctx_;
};

// Counts the bytes that the destination accepted.
struct countedWriter {
  explicit countedWriter(ByteSink& sink) : w(sink) {}
  uint64_t bytesWritten = 0;
  ByteSink& w;
  WriteResult Write(const uint8_t* data, size_t n) {
    WriteResult r = w.write(data, n);
    bytesWritten += r.count;
    return r;
  }
};

// "Filesize cannot be greater than 4GB" above 4,294,967,295 bytes.
Error checkFor32BitOverflow(uint64_t size);

// One write of the whole block: "Could not write %d bytes: %s".
template <class Writer>
Error writeBytesToFile(Writer& writer, std::string_view bytes) {
  WriteResult r = writer.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (r.error) return "Could not write " + std::to_string(bytes.size()) + " bytes: " + *r.error;
  if (r.count != bytes.size()) {
    return "Could not write " + std::to_string(bytes.size()) + " bytes: short write";
  }
  return std::nullopt;
}

// Grows a destination that can be pre-sized (a plain file) to its final length.
Error presizeOutput(ByteSink& sink, uint64_t size);

// "Output file size (%d) did not match what it should (%d)".
Error checkWrittenSize(uint64_t written, uint64_t size);

// "@<position> <text>", and the same for a read error, whose kind it keeps.
std::string atPosition(uint64_t position, const std::string& text);
ReadError atPosition(uint64_t position, ReadError error);

// The exact-read step of one reader: fills whole buffers, tracks where each read began.
class compiledReader {
 public:
  compiledReader(ByteSource& source, bool hashing) : source_(source), hashing_(hashing) {}
  // Reads exactly n bytes: "File ended early" (corrupt) when the source ends first, the
  // source's own error (I/O) when it fails.
  std::optional<ReadError> readExact(uint8_t* buffer, size_t n);
  // Reads exactly n bytes into `out` (resized to n), growing it as data arrives.
  std::optional<ReadError> readExactInto(std::string& out, size_t n);
  uint64_t position = 0;   // bytes consumed so far (counting a read that failed)
  uint64_t lastStart = 0;  // where the latest read began
  std::string digest() { return hash_.digest(); }

 private:
  std::optional<ReadError> fill(uint8_t* buffer, size_t n);
  ByteSource& source_;
  bool hashing_;
  Sha1 hash_;
};

// Reads an array of `count` records of T followed by `extraBytes` bytes into `buffer`,
// checks that the getLength values add up to `dataLength` and visits every record as
// visit(index, record*, start); with callAtEnd, finally visit(count, nullptr, total).
// Returns the error and the offset inside the block where it was found.
template <class T, class Visit>
std::pair<std::optional<ReadError>, uint64_t> readDataToStruct(
    uint32_t count, const char* name, std::string& buffer, uint32_t dataLength,
    compiledReader& reader, bool callAtEnd, uint32_t extraBytes, Visit&& visit) {
  uint64_t n = uint64_t(count) * T::kSize + extraBytes;
  if (n > 0) {
    if (auto e = reader.readExactInto(buffer, static_cast<size_t>(n))) {
      return {ReadError{e->kind, "Read error [" + std::string(name) + "] " + e->message}, 0};
    }
  }
  const auto* p = reinterpret_cast<const uint8_t*>(buffer.data());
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

}  // namespace zavrin::translate
