#include "model/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace zavrin::model {

using text::Result;

ReadResult MemorySource::read(uint8_t* buffer, size_t n) {
  size_t count = std::min(n, bytes_.size() - pos_);
  if (count > 0) std::memcpy(buffer, bytes_.data() + pos_, count);
  pos_ += count;
  return {count, pos_ == bytes_.size(), std::nullopt};
}

const uint8_t* MemorySource::borrow(size_t n) {
  if (n > bytes_.size() - pos_) return nullptr;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes_.data()) + pos_;
  pos_ += n;
  return p;
}

WriteResult StringSink::write(const uint8_t* data, size_t n) {
  bytes_.append(reinterpret_cast<const char*>(data), n);
  return {n, std::nullopt};
}

namespace {
// Size of one read when the source does not tell how much it holds.
constexpr size_t kReadChunk = 1 << 20;
}  // namespace

Result<std::string> readAll(ByteSource& source, uint64_t limit, text::ReadErrorKind* failureKind) {
  const auto tooLarge = [limit, failureKind] {
    if (failureKind != nullptr) *failureKind = text::ReadErrorKind::TooLarge;
    return Result<std::string>::failure("File is larger than " + std::to_string(limit) + " bytes");
  };
  const int64_t hint = source.remainingHint();
  if (hint > 0 && static_cast<uint64_t>(hint) > limit) return tooLarge();
  // Never more than one byte past the limit: that byte proves the source too large. A
  // source that bounds what it delivers needs no room beyond its bound.
  uint64_t most = limit + 1;
  const int64_t bound = source.remainingBound();
  if (bound >= 0) most = std::min(most, static_cast<uint64_t>(bound));
  std::string data;
  // Room for all that a bounded source can deliver, reserved once; otherwise for a known
  // size and one byte more, which lets the end be seen in the same read.
  if (bound >= 0) {
    data.reserve(static_cast<size_t>(most));
  } else if (hint > 0) {
    data.reserve(static_cast<size_t>(hint) + 1);
  }
  for (;;) {
    size_t want = kReadChunk;
    if (data.capacity() > data.size()) want = std::max(want, data.capacity() - data.size());
    if (want > most - data.size()) want = static_cast<size_t>(most - data.size());
    size_t old = data.size();
    data.resize(old + want);
    ReadResult r = source.read(reinterpret_cast<uint8_t*>(data.data() + old), want);
    data.resize(old + r.count);
    if (r.error) {
      if (failureKind != nullptr) *failureKind = r.errorKind;
      return Result<std::string>::failure(*r.error);
    }
    if (data.size() > limit) return tooLarge();
    // A short read without the end signal is only a pause of a slow source.
    if (r.end || r.count == 0) break;
  }
  return Result<std::string>::success(std::move(data));
}

}  // namespace zavrin::model
