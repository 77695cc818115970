// The read of a translation text file: whole when it is of an ordinary size, else in pieces
// that are held only to the first NUL byte.
#include "format/text_read.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "text/utf8.h"

namespace zavrin::format {

using model::ByteSource;
using model::readAll;
using model::ReadResult;
using text::isValidUtf8;
using text::Result;

namespace {

// Bytes asked of the source at a time on the streamed route.
constexpr size_t kPieceBytes = 4 << 20;

// The length of the sequence that byte `first` starts, as its high bits announce it (1 for
// ASCII and for bytes that start none; the validator judges those).
size_t sequenceLength(char first) {
  const auto b = static_cast<unsigned char>(first);
  return (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
}

// How many bytes at the end of `bytes` begin a UTF-8 sequence that later bytes may still
// complete (0 to 3). Cutting there leaves two texts that are valid exactly when their
// concatenation is, since a byte that is no continuation byte always starts a sequence.
size_t unfinishedTail(std::string_view bytes) {
  for (size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
    const char b = bytes[bytes.size() - k];
    if ((static_cast<unsigned char>(b) & 0xC0) == 0x80) continue;
    return sequenceLength(b) > k ? k : 0;
  }
  return 0;
}

// Checks a text that arrives in pieces for UTF-8 validity, holding only a piece and the
// up to three bytes of a sequence cut by its end.
class StreamedUtf8Check {
 public:
  // Takes the next piece; false once the text so far is not valid UTF-8, and then `bad`
  // holds the piece that showed it.
  bool add(std::string_view piece) {
    if (!valid_) return false;
    if (!pending_.empty()) {
      // Completes the sequence cut before with as many bytes as its first byte asks for.
      const size_t need = sequenceLength(pending_[0]) - pending_.size();
      const size_t take = std::min(need, piece.size());
      pending_.append(piece.substr(0, take));
      piece.remove_prefix(take);
      if (take < need) return true;
      if (!isValidUtf8(pending_)) return fail(pending_ + std::string(piece));
      pending_.clear();
    }
    const size_t keep = unfinishedTail(piece);
    if (!isValidUtf8(piece.substr(0, piece.size() - keep))) return fail(std::string(piece));
    pending_.assign(piece.substr(piece.size() - keep));
    return true;
  }
  // At the end of the text: a sequence still cut off is invalid.
  bool finish() {
    if (!valid_ || pending_.empty()) return valid_;
    valid_ = false;
    bad = std::move(pending_);
    return false;
  }
  std::string bad;

 private:
  bool fail(std::string piece) {
    valid_ = false;
    bad = std::move(piece);
    return false;
  }
  std::string pending_;
  bool valid_ = true;
};

}  // namespace

Result<std::string> readTranslationText(ByteSource& source, uint64_t limit,
                                        uint64_t streamAbove) {
  const int64_t hint = source.remainingHint();
  // Small enough to hold whole, or refused by its size before anything is read.
  if ((hint >= 0 && static_cast<uint64_t>(hint) <= streamAbove) ||
      (hint > 0 && static_cast<uint64_t>(hint) > limit)) {
    return readAll(source, limit);
  }
  const auto tooLarge = [limit] {
    return Result<std::string>::failure("File is larger than " + std::to_string(limit) +
                                        " bytes");
  };
  // As in readAll: at most one byte past the limit, or what a bounded source can deliver.
  // Room grows with the bytes that arrive: what the file's size promises is not reserved,
  // since a sparse file promises gigabytes it never delivers before its first NUL byte.
  uint64_t most = limit + 1;
  const int64_t bound = source.remainingBound();
  if (bound >= 0) most = std::min(most, static_cast<uint64_t>(bound));

  std::string data;  // the bytes up to the first NUL byte, or all of them without one
  size_t nul = std::string::npos;
  bool ended = false;
  while (nul == std::string::npos && !ended) {
    const size_t old = data.size();
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kPieceBytes, most - old));
    data.resize(old + want);
    ReadResult r = source.read(reinterpret_cast<uint8_t*>(data.data() + old), want);
    data.resize(old + r.count);
    if (r.error) return Result<std::string>::failure(*r.error);
    if (data.size() > limit) return tooLarge();
    if (const void* at = std::memchr(data.data() + old, 0, r.count)) {
      nul = static_cast<size_t>(static_cast<const char*>(at) - data.data());
    }
    // A short read without the end signal is only a pause of a slow source.
    ended = r.end || r.count == 0;
  }
  if (nul == std::string::npos) return Result<std::string>::success(std::move(data));

  // Past the first NUL only validity counts; the rest is read to its end all the same, so
  // that a failed read or a source above the limit ends as it would have.
  uint64_t total = data.size();
  StreamedUtf8Check check;
  check.add(std::string_view(data).substr(nul + 1));
  data.resize(nul + 1);
  data.shrink_to_fit();
  std::string piece;
  while (!ended) {
    // A hole of a sparse file is NUL bytes, valid as one of them is.
    if (const uint64_t zeros = source.skipZeros(most - total)) {
      total += zeros;
      if (total > limit) return tooLarge();
      check.add(std::string_view("", 1));
    }
    piece.resize(static_cast<size_t>(std::min<uint64_t>(kPieceBytes, most - total)));
    ReadResult r = source.read(reinterpret_cast<uint8_t*>(piece.data()), piece.size());
    piece.resize(r.count);
    if (r.error) return Result<std::string>::failure(*r.error);
    total += r.count;
    if (total > limit) return tooLarge();
    check.add(piece);
    ended = r.end || r.count == 0;
  }
  if (!check.finish()) data += check.bad;
  return Result<std::string>::success(std::move(data));
}

}  // namespace zavrin::format
