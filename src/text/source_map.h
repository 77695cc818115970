// Where the texts of a parsed tree stand in their file, for diagnostics: a text that is a
// view into the file's bytes is found by its pointer, one the reader had to copy (escapes,
// folded lines, resolved booleans) through a small table of copies kept beside the tree.
// Lines and columns are counted only when asked, in one pass for a batch of places.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "text/diagnostic.h"

namespace zavrin::text {

class SourceMap {
 public:
  // `data`: the bytes the tree's views point into (they must outlive the map).
  // `skipBom`: a leading byte order mark takes no column (as the YAML reader counts).
  void setData(std::string_view data, bool skipBom) {
    data_ = data;
    skipBom_ = skipBom;
  }
  // A text copied out of the file: `copy` is its first byte in the tree, `offset` where it
  // starts in the file.
  void addCopy(const char* copy, uint64_t offset) { copies_.emplace_back(copy, offset); }
  void addCopies(const SourceMap& other, uint64_t shift);
  // The file was rewritten before parsing: at `offset` of the rewritten bytes stands a
  // character that stood `newlines` lines further down, at 1-based `column`, in the file.
  void addCut(uint64_t offset, uint32_t newlines, uint32_t column) {
    cuts_.push_back(Cut{offset, newlines, column});
  }
  // After the last addCopy.
  void finish();
  void clearCopies() { copies_.clear(); }

  // The place of each pointer: a text's first byte (a quoted one's opening quote), or line
  // 0 for a pointer that is no text of the tree.
  std::vector<LineColumn> locate(std::span<const char* const> places) const;

  // The bytes given to setData, and where in them a pointer's text starts (as locate places
  // it); nullopt for a pointer that is no text of the tree.
  std::string_view data() const { return data_; }
  std::optional<uint64_t> offset(const char* place) const {
    const uint64_t at = offsetOf(place);
    return at == kNowhere ? std::nullopt : std::optional<uint64_t>(at);
  }

 private:
  struct Cut {
    uint64_t offset;
    uint32_t newlines;
    uint32_t column;
  };
  static constexpr uint64_t kNowhere = UINT64_MAX;
  uint64_t offsetOf(const char* place) const;

  std::string_view data_;
  bool skipBom_ = false;
  std::vector<std::pair<const char*, uint64_t>> copies_;  // sorted by finish()
  std::vector<Cut> cuts_;                                 // in offset order
};

}  // namespace zavrin::text
