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
#include "text/text_file.h"

namespace zavrin::text {

class SourceMap {
 public:
  // `data`: the bytes the tree's views point into (they must outlive the map). `syntax`:
  // whose counting the places follow, so that they agree with the reader's own errors.
  // YAML: a leading byte order mark takes no column, and a line ends at LF, CR, CR LF, NEL,
  // LS or PS, as libyaml counts; JSON: only LF ends a line, as in the JSON reader's errors.
  void setData(std::string_view data, TreeSyntax syntax) {
    data_ = data;
    syntax_ = syntax;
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

  // The place of each pointer: a text's first byte (a quoted one's opening quote), a byte
  // inside a text that stands in the file as written (that byte), or line 0 for a pointer
  // into no text of the tree. `tree`, the tree's root, tells the first byte of a text from
  // a byte inside one that follows a quote character.
  std::vector<LineColumn> locate(std::span<const char* const> places, const TextNode& tree) const;
  // The place in the file of byte `offset` of the data (past the end: the end).
  LineColumn placeOf(uint64_t offset) const;

  // The bytes given to setData, and where in them a text starts (as locate places it);
  // nullopt for a pointer that is no text of the tree.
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
  // Where a copied text starts in the file, if `place` is the first byte of one.
  std::optional<uint64_t> copyOffset(const char* place) const;
  // Where `place` points in the data, or kNowhere.
  uint64_t viewOffset(const char* place) const;
  // A text's place, `place` being its first byte: a quote before it is its opening quote.
  uint64_t offsetOf(const char* place) const;
  // The places of `wanted`'s offsets, which are sorted, into `result` at their indexes.
  void count(std::span<const std::pair<uint64_t, size_t>> wanted,
             std::vector<LineColumn>& result) const;

  std::string_view data_;
  TreeSyntax syntax_ = TreeSyntax::JSON;
  std::vector<std::pair<const char*, uint64_t>> copies_;  // sorted by finish()
  std::vector<Cut> cuts_;                                 // in offset order
};

}  // namespace zavrin::text
