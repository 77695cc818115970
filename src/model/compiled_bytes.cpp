/*
 * Wraps an OpenSSL digest context as a running hash and supplies the size checks around writing a
 * compiled file. A size is tested against the 32-bit limit, a sink that supports it is grown
 * beforehand, and the accepted byte count is compared at the end. Failures of these checks come
 * back as an error text, while a failed hash setup throws.
 */
#include "model/compiled_bytes.h"

#include <new>

namespace zavrin::model {

using text::Error;

Sha1::Sha1() : ctx_(EVP_MD_CTX_new()) {
  if (ctx_ == nullptr || EVP_DigestInit_ex(ctx_, EVP_sha1(), nullptr) != 1) throw std::bad_alloc();
}

Sha1::~Sha1() {
  EVP_MD_CTX_free(ctx_);
}

void Sha1::update(const void* data, size_t n) {
  if (n > 0) EVP_DigestUpdate(ctx_, data, n);
}

std::string Sha1::digest() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx_, out, &len);
  return std::string(reinterpret_cast<const char*>(out), len);
}

Error checkFor32BitOverflow(uint64_t size) {
  // The limit itself passes: 4294967295 is accepted, 4294967296 is refused.
  if (size > kMax32) return std::string("Filesize cannot be greater than 4GB");
  return std::nullopt;
}

Error presizeOutput(ByteSink& sink, uint64_t size) {
  // A sink without a settable length is no failure; it simply grows as it is written.
  if (!sink.canPresize()) return std::nullopt;
  if (Error e = sink.presize(size)) {
    return "Could not grow file to needed size (" + std::to_string(size) + "): " + *e;
  }
  return std::nullopt;
}

Error checkWrittenSize(uint64_t written, uint64_t size) {
  if (written == size) return std::nullopt;
  return "Output file size (" + std::to_string(written) + ") did not match what it should (" +
         std::to_string(size) + ")";
}

}  // namespace zavrin::model
