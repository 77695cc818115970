#include "format/compiled_io.h"

#include <algorithm>
#include <new>

namespace zavrin::translate {

namespace {
// A read whose size the source cannot vouch for grows its buffer by at most this much
// beyond the data already received, so a header claiming gigabytes costs nothing.
constexpr size_t kGrowStep = 1 << 20;
}  // namespace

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
  if (size > kMax32) return std::string("Filesize cannot be greater than 4GB");
  return std::nullopt;
}

Error presizeOutput(ByteSink& sink, uint64_t size) {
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

std::string atPosition(uint64_t position, const std::string& text) {
  return "@" + std::to_string(position) + " " + text;
}

ReadError atPosition(uint64_t position, ReadError error) {
  error.message = atPosition(position, error.message);
  return error;
}

std::optional<ReadError> compiledReader::fill(uint8_t* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    ReadResult r = source_.read(buffer + got, n - got);
    got += r.count;
    if (r.error) return ReadError{ReadErrorKind::Io, std::move(*r.error)};
    if (got == n) break;  // data that comes with the end signal still counts
    if (r.end || r.count == 0) return std::string("File ended early");
  }
  if (hashing_) hash_.update(buffer, n);
  return std::nullopt;
}

std::optional<ReadError> compiledReader::readExact(uint8_t* buffer, size_t n) {
  lastStart = position;
  position += n;
  return fill(buffer, n);
}

std::optional<ReadError> compiledReader::readExactInto(std::string& out, size_t n) {
  lastStart = position;
  position += n;
  int64_t hint = source_.remainingHint();
  if (hint >= 0 && static_cast<uint64_t>(hint) >= n) {
    // The source holds the whole block: one allocation, one read.
    out.resize(n);
    return fill(reinterpret_cast<uint8_t*>(out.data()), n);
  }
  out.clear();
  while (out.size() < n) {
    size_t old = out.size();
    size_t want = std::min(n - old, std::max(kGrowStep, old));
    out.resize(old + want);
    if (auto e = fill(reinterpret_cast<uint8_t*>(out.data() + old), want)) return e;
  }
  return std::nullopt;
}

}  // namespace zavrin::translate
