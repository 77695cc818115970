// Part of text/text_file.h: fromJsonFile.
// JSON translation files: a SAX pass over the bytes builds the ordered tree directly into
// the document's arena (members in order, duplicates kept, numbers as their source text).
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <limits>

#include "text/node_arena.h"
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

  std::string data;
  NodeArena arena;
  TextEntry topEntry{"TOP", true, {}};
};

bool isRegexSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Replaces every ",\s*?\n\s*}" (leftmost first, not overlapping) by "}": a comma whose run
// of white space up to a closing brace holds a line feed.
void removeTrailingCommas(std::string& text) {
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
  TreeBuilder(NodeArena& arena, bool mayHoldSurrogates)
      : arena_(arena), mayHoldSurrogates_(mayHoldSurrogates) {}

  const TextNode& root() const { return root_; }
  const std::string& error() const { return error_; }

  bool Null() { return add(TextNode::scalar(kNull)); }
  bool Bool(bool b) { return add(TextNode::scalar(b ? kTrue : kFalse)); }
  // Numbers arrive as their source text only (RawNumber).
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return addScalar(std::string_view(text, length));
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view s(text, length);
    if (!checkDecoded(s)) return false;
    return addScalar(s);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view s(text, length);
    if (!checkDecoded(s)) return false;
    key_ = arena_.copy(s);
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

  bool addScalar(std::string_view text) { return add(TextNode::scalar(arena_.copy(text))); }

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
  if (allowTrailingComma) removeTrailingCommas(data);

  auto document = std::make_unique<JsonDocument>();
  document->data = std::move(data);
  const std::string& text = document->data;
  const size_t start = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;

  // The reader stops at a NUL byte as at the end of the text; no JSON text holds one.
  if (const void* nul = std::memchr(text.data(), 0, text.size())) {
    const size_t offset = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    return R::failure("Error parsing JSON File: Invalid value (a NUL byte)" +
                      atOffset(text, offset));
  }

  TreeBuilder builder(document->arena, hasSurrogateEscape(text));
  rapidjson::Reader reader;
  rapidjson::StringStream stream(text.c_str() + start);
  const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, builder);
  if (result.IsError()) {
    const std::string description = builder.error().empty() ? describe(result) : builder.error();
    return R::failure("Error parsing JSON File: " + description +
                      atOffset(text, start + result.Offset()));
  }
  document->topEntry.value = builder.root();
  return R::success(std::move(document));
}

}  // namespace zavrin::text
