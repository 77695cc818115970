// Part of text/text_file.h: fromJsonFile.
// JSON translation files: a SAX pass over the bytes builds the ordered tree directly into
// the document's arena (members in order, duplicates kept, numbers as their source text).
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "text/node_arena.h"
#include "text/source_map.h"
#include "text/text_file.h"
#include "text/text_position.h"
#include "text/utf8.h"

namespace zavrin::text {

namespace {

// Objects and arrays nested deeper than this end the parse with an error; real
// translation files use four levels.
constexpr size_t kMaxJsonDepth = 1000;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";
constexpr std::string_view kNull = "null";

class JsonDocument final : public TextDocument {
 public:
  tpItem top() const override { return tpItem(&topEntry, TreeSyntax::JSON); }
  std::vector<LineColumn> locate(std::span<const char* const> places) const override {
    return map.locate(places, topEntry.value);
  }
  std::string_view source() const override { return map.data(); }
  std::optional<uint64_t> sourceOffset(const char* place) const override {
    return map.offset(place);
  }

  std::string data;
  NodeArena arena;
  SourceMap map;
  TextEntry topEntry{"TOP", true, {}};
};

bool isRegexSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Replaces every ",\s*?\n\s*}" (leftmost first, not overlapping) by "}": a comma whose run
// of white space up to a closing brace holds a line feed. Each replacement is entered in
// `map` as a cut, so that places after it are counted as they stand in the file.
void removeTrailingCommas(std::string& text, SourceMap& map) {
  std::string out;
  size_t copied = 0;
  for (size_t comma = text.find(','); comma != std::string::npos;
       comma = text.find(',', comma + 1)) {
    size_t i = comma + 1;
    bool lineFeed = false;
    while (i < text.size() && isRegexSpace(text[i])) lineFeed |= text[i++] == '\n';
    if (!lineFeed || i == text.size() || text[i] != '}') continue;
    if (out.empty()) out.reserve(text.size());
    out.append(text, copied, comma - copied);
    const std::string_view space(text.data() + comma + 1, i - comma - 1);
    map.addCut(out.size(), static_cast<uint32_t>(std::count(space.begin(), space.end(), '\n')),
               static_cast<uint32_t>(space.size() - space.rfind('\n')));
    out += '}';
    copied = i + 1;
    comma = i;
  }
  if (copied == 0) return;
  out.append(text, copied, std::string::npos);
  text = std::move(out);
}

// True when the text holds an escape \uD... or \ud..., the form of every UTF-16 surrogate.
bool hasSurrogateEscape(std::string_view text) {
  for (size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 2)) {
    if (i + 2 < text.size() && text[i + 1] == 'u' && (text[i + 2] == 'd' || text[i + 2] == 'D'))
      return true;
  }
  return false;
}

// Builds the tree: each open object or array keeps its entries on one shared stack until
// it closes, then they move to the arena as one contiguous array.
class TreeBuilder {
 public:
  // `stream` reads `data`; texts that stand in it as they are written stay views into it,
  // the others are copied and entered in `map`.
  TreeBuilder(NodeArena& arena, bool mayHoldSurrogates, const rapidjson::StringStream& stream,
              std::string_view data, SourceMap& map)
      : arena_(arena),
        mayHoldSurrogates_(mayHoldSurrogates),
        stream_(stream),
        data_(data),
        map_(map) {}

  const TextNode& root() const { return root_; }
  const std::string& error() const { return error_; }

  // The stream stands just after the literal.
  bool Null() { return add(TextNode::scalar(literal(kNull))); }
  bool Bool(bool b) { return add(TextNode::scalar(literal(b ? kTrue : kFalse))); }
  // Numbers arrive as their source text only (RawNumber).
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  // The number's own bytes in the text (this reader's number scan hands them over).
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return add(TextNode::scalar(std::string_view(text, length)));
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view s(text, length);
    if (!checkDecoded(s)) return false;
    return add(TextNode::scalar(keepString(s)));
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view s(text, length);
    if (!checkDecoded(s)) return false;
    key_ = keepString(s);
    return true;
  }
  bool StartObject() { return open(); }
  bool EndObject(rapidjson::SizeType) { return close(TextNode::Mapping); }
  bool StartArray() { return open(); }
  bool EndArray(rapidjson::SizeType) { return close(TextNode::Sequence); }

 private:
  struct Frame {
    size_t first;          // its first entry on entries_
    std::string_view key;  // its own name in the enclosing object
  };

  // An escape such as \uDC00 decodes to a lone surrogate, which is not UTF-8 text. Only
  // files with a \uD or \ud escape can hold one, and only texts holding the byte 0xED.
  bool checkDecoded(std::string_view s) {
    if (!mayHoldSurrogates_ || s.find('\xED') == std::string_view::npos || isValidUtf8(s))
      return true;
    error_ = "Invalid escape: a lone UTF-16 surrogate";
    return false;
  }

  uint64_t streamOffset() const { return static_cast<uint64_t>(stream_.src_ - data_.data()); }

  std::string_view literal(std::string_view text) {
    const uint64_t end = streamOffset();
    if (end >= text.size() && data_.substr(end - text.size(), text.size()) == text)
      return data_.substr(end - text.size(), text.size());
    return arena_.copy(text);
  }

  // A decoded string: while its callback runs the stream still stands at its opening quote
  // (the reader works on a copy of it). Without a backslash among its bytes there, the text
  // is those very bytes.
  std::string_view keepString(std::string_view decoded) {
    const uint64_t quote = streamOffset();
    const uint64_t begin = quote + 1;
    if (quote < data_.size() && data_[quote] == '"' && data_.size() - begin >= decoded.size()) {
      const std::string_view source = data_.substr(begin, decoded.size());
      if (source.find('\\') == std::string_view::npos && source == decoded) return source;
    }
    if (decoded.empty()) return {};
    const std::string_view copy = arena_.copy(decoded);
    if (quote < data_.size()) map_.addCopy(copy.data(), quote);
    return copy;
  }

  bool add(const TextNode& node) {
    if (frames_.empty()) {
      root_ = node;
    } else {
      entries_.push_back(TextEntry{key_, true, node});
      key_ = {};
    }
    return true;
  }

  bool open() {
    if (frames_.size() >= kMaxJsonDepth) {
      error_ = "Objects and arrays nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    frames_.push_back(Frame{entries_.size(), key_});
    key_ = {};
    return true;
  }

  bool close(TextNode::Kind kind) {
    const Frame frame = frames_.back();
    frames_.pop_back();
    const size_t count = entries_.size() - frame.first;
    if (count > std::numeric_limits<uint32_t>::max()) {
      error_ = "More than 4294967295 members in one object or array";
      return false;
    }
    TextEntry* entries = nullptr;
    if (count) {
      entries = arena_.allocateArray<TextEntry>(count);
      std::memcpy(entries, entries_.data() + frame.first, count * sizeof(TextEntry));
    }
    entries_.resize(frame.first);
    key_ = frame.key;
    return add(TextNode::list(kind, entries, static_cast<uint32_t>(count)));
  }

  NodeArena& arena_;
  const bool mayHoldSurrogates_;
  const rapidjson::StringStream& stream_;
  std::string_view data_;
  SourceMap& map_;
  std::vector<TextEntry> entries_;
  std::vector<Frame> frames_;
  std::string_view key_;
  TextNode root_;
  std::string error_;
};

// The reader's flags: iterative, so that nesting never exhausts the stack; numbers handed
// over as their source text.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

std::string describe(const rapidjson::ParseResult& result) {
  std::string text = rapidjson::GetParseError_En(result.Code());
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace
}  // namespace zavrin::text

// RapidJSON computes a double for every number on the way, also when it hands over only
// the source text, and refuses a number beyond a double's range ("Number too big to be
// stored in double": 1e400, an integer of 311 digits). Only the text is kept here, so this
// reader's own number scan takes the place of RapidJSON's: the same grammar, the same error
// codes at the same offsets, and the text handed over whatever its value. The text of a
// document is NUL-terminated and holds no other NUL byte, so the scan needs no length.
template <>
template <>
void rapidjson::Reader::ParseNumber<zavrin::text::kParseFlags>(rapidjson::StringStream& is,
                                                               zavrin::text::TreeBuilder& handler) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const char* const begin = is.src_;
  const char* p = begin;
  const auto fail = [&](rapidjson::ParseErrorCode code, const char* at) {
    SetParseError(code, static_cast<size_t>(at - is.head_));
  };
  if (*p == '-') ++p;
  if (*p == '0') {
    ++p;
  } else if (*p >= '1' && *p <= '9') {
    while (isDigit(*p)) ++p;
  } else {
    return fail(kParseErrorValueInvalid, p);
  }
  if (*p == '.') {
    ++p;
    if (!isDigit(*p)) return fail(kParseErrorNumberMissFraction, p);
    while (isDigit(*p)) ++p;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!isDigit(*p)) return fail(kParseErrorNumberMissExponent, p);
    while (isDigit(*p)) ++p;
  }
  is.src_ = p;
  if (!handler.RawNumber(begin, static_cast<rapidjson::SizeType>(p - begin), false)) {
    fail(kParseErrorTermination, begin);
  }
}

namespace zavrin::text {

Result<std::unique_ptr<TextDocument>> fromJsonFile(std::string data, bool allowTrailingComma) {
  using R = Result<std::unique_ptr<TextDocument>>;
  if (!isValidUtf8(data)) return R::failure("File is not utf8 valid");
  auto document = std::make_unique<JsonDocument>();
  if (allowTrailingComma) removeTrailingCommas(data, document->map);
  document->data = std::move(data);
  const std::string& text = document->data;
  const size_t start = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;

  document->map.setData(text, TreeSyntax::JSON);
  // An error's place in the file as written, also after a removed trailing comma.
  const auto at = [&](uint64_t offset) {
    const LineColumn place = document->map.placeOf(offset);
    return atLineColumn(place.line, place.column);
  };

  // The reader stops at a NUL byte as at the end of the text; no JSON text holds one.
  if (const void* nul = std::memchr(text.data(), 0, text.size())) {
    const size_t offset = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    return R::failure("Error parsing JSON File: Invalid value (a NUL byte)" + at(offset));
  }

  rapidjson::Reader reader;
  rapidjson::StringStream stream(text.c_str() + start);
  TreeBuilder builder(document->arena, hasSurrogateEscape(text), stream, text, document->map);
  const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, builder);
  if (result.IsError()) {
    const std::string description = builder.error().empty() ? describe(result) : builder.error();
    return R::failure("Error parsing JSON File: " + description + at(start + result.Offset()));
  }
  document->topEntry.value = builder.root();
  document->map.finish();
  return R::success(std::move(document));
}

}  // namespace zavrin::text
