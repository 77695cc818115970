// Part of text/text_file.h: fromYamlFile.
// YAML translation files: libyaml's event stream is composed into the ordered tree in one
// pass. Anchored subtrees are shared, not copied; merge keys ("<<") are spliced in place;
// plain scalars are resolved by the YAML 1.1 rules of yaml_scalar.h.
#include <tbb/parallel_for.h>
#include <yaml.h>

#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "text/node_arena.h"
#include "text/quoted_text.h"
#include "text/source_map.h"
#include "text/text_file.h"
#include "text/text_position.h"
#include "text/utf8.h"
#include "text/yaml_scalar.h"

namespace zavrin::text {

namespace {

// Mappings and sequences nested deeper than this end the parse with an error; real
// translation files use four levels.
constexpr size_t kMaxYamlDepth = 1000;

// Aliases may stand for at most this many nodes in all (each alias counts every node of
// the subtree it names). Shared subtrees keep memory small, but whoever walks the tree
// pays for the expansion, so an alias bomb ends here with an error.
constexpr uint64_t kMaxAliasExpansion = 1'000'000;

constexpr std::string_view kYamlTagPrefix = "tag:yaml.org,2002:";

constexpr std::string_view kYes = "Yes";
constexpr std::string_view kNo = "No";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Scalars longer than this end the parse with an error: a text's length is kept in 32 bits
// (a file holds at most that many bytes, but escapes such as \L grow when decoded).
constexpr size_t kMaxScalarBytes = std::numeric_limits<uint32_t>::max();

// Owns the file's bytes, which most texts of the tree are views into, and the arenas of
// everything else. Never moved once composing starts.
class YamlDocument final : public TextDocument {
 public:
  explicit YamlDocument(std::string text) : data(std::move(text)) {}
  tpItem top() const override { return tpItem(&topEntry, TreeSyntax::YAML); }
  std::vector<LineColumn> locate(std::span<const char* const> places) const override {
    return map.locate(places, topEntry.value);
  }
  std::string_view source() const override { return map.data(); }
  std::optional<uint64_t> sourceOffset(const char* place) const override {
    return map.offset(place);
  }

  const std::string data;
  NodeArena arena;
  std::vector<std::unique_ptr<NodeArena>> pieceArenas;  // of a file parsed in pieces
  SourceMap map;
  TextEntry topEntry{"TOP", true, {}};
};

// A finished node with what its parent needs to know about it.
struct Composed {
  TextNode node;
  bool scalar = false;
  uint64_t weight = 1;    // nodes it stands for, aliased subtrees expanded
  bool isString = false;  // a scalar that reads as a string (null included)
  bool isNull = false;
  bool isMergeKey = false;  // the plain scalar "<<" (or one tagged !!merge)
};

// One entry while its mapping is open; `merge` marks the value of a merge key, which is
// spliced into the mapping when it closes.
struct OpenEntry {
  TextEntry entry;
  bool merge = false;
};

struct Frame {
  TextNode::Kind kind;
  size_t first;  // its first entry on the shared stack
  yaml_mark_t start;
  std::string anchor;
  uint64_t weight = 1;
  bool hasMerge = false;
  bool haveKey = false;  // a mapping whose last key still waits for its value
  Composed key;
};

struct KeyText {
  std::string_view text;
  bool isString;
  bool operator==(const KeyText&) const = default;
};
struct KeyTextHash {
  size_t operator()(const KeyText& k) const {
    return std::hash<std::string_view>()(k.text) ^ static_cast<size_t>(k.isString);
  }
};
using KeySet = std::unordered_set<KeyText, KeyTextHash>;

// A key that is a mapping or a sequence has no text and never equals another key.
bool isScalarKey(const TextEntry& e) {
  return e.nameIsString || e.nameSize != 0;
}

std::string at(const yaml_mark_t& mark) {
  return atLineColumn(mark.line + 1, mark.column + 1);
}

class Composer {
 public:
  // `data` outlives the tree: scalar texts that are its very bytes are views into it.
  // Texts copied into `arena` are entered in `map` with their offsets in `data`.
  Composer(std::string_view data, NodeArena& arena, SourceMap& map)
      : data_(data), arena_(arena), map_(map) {}

  // The document's top-level mapping, or the error description.
  std::optional<TextNode> compose(std::string& error);
  // After compose: the nodes aliases stood for, and whether the top-level mapping had a
  // merge key.
  uint64_t aliasExpansion() const { return aliasExpansion_; }
  bool topHadMerge() const { return topHadMerge_; }

 private:
  bool handle(const yaml_event_t& event);
  bool scalar(const yaml_event_t& event);
  bool alias(const yaml_event_t& event);
  bool open(const yaml_event_t& event, TextNode::Kind kind, const yaml_char_t* anchor);
  bool close();
  bool add(const Composed& composed, const yaml_mark_t& mark);
  const TextEntry* spliceMerges(const Frame& frame, size_t& count);
  void remember(const char* anchor, const Composed& composed);
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  std::string parserError(const yaml_parser_t& parser) const;
  std::string_view keep(std::string_view text, const yaml_event_t& event);
  std::string_view copyAt(std::string_view text, const yaml_event_t& event);
  size_t byteOffset(size_t characters);

  std::string_view data_;
  // Where the character the last byteOffset call found starts: libyaml's marks count
  // characters, the views need bytes. Marks only grow, so the walk is once over the data.
  size_t cursorCharacters_ = 0;
  size_t cursorBytes_ = 0;
  NodeArena& arena_;
  SourceMap& map_;
  std::vector<OpenEntry> entries_;
  std::vector<Frame> frames_;
  std::unordered_map<std::string, Composed> anchors_;
  uint64_t aliasExpansion_ = 0;
  bool topHadMerge_ = false;
  int documents_ = 0;
  bool haveRoot_ = false;
  Composed root_;
  yaml_mark_t rootMark_{};
  std::string converted_;
  std::string error_;
};

std::optional<TextNode> Composer::compose(std::string& error) {
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) {
    error = "out of memory";
    return std::nullopt;
  }
  // libyaml skips a byte order mark without counting it as a character.
  cursorBytes_ = data_.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(data_.data()),
                               data_.size());
  bool ok = true;
  bool done = false;
  while (ok && !done) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      error_ = parserError(parser);
      ok = false;
      break;
    }
    done = event.type == YAML_STREAM_END_EVENT;
    ok = handle(event);
    yaml_event_delete(&event);
  }
  yaml_parser_delete(&parser);
  if (!ok) {
    error = std::move(error_);
    return std::nullopt;
  }
  if (!haveRoot_ || root_.isNull) return TextNode::list(TextNode::Mapping, nullptr, 0);
  if (root_.scalar || root_.node.kind != TextNode::Mapping) {
    error = "the top level is not a mapping" + at(rootMark_);
    return std::nullopt;
  }
  return root_.node;
}

size_t Composer::byteOffset(size_t characters) {
  if (characters < cursorCharacters_) {  // never seen; start again rather than trust it
    cursorCharacters_ = 0;
    cursorBytes_ = data_.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  }
  // Locals, so that the loops keep them in registers.
  const char* const bytes = data_.data();
  const size_t size = data_.size();
  size_t at = cursorBytes_;
  size_t counted = cursorCharacters_;
  // Eight bytes at a time while they hold no more characters than are wanted: every byte
  // but a UTF-8 continuation byte (10xxxxxx) starts a character.
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  while (at + 8 <= size) {
    uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    size_t starts = 8;
    if (word & kHighBits) {
      // One bit 0 per continuation byte; the multiplication sums the eight bytes into the
      // top one (no popcount instruction in the baseline instruction set).
      const uint64_t continuations = (word & ~(word << 1) & kHighBits) >> 7;
      starts -= static_cast<size_t>((continuations * 0x0101010101010101ULL) >> 56);
    }
    if (counted + starts > characters) break;
    counted += starts;
    at += 8;
  }
  for (; at < size; ++at) {
    if ((static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) continue;
    if (counted == characters) break;
    ++counted;
  }
  cursorBytes_ = at;
  cursorCharacters_ = counted;
  return at;
}

// The text as it lives in the tree: a view into the file's bytes where the scalar's
// source is exactly these bytes (a plain scalar, or a quoted one, on one line without
// escapes), which the comparison proves; otherwise a copy in the arena.
// An empty text is an empty view at the scalar's place, so that it can still be located.
std::string_view Composer::keep(std::string_view text, const yaml_event_t& event) {
  const auto style = event.data.scalar.style;
  if (style == YAML_PLAIN_SCALAR_STYLE || style == YAML_SINGLE_QUOTED_SCALAR_STYLE ||
      style == YAML_DOUBLE_QUOTED_SCALAR_STYLE) {
    const size_t at = byteOffset(event.start_mark.index) + (style != YAML_PLAIN_SCALAR_STYLE);
    if (at <= data_.size() && data_.size() - at >= text.size() &&
        (text.empty() || std::memcmp(data_.data() + at, text.data(), text.size()) == 0))
      return data_.substr(at, text.size());
  }
  return copyAt(text, event);
}

// A copy in the arena, entered in the source map at the scalar's start.
std::string_view Composer::copyAt(std::string_view text, const yaml_event_t& event) {
  const size_t at = byteOffset(event.start_mark.index);
  if (text.empty()) return data_.substr(std::min(at, data_.size()), 0);
  const std::string_view copy = arena_.copy(text);
  map_.addCopy(copy.data(), at);
  return copy;
}

std::string Composer::parserError(const yaml_parser_t& parser) const {
  const std::string problem = parser.problem ? parser.problem : "unknown error";
  switch (parser.error) {
    case YAML_MEMORY_ERROR:
      return "out of memory";
    case YAML_READER_ERROR: {
      std::string text = problem;
      if (parser.problem_value != -1) {
        char code[16];
        std::snprintf(code, sizeof code, " (#%X)", static_cast<unsigned>(parser.problem_value));
        text += code;
      }
      return text + atOffset(data_, parser.problem_offset);
    }
    default: {
      std::string text;
      if (parser.context) text = parser.context + at(parser.context_mark) + ": ";
      return text + problem + at(parser.problem_mark);
    }
  }
}

bool Composer::handle(const yaml_event_t& event) {
  switch (event.type) {
    case YAML_DOCUMENT_START_EVENT:
      if (++documents_ > 1)
        return fail("a second document starts" + at(event.start_mark) +
                    "; a translation file holds one document");
      return true;
    case YAML_SCALAR_EVENT:
      return scalar(event);
    case YAML_ALIAS_EVENT:
      return alias(event);
    case YAML_MAPPING_START_EVENT:
      return open(event, TextNode::Mapping, event.data.mapping_start.anchor);
    case YAML_SEQUENCE_START_EVENT:
      return open(event, TextNode::Sequence, event.data.sequence_start.anchor);
    case YAML_MAPPING_END_EVENT:
    case YAML_SEQUENCE_END_EVENT:
      return close();
    default:
      return true;
  }
}

bool Composer::scalar(const yaml_event_t& event) {
  const auto& s = event.data.scalar;
  const std::string_view text(reinterpret_cast<const char*>(s.value), s.length);
  const char* tag = reinterpret_cast<const char*>(s.tag);
  const bool plain = s.style == YAML_PLAIN_SCALAR_STYLE;

  ScalarKind kind = ScalarKind::String;
  bool decoded = false;  // a !!binary text, now in converted_
  Composed composed;
  if (tag == nullptr) {
    if (plain) {
      kind = resolvePlainScalar(text, converted_);
      composed.isMergeKey = kind == ScalarKind::String && text == "<<";
    }
  } else if (std::string_view t(tag); t.starts_with(kYamlTagPrefix)) {
    const std::string_view name = t.substr(kYamlTagPrefix.size());
    ScalarKind wanted = ScalarKind::String;
    if (name == "null") {
      wanted = ScalarKind::Null;
    } else if (name == "bool") {
      wanted = ScalarKind::Bool;
    } else if (name == "int") {
      wanted = ScalarKind::Int;
    } else if (name == "float") {
      wanted = ScalarKind::Float;
    } else if (name == "merge") {
      composed.isMergeKey = true;
    } else if (name == "binary") {
      std::optional<std::string> bytes = decodeBase64(text);
      if (!bytes) return fail("the !!binary value is not valid base64" + at(event.start_mark));
      if (!isValidUtf8(*bytes))
        return fail("the !!binary value does not decode to UTF-8 text" + at(event.start_mark));
      converted_ = std::move(*bytes);
      decoded = true;
    }
    if (wanted != ScalarKind::String) {
      if (!resolveAs(wanted, text, converted_))
        return fail(quotedName(text) + " is not a valid !!" + std::string(name) + " value" +
                    at(event.start_mark));
      kind = wanted;
    }
  }
  // Any other tag (local or unknown) leaves the scalar a string as written.

  composed.isString = countsAsString(kind);
  composed.isNull = kind == ScalarKind::Null;
  composed.scalar = true;
  if (composed.isNull) {
    composed.node = TextNode::scalar(keep("", event));
  } else if (kind == ScalarKind::Bool) {
    composed.node = TextNode::scalar(copyAt(converted_ == "Yes" ? kYes : kNo, event));
  } else {
    const bool asWritten = kind == ScalarKind::String && !decoded;
    const std::string_view final = asWritten ? text : std::string_view(converted_);
    if (final.size() > kMaxScalarBytes)
      return fail("more than 4294967295 bytes in one scalar" + at(event.start_mark));
    composed.node = TextNode::scalar(keep(final, event));
  }
  if (s.anchor) remember(reinterpret_cast<const char*>(s.anchor), composed);
  return add(composed, event.start_mark);
}

void Composer::remember(const char* anchor, const Composed& composed) {
  Composed stored = composed;
  stored.isMergeKey = false;
  anchors_.insert_or_assign(std::string(anchor), stored);
}

bool Composer::alias(const yaml_event_t& event) {
  const std::string name(reinterpret_cast<const char*>(event.data.alias.anchor));
  const auto found = anchors_.find(name);
  if (found == anchors_.end()) {
    for (const Frame& f : frames_)
      if (f.anchor == name)
        return fail("the alias " + quotedName(name) + " refers to a node that contains it" +
                    at(event.start_mark));
    return fail("the alias " + quotedName(name) + " names no anchor" + at(event.start_mark));
  }
  aliasExpansion_ += found->second.weight;
  if (aliasExpansion_ > kMaxAliasExpansion)
    return fail("aliases expand to more than " + std::to_string(kMaxAliasExpansion) + " nodes" +
                at(event.start_mark));
  return add(found->second, event.start_mark);
}

bool Composer::open(const yaml_event_t& event, TextNode::Kind kind, const yaml_char_t* anchor) {
  if (frames_.size() >= kMaxYamlDepth)
    return fail("mappings and sequences nested deeper than " + std::to_string(kMaxYamlDepth) +
                " levels" + at(event.start_mark));
  Frame& frame = frames_.emplace_back();
  frame.kind = kind;
  frame.first = entries_.size();
  frame.start = event.start_mark;
  if (anchor) frame.anchor = reinterpret_cast<const char*>(anchor);
  return true;
}

bool Composer::close() {
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  size_t count = entries_.size() - frame.first;
  const TextEntry* entries = nullptr;
  if (frames_.empty()) topHadMerge_ = frame.hasMerge;
  if (frame.hasMerge) {
    entries = spliceMerges(frame, count);
  } else if (count) {
    TextEntry* copy = arena_.allocateArray<TextEntry>(count);
    for (size_t i = 0; i < count; ++i) copy[i] = entries_[frame.first + i].entry;
    entries = copy;
  }
  entries_.resize(frame.first);
  if (count > std::numeric_limits<uint32_t>::max())
    return fail("more than 4294967295 entries in one mapping or sequence" + at(frame.start));

  Composed composed;
  composed.node = TextNode::list(frame.kind, entries, static_cast<uint32_t>(count));
  composed.weight = frame.weight;
  if (!frame.anchor.empty()) remember(frame.anchor.c_str(), composed);
  return add(composed, frame.start);
}

// The mapping's entries with every merge value spliced in where its key stood. A merged
// pair gives way to a key of the mapping itself, and to a key that an earlier merged
// mapping (earlier in a sequence, or under an earlier merge key) already gave.
const TextEntry* Composer::spliceMerges(const Frame& frame, size_t& count) {
  KeySet local;
  for (size_t i = frame.first; i < entries_.size(); ++i) {
    const OpenEntry& e = entries_[i];
    if (!e.merge && isScalarKey(e.entry)) local.insert({e.entry.name(), e.entry.nameIsString});
  }
  std::vector<TextEntry> out;
  KeySet merged;
  auto mergeOne = [&](const TextNode& source) {
    KeySet given;
    for (uint32_t j = 0; j < source.count; ++j) {
      const TextEntry& e = source.entries()[j];
      if (isScalarKey(e)) {
        const KeyText key{e.name(), e.nameIsString};
        if (local.contains(key) || merged.contains(key)) continue;
        given.insert(key);
      }
      out.push_back(e);
    }
    merged.merge(given);
  };
  for (size_t i = frame.first; i < entries_.size(); ++i) {
    const OpenEntry& e = entries_[i];
    if (!e.merge) {
      out.push_back(e.entry);
    } else if (e.entry.value.kind == TextNode::Mapping) {
      mergeOne(e.entry.value);
    } else {
      for (uint32_t j = 0; j < e.entry.value.count; ++j) mergeOne(e.entry.value.entries()[j].value);
    }
  }
  count = out.size();
  if (out.empty()) return nullptr;
  TextEntry* copy = arena_.allocateArray<TextEntry>(out.size());
  std::copy(out.begin(), out.end(), copy);
  return copy;
}

bool Composer::add(const Composed& composed, const yaml_mark_t& mark) {
  if (frames_.empty()) {
    root_ = composed;
    rootMark_ = mark;
    haveRoot_ = true;
    return true;
  }
  Frame& frame = frames_.back();
  frame.weight += composed.weight;
  if (frame.kind == TextNode::Sequence) {
    entries_.push_back(OpenEntry{TextEntry({}, false, composed.node), false});
    return true;
  }
  if (!frame.haveKey) {
    frame.haveKey = true;
    frame.key = composed;
    return true;
  }
  frame.haveKey = false;
  const Composed& key = frame.key;
  // A key that is a mapping or a sequence has no text.
  const std::string_view name = key.scalar ? key.node.text() : std::string_view();
  const TextEntry entry(name, key.scalar && key.isString, composed.node);
  if (!key.isMergeKey) {
    entries_.push_back(OpenEntry{entry, false});
    return true;
  }
  const TextNode& value = composed.node;
  bool mergeable = value.kind == TextNode::Mapping;
  if (value.kind == TextNode::Sequence) {
    mergeable = true;
    for (uint32_t i = 0; i < value.count; ++i)
      mergeable &= value.entries()[i].value.kind == TextNode::Mapping;
  }
  if (!mergeable)
    return fail("the value of a merge key must be a mapping or a sequence of mappings" + at(mark));
  entries_.push_back(OpenEntry{entry, true});
  frame.hasMerge = true;
  return true;
}

// Large files are parsed in pieces at once, each piece a run of top-level keys of about
// this many bytes (and at most kMaxPieces pieces). Small enough that a file of 1 MB, the
// default language everyone waits for or the one file a watch compiles, spreads over
// eight cores; a piece costs one parser set-up and one arena, nothing per byte.
constexpr size_t kPieceBytes = 128 * 1024;
constexpr size_t kMaxPieces = 64;

bool startsWith(std::string_view data, size_t at, std::string_view text) {
  return data.substr(at, text.size()) == text;
}

// Where a file may be cut into pieces: starts of lines that begin, at column 0, with a
// letter, digit or underscore, as top-level keys are written. The first piece starts at 0.
// No cut at all in a file with a directive or a document marker at the start of a line.
std::vector<size_t> pieceStarts(std::string_view data) {
  std::vector<size_t> starts{0};
  const size_t target = std::max(kPieceBytes, data.size() / kMaxPieces + 1);
  for (size_t at = 0; at < data.size();) {
    if (data[at] == '%' || startsWith(data, at, "---") || startsWith(data, at, "...")) return {0};
    const auto c = static_cast<unsigned char>(data[at]);
    const bool keyLine =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (keyLine && at - starts.back() >= target) starts.push_back(at);
    const size_t end = data.find('\n', at);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return starts;
}

// The top-level mapping composed piece by piece, or null when that cannot be trusted to
// give what one pass gives: any piece that fails, is no mapping, has a top-level merge key,
// or aliases that together exceed the bound. Each piece is a run of whole top-level
// pairs, so in every other case the pieces' pairs in order are the document's pairs (a cut
// inside a quoted or flow value leaves a piece that fails to parse); an alias to an anchor
// of another piece fails too. One pass then decides, and reports errors as it always does.
std::optional<TextNode> composeInPieces(const std::vector<size_t>& starts, YamlDocument& document) {
  const std::string_view data = document.data;
  struct Piece {
    std::optional<TextNode> top;
    uint64_t aliasExpansion = 0;
    bool trusted = false;
  };
  std::vector<Piece> pieces(starts.size());
  std::vector<SourceMap> maps(starts.size());
  document.pieceArenas.resize(starts.size());
  for (auto& arena : document.pieceArenas) arena = std::make_unique<NodeArena>();
  tbb::parallel_for(size_t{0}, starts.size(), [&](size_t i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : data.size();
    Composer composer(data.substr(starts[i], end - starts[i]), *document.pieceArenas[i], maps[i]);
    std::string error;
    Piece& piece = pieces[i];
    piece.top = composer.compose(error);
    piece.aliasExpansion = composer.aliasExpansion();
    piece.trusted = piece.top && piece.top->kind == TextNode::Mapping && piece.top->count > 0 &&
                    !composer.topHadMerge();
  });
  uint64_t aliases = 0;
  uint64_t count = 0;
  for (const Piece& piece : pieces) {
    if (!piece.trusted) return std::nullopt;
    aliases += piece.aliasExpansion;
    count += piece.top->count;
  }
  if (aliases > kMaxAliasExpansion || count > std::numeric_limits<uint32_t>::max())
    return std::nullopt;
  for (size_t i = 0; i < maps.size(); ++i) document.map.addCopies(maps[i], starts[i]);
  TextEntry* entries = document.arena.allocateArray<TextEntry>(count);
  size_t next = 0;
  for (const Piece& piece : pieces) {
    std::copy(piece.top->entries(), piece.top->entries() + piece.top->count, entries + next);
    next += piece.top->count;
  }
  return TextNode::list(TextNode::Mapping, entries, static_cast<uint32_t>(count));
}

}  // namespace

Result<std::unique_ptr<TextDocument>> fromYamlFile(std::string data) {
  using R = Result<std::unique_ptr<TextDocument>>;
  if (!isValidUtf8(data)) return R::failure("File is not utf8 valid");
  auto document = std::make_unique<YamlDocument>(std::move(data));
  document->map.setData(document->data, TreeSyntax::YAML);
  if (const auto starts = pieceStarts(document->data); starts.size() > 1) {
    if (const std::optional<TextNode> top = composeInPieces(starts, *document)) {
      document->topEntry.value = *top;
      document->map.finish();
      return R::success(std::move(document));
    }
    // One pass decides; what the pieces built is not needed.
    document->pieceArenas.clear();
  }
  Composer composer(document->data, document->arena, document->map);
  std::string error;
  const std::optional<TextNode> top = composer.compose(error);
  if (!top) return R::failure("Error parsing YAML File: " + error);
  document->topEntry.value = *top;
  document->map.finish();
  return R::success(std::move(document));
}

}  // namespace zavrin::text
