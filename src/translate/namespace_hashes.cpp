// Reading and writing NamespaceHashes.json, and the SHA-1 of a generated file.
#include "translate/namespace_hashes.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <string_view>

#include "translate/file_stream.h"

namespace zavrin::translate {
namespace {

// Lets a RapidJSON writer produce one string with its quotes, so quotes, backslashes and control
// characters in `text` come out escaped. The length is passed on, so an embedded zero byte does
// not end the string.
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
  // MemberCount() below requires an object, so an array or a number as the root ends here, with
  // the same empty map as a parse error.
  if (doc.HasParseError() || !doc.IsObject()) return hashes;
  // Indexed rather than iterated: RapidJSON's iterator comparison is ambiguous in C++20.
  for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i) {
    const auto& member = *(doc.MemberBegin() + i);
    // One value of another type costs only its own entry; the remaining members are still read.
    if (!member.value.IsString()) continue;
    // Assignment through operator[] means that the last of several members with the same name
    // wins.
    hashes[std::string(member.name.GetString(), member.name.GetStringLength())] =
        std::string(member.value.GetString(), member.value.GetStringLength());
  }
  return hashes;
}

NamespaceHashes readNamespaceHashes(const std::string& path) {
  Result<std::string> content = readRegularFile(path, kMaxNamespaceHashesFileBytes);
  // A failed read looks to the caller just like a file without entries.
  if (!content.ok()) return {};
  return decodeNamespaceHashes(content.value);
}

std::string encodeNamespaceHashes(const NamespaceHashes& hashes) {
  std::string out = "{\n";
  size_t left = hashes.size();
  for (const auto& [name, hash] : hashes) {
    out += '\t';
    appendQuoted(out, name);
    out += ": ";
    appendQuoted(out, hash);
    // Counts down to leave the comma off the last entry, as JSON requires: with two entries `left`
    // becomes 1 (comma), then 0 (none).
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
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, so the byte 0xA9 gives "a9"; the 20 bytes of a SHA-1 give 40 digits.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

}  // namespace zavrin::translate
