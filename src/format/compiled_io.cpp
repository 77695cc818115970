#include "format/compiled_io.h"

#include <algorithm>
#include <new>

namespace zavrin::format {

using model::ReadResult;
using text::ReadError;
using text::ReadErrorKind;

namespace {
// A read whose size the source cannot vouch for grows its buffer by at most this much
// beyond the data already received, so a header claiming gigabytes costs nothing.
constexpr size_t kGrowStep = 1 << 20;
}  // namespace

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
    if (r.error) return ReadError{r.errorKind, std::move(*r.error)};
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

const uint8_t* compiledReader::borrow(size_t n) {
  const uint8_t* p = source_.borrow(n);
  if (p == nullptr) return nullptr;
  lastStart = position;
  position += n;
  if (hashing_) hash_.update(p, n);
  return p;
}

std::optional<ReadError> compiledReader::readView(std::string_view& out, std::string& scratch,
                                                  size_t n) {
  if (const uint8_t* p = borrow(n)) {
    out = {reinterpret_cast<const char*>(p), n};
    return std::nullopt;
  }
  auto e = readExactInto(scratch, n);
  out = scratch;
  return e;
}

std::optional<ReadError> compiledReader::readExactInto(std::string& out, size_t n) {
  if (source_.takeRest(out, n)) {
    lastStart = position;
    position += n;
    if (hashing_) hash_.update(reinterpret_cast<const uint8_t*>(out.data()), n);
    return std::nullopt;
  }
  if (const uint8_t* p = borrow(n)) {
    // One copy from the source's memory into room allocated once, never zero-filled.
    out.assign(reinterpret_cast<const char*>(p), n);
    return std::nullopt;
  }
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

}  // namespace zavrin::format
