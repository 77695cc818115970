#include "text/source_map.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <unordered_set>

namespace zavrin::text {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isQuote(char c) {
  return c == '"' || c == '\'';
}

// Which of `candidates` are the first byte of a name or a scalar of the tree under `root`.
// Each mapping or sequence is looked at once, however many aliases share it.
std::unordered_set<const char*> textStartsAmong(const TextNode& root,
                                                const std::unordered_set<const char*>& candidates) {
  std::unordered_set<const char*> found;
  std::unordered_set<const TextEntry*> seen;
  std::vector<const TextNode*> pending{&root};
  while (!pending.empty() && found.size() < candidates.size()) {
    const TextNode& node = *pending.back();
    pending.pop_back();
    if (node.kind == TextNode::Scalar) {
      const char* text = node.text().data();
      if (candidates.contains(text)) found.insert(text);
      continue;
    }
    if (node.count == 0 || !seen.insert(node.entries()).second) continue;
    for (uint32_t i = 0; i < node.count; ++i) {
      const TextEntry& entry = node.entries()[i];
      if (candidates.contains(entry.nameData)) found.insert(entry.nameData);
      pending.push_back(&entry.value);
    }
  }
  return found;
}

// The first byte of a line break of YAML that is no ASCII byte: NEL (U+0085), LS (U+2028)
// or PS (U+2029).
bool startsWideYamlBreak(std::string_view data, uint64_t at) {
  const auto byte = [&](uint64_t k) {
    return k < data.size() ? static_cast<unsigned char>(data[k]) : 0u;
  };
  if (byte(at) == 0xC2) return byte(at + 1) == 0x85;
  return byte(at) == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9);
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

std::optional<uint64_t> SourceMap::copyOffset(const char* place) const {
  const auto found = std::lower_bound(
      copies_.begin(), copies_.end(), place,
      [](const auto& entry, const char* p) { return std::less<const char*>()(entry.first, p); });
  if (found != copies_.end() && found->first == place) return found->second;
  return std::nullopt;
}

uint64_t SourceMap::viewOffset(const char* place) const {
  const auto p = reinterpret_cast<uintptr_t>(place);
  const auto begin = reinterpret_cast<uintptr_t>(data_.data());
  if (place == nullptr || p < begin || p > begin + data_.size()) return kNowhere;
  return p - begin;
}

uint64_t SourceMap::offsetOf(const char* place) const {
  if (place == nullptr) return kNowhere;
  if (const std::optional<uint64_t> copy = copyOffset(place)) return *copy;
  const uint64_t offset = viewOffset(place);
  // A quoted text's view starts after its quote; the place is the quote.
  if (offset != kNowhere && offset > 0 && isQuote(data_[offset - 1])) return offset - 1;
  return offset;
}

std::vector<LineColumn> SourceMap::locate(std::span<const char* const> places,
                                          const TextNode& tree) const {
  std::vector<LineColumn> result(places.size());
  std::vector<std::pair<uint64_t, size_t>> wanted;  // (offset, index into places)
  wanted.reserve(places.size());
  // YAML places just after a quote character, which the tree tells apart: the first byte
  // of a quoted text, or a byte inside a text. A JSON text's view holds no quote (one
  // would be escaped, which makes a copy) and only '"' opens a string.
  std::vector<std::pair<uint64_t, size_t>> afterQuote;
  std::unordered_set<const char*> candidates;
  for (size_t i = 0; i < places.size(); ++i) {
    if (places[i] == nullptr) continue;
    if (const std::optional<uint64_t> copy = copyOffset(places[i])) {
      wanted.emplace_back(*copy, i);
      continue;
    }
    const uint64_t offset = viewOffset(places[i]);
    if (offset == kNowhere) continue;
    if (offset == 0 || !isQuote(data_[offset - 1])) {
      wanted.emplace_back(offset, i);
    } else if (syntax_ == TreeSyntax::JSON) {
      wanted.emplace_back(data_[offset - 1] == '"' ? offset - 1 : offset, i);
    } else {
      afterQuote.emplace_back(offset, i);
      candidates.insert(places[i]);
    }
  }
  if (!candidates.empty()) {
    const std::unordered_set<const char*> starts = textStartsAmong(tree, candidates);
    for (const auto& [offset, index] : afterQuote)
      wanted.emplace_back(starts.contains(places[index]) ? offset - 1 : offset, index);
  }
  std::sort(wanted.begin(), wanted.end());
  count(wanted, result);
  return result;
}

LineColumn SourceMap::placeOf(uint64_t offset) const {
  std::vector<LineColumn> result(1);
  const std::pair<uint64_t, size_t> wanted[] = {{offset, 0}};
  count(wanted, result);
  return result[0];
}

void SourceMap::count(std::span<const std::pair<uint64_t, size_t>> wanted,
                      std::vector<LineColumn>& result) const {
  const bool yaml = syntax_ == TreeSyntax::YAML;
  uint64_t at = 0;
  uint32_t line = 1;
  uint32_t column = 1;
  if (yaml && data_.starts_with(kUtf8Bom)) at = kUtf8Bom.size();
  size_t cut = 0;
  const auto applyCuts = [&] {
    while (cut < cuts_.size() && cuts_[cut].offset == at) {
      line += cuts_[cut].newlines;
      column = cuts_[cut].column;
      ++cut;
    }
  };
  for (const auto& [offset, index] : wanted) {
    const uint64_t target = std::min<uint64_t>(offset, data_.size());
    for (; at < target; ++at) {
      applyCuts();
      const char c = data_[at];
      if (c == '\n') {
        // CR LF is one break, counted at the CR.
        if (!yaml || at == 0 || data_[at - 1] != '\r') ++line;
        column = 1;
      } else if (yaml && (c == '\r' || startsWideYamlBreak(data_, at))) {
        ++line;  // the continuation bytes of NEL, LS and PS take no column
        column = 1;
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++column;
      }
    }
    applyCuts();
    result[index] = LineColumn{line, column};
  }
}

}  // namespace zavrin::text
