// The bytes every compiled file is made of: little-endian fields, the running SHA-1, and
// the checked writing of whole blocks (counted, pre-sized, compared with the size the header
// promises) that the writers of the three files share. The readers' half is format/compiled_io.h.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "model/byte_stream.h"
#include "model/compiled_headers.h"
#include "text/error.h"

namespace zavrin::model {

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
text::Error checkFor32BitOverflow(uint64_t size);

// One write of the whole block: "Could not write %d bytes: %s".
template <class Writer>
text::Error writeBytesToFile(Writer& writer, std::string_view bytes) {
  WriteResult r = writer.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (r.error) return "Could not write " + std::to_string(bytes.size()) + " bytes: " + *r.error;
  if (r.count != bytes.size()) {
    return "Could not write " + std::to_string(bytes.size()) + " bytes: short write";
  }
  return std::nullopt;
}

// Grows a destination that can be pre-sized (a plain file) to its final length.
text::Error presizeOutput(ByteSink& sink, uint64_t size);

// "Output file size (%d) did not match what it should (%d)".
text::Error checkWrittenSize(uint64_t written, uint64_t size);

}  // namespace zavrin::model
