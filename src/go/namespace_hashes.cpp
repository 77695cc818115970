// Reading and writing NamespaceHashes.json, and the SHA-1 of a generated file.
#include "go/namespace_hashes.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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

// Each digest byte becomes two characters, so the 20 bytes of a SHA-1 give a string of 40.
std::string hexDigest(const unsigned char* digest, unsigned int length) {
  std::string out;
  out.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) appendHex(out, digest[i], 2);
  return out;
}

// A RapidJSON writer is used for one string alone: it adds the quotes and escapes quotes,
// backslashes and control characters, so a name containing them still reads back through
// decodeNamespaceHashes. The explicit length keeps an embedded NUL from cutting the text short.
void appendQuoted(std::string& out, std::string_view text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  out.append(buffer.GetString(), buffer.GetSize());
}

}  // namespace

NamespaceHashes decodeNamespaceHashes(std::string_view content) {
  NamespaceHashes hashes;
  rapidjson::Document doc;
  // Iterative: a garbled file nested a million levels deep must not exhaust the stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(content.data(), content.size());
  // A parse error anywhere drops the whole content, including members that came before it.
  if (doc.HasParseError() || !doc.IsObject()) return hashes;
  // Indexed rather than iterated: RapidJSON's iterator comparison is ambiguous in C++20.
  for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
    const auto& member = *(doc.MemberBegin() + i);
    // A member of another type is skipped by itself; its string neighbours are still kept.
    if (!member.value.IsString()) continue;
    // Assigning through operator[] lets a later duplicate replace an earlier one:
    // {"a":"1","a":"2"} ends as a = "2", where insert() would keep "1".
    hashes[std::string(member.name.GetString(), member.name.GetStringLength())] =
        std::string(member.value.GetString(), member.value.GetStringLength());
  }
  return hashes;
}

NamespaceHashes readNamespaceHashes(const std::string& path) {
  Result<std::string> content = readRegularFile(path, kMaxNamespaceHashesFileBytes);
  if (!content.ok()) return {};
  return decodeNamespaceHashes(content.value);
}

std::string encodeNamespaceHashes(const NamespaceHashes& hashes) {
  std::string out = "{\n";
  // Counts down so that the last member gets no comma, which JSON forbids there: with two members
  // the first leaves 1 and gets one, the second leaves 0. An empty map skips the loop and gives
  // "{\n}\n".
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
  // The deleter frees the context on every way out, including a read error halfway through the
  // file.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1) {
    return Result<std::string>::failure("Could not start a SHA-1 digest");
  }
  std::vector<uint8_t> buffer(kHashReadBytes);
  for (;;) {
    ReadResult piece = opened.value->read(buffer.data(), buffer.size());
    if (piece.error) return Result<std::string>::failure(*piece.error);
    // Hashed before the end is tested, because the piece that reports the end may still carry
    // bytes.
    EVP_DigestUpdate(context.get(), buffer.data(), piece.count);
    // A piece without bytes also ends the loop, so it cannot spin on a source that delivers
    // nothing more.
    if (piece.end || piece.count == 0) break;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  return Result<std::string>::success(hexDigest(digest, length));
}

}  // namespace zavrin::go
