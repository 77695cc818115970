#include "text/source_map.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace zavrin::text {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isQuote(char c) {
  return c == '"' || c == '\'';
}

}  // namespace

void SourceMap::addCopies(const SourceMap& other, uint64_t shift) {
  for (const auto& [copy, offset] : other.copies_) copies_.emplace_back(copy, offset + shift);
}

void SourceMap::finish() {
  std::sort(copies_.begin(), copies_.end(), [](const auto& a, const auto& b) {
    return std::less<const char*>()(a.first, b.first);
  });
}

uint64_t SourceMap::offsetOf(const char* place) const {
  if (place == nullptr) return kNowhere;
  const auto found = std::lower_bound(
      copies_.begin(), copies_.end(), place,
      [](const auto& entry, const char* p) { return std::less<const char*>()(entry.first, p); });
  if (found != copies_.end() && found->first == place) return found->second;
  const auto p = reinterpret_cast<uintptr_t>(place);
  const auto begin = reinterpret_cast<uintptr_t>(data_.data());
  if (p < begin || p > begin + data_.size()) return kNowhere;
  uint64_t offset = p - begin;
  // A quoted text's view starts after its quote; the place is the quote.
  if (offset > 0 && isQuote(data_[offset - 1])) --offset;
  return offset;
}

std::vector<LineColumn> SourceMap::locate(std::span<const char* const> places) const {
  std::vector<LineColumn> result(places.size());
  std::vector<std::pair<uint64_t, size_t>> wanted;  // (offset, index into places)
  wanted.reserve(places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    const uint64_t offset = offsetOf(places[i]);
    if (offset != kNowhere) wanted.emplace_back(offset, i);
  }
  std::sort(wanted.begin(), wanted.end());
  uint64_t at = 0;
  uint32_t line = 1;
  uint32_t column = 1;
  if (skipBom_ && data_.starts_with(kUtf8Bom)) at = kUtf8Bom.size();
  size_t cut = 0;
  for (const auto& [offset, index] : wanted) {
    const uint64_t target = std::min<uint64_t>(offset, data_.size());
    for (; at < target; ++at) {
      while (cut < cuts_.size() && cuts_[cut].offset == at) {
        line += cuts_[cut].newlines;
        column = cuts_[cut].column;
        ++cut;
      }
      const char c = data_[at];
      if (c == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++column;
      }
    }
    while (cut < cuts_.size() && cuts_[cut].offset == at) {
      line += cuts_[cut].newlines;
      column = cuts_[cut].column;
      ++cut;
    }
    result[index] = LineColumn{line, column};
  }
  return result;
}

}  // namespace zavrin::text
