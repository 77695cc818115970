// Reading and writing NamespaceHashes.json, and the SHA-1 of a generated file.
#include "go/namespace_hashes.h"

#include <openssl/evp.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/file_stream.h"
#include "text/hex_digit.h"

namespace zavrin::go {

using format::FileSource;
using format::readRegularFile;
using model::ReadResult;
using text::appendHex;
using text::Result;

namespace {

// Bytes of a file read at a time while it is hashed.
constexpr size_t kHashReadBytes = 64 * 1024;

// SHA-1 fills 20 bytes, which makes 40 digits. A byte such as 0x0a has to come out as two digits,
// "0a", or the text would fall short of the length isNamespaceHash demands.
std::string hexDigest(const unsigned char* digest, unsigned int length) {
  std::string out;
  out.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) appendHex(out, digest[i], 2);
  return out;
}

// The JSON writer adds the quotes and escapes quotes, backslashes and control characters. The size
// is passed along, so a zero byte inside a name does not cut it short.
void appendQuoted(std::string& out, std::string_view text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  out.append(buffer.GetString(), buffer.GetSize());
}

// Collects the members of a top-level object as the reader streams them: a member's
// value is kept when it is a hash and its name passes the filter; nested values are walked
// through and dropped. Any top level but an object stops the parse.
class MemberCollector : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MemberCollector> {
 public:
  MemberCollector(NamespaceHashes& out, const NamespaceNameFilter& keep) : out_(out), keep_(keep) {}
  // Numbers, booleans and null arrive here: at the top level they end the parse, deeper they are
  // passed over, so "Main": 5 stores nothing.
  bool Default() { return depth_ > 0; }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (depth_ == 0) return false;
    const std::string_view value(text, length);
    // Since StartArray refuses a top-level array, depth 1 is always directly inside the top-level
    // object. A string in {"a": ["..."]} arrives at depth 2 and is ignored. Assignment lets a
    // later duplicate replace an earlier hash.
    if (depth_ == 1 && nameKept_ && isNamespaceHash(value)) out_[name_] = std::string(value);
    return true;
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    // Keys of nested objects must not overwrite the member name held for depth 1.
    if (depth_ != 1) return true;
    name_.assign(text, length);
    nameKept_ = !keep_ || keep_(name_);
    return true;
  }
  bool StartObject() {
    ++depth_;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --depth_;
    return true;
  }
  bool StartArray() {
    if (depth_ == 0) return false;
    ++depth_;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    --depth_;
    return true;
  }

 private:
  NamespaceHashes& out_;
  // Held by reference, so the filter has to outlive the parse.
  const NamespaceNameFilter& keep_;
  size_t depth_ = 0;
  std::string name_;
  bool nameKept_ = false;
};

}  // namespace

bool isNamespaceHash(std::string_view value) {
  return value.size() == 40 && std::all_of(value.begin(), value.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

NamespaceHashes decodeNamespaceHashes(std::string_view content, const NamespaceNameFilter& keep) {
  NamespaceHashes hashes;
  MemberCollector collector(hashes, keep);
  rapidjson::MemoryStream bytes(content.data(), content.size());
  rapidjson::Reader reader;
  // Iterative: a garbled file nested a million levels deep must not exhaust the stack.
  if (reader.Parse<rapidjson::kParseIterativeFlag>(bytes, collector).IsError()) return {};
  // Reached only when the whole content parsed. An error near the end, even stray text after the
  // closing brace, discards the members already collected.
  return hashes;
}

NamespaceHashes readNamespaceHashes(const std::string& path, const NamespaceNameFilter& keep) {
  Result<std::string> content = readRegularFile(path, kMaxNamespaceHashesFileBytes);
  if (!content.ok()) return {};
  return decodeNamespaceHashes(content.value, keep);
}

std::string encodeNamespaceHashes(const NamespaceHashes& hashes) {
  std::string out = "{\n";
  // Counts down so that the last member gets no comma: with two members it is 1 after the first
  // and 0 after the second. An empty map gives just "{\n}\n".
  size_t left = hashes.size();
  for (const auto& [name, hash] : hashes) {
    out += '\t';
    appendQuoted(out, name);
    out += ": ";
    appendQuoted(out, hash);
    if (--left > 0) out += ',';
    out += '\n';
  }
  out += "}\n";
  return out;
}

std::string sha1Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
  return hexDigest(digest, length);
}

Result<std::string> sha1HexOfFile(const std::string& path) {
  auto opened = FileSource::open(path);
  if (!opened.ok()) return Result<std::string>::failure(*opened.error);
  // The deleter frees the context on every return path, including a read error midway.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1) {
    return Result<std::string>::failure("Could not start a SHA-1 digest");
  }
  std::vector<uint8_t> buffer(kHashReadBytes);
  for (;;) {
    ReadResult piece = opened.value->read(buffer.data(), buffer.size());
    if (piece.error) return Result<std::string>::failure(*piece.error);
    EVP_DigestUpdate(context.get(), buffer.data(), piece.count);
    // Checked after the update, so bytes delivered together with the end mark are still hashed. An
    // empty piece also ends the loop, which could otherwise spin forever.
    if (piece.end || piece.count == 0) break;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Hashing in pieces gives the same digest as sha1Hex over the whole content, so the two results
  // can be compared.
  EVP_DigestFinal_ex(context.get(), digest, &length);
  return Result<std::string>::success(hexDigest(digest, length));
}

}  // namespace zavrin::go
