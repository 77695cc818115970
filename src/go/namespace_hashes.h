// NamespaceHashes.json in the Go output directory: for each namespace, the SHA-1 (40
// lower-case hex digits) of the TranslationIDs.go last written for it. Read leniently (a
// missing or malformed file is an empty map), written sorted by name, one member a line.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "model/compiled_headers.h"
#include "text/error.h"

namespace zavrin::go {

// Namespace name to hash; std::map keeps the names in byte order, the order of the file.
using NamespaceHashes = std::map<std::string, std::string>;

// A hash file larger than this is not read (its namespaces then count as changed and the
// file is written anew): far above any real file, whose members take under 600 bytes each.
inline constexpr uint64_t kMaxNamespaceHashesFileBytes = 64ULL << 20;

// Whether a member's name is one the reader wants; an empty filter takes every name.
using NamespaceNameFilter = std::function<bool(std::string_view name)>;

// Whether `value` can be a saved hash: 40 lower-case hexadecimal digits. Nothing else can
// ever equal a file's hash, so a member holding anything else is of no use.
bool isNamespaceHash(std::string_view value);

// The usable members of the file at `path`: those whose value is a hash and whose name
// `keep` takes, the last of duplicate names. The file is parsed as a stream, so only the
// members kept take memory, whatever the file holds. A missing, unreadable, oversized or
// non-object file gives an empty map.
NamespaceHashes readNamespaceHashes(const std::string& path, const NamespaceNameFilter& keep = {});
// The same for the file's content: malformed content of any shape gives an empty map.
NamespaceHashes decodeNamespaceHashes(std::string_view content,
                                      const NamespaceNameFilter& keep = {});

// Most members of namespaces no longer in the dictionary that a written hash file keeps
// (those whose file is still in place, for a later run to remove or warn about). Their names
// are plain ASCII letters, digits and underscores, no longer than a namespace name. With the
// dictionary's own namespaces, at most kDictMaxNamespaces of any bytes, every file the
// writer makes stays below kMaxNamespaceHashesFileBytes, so that the next run reads it.
inline constexpr size_t kMaxGoneNamespaceMembers = 100'000;

// The bytes of one member's line whose quoted name takes `quotedNameBytes`: a tab, the name,
// ": ", the quoted hash, "," and a line break.
constexpr uint64_t memberLineBytes(uint64_t quotedNameBytes) {
  return 1 + quotedNameBytes + 2 + (2 + 40) + 2;
}
// A name quoted with every byte escaped ("\u00XX"), or a plain one.
inline constexpr uint64_t kMaxQuotedNameBytes = 2 + 6 * model::kMaxNamespaceNameBytes;
inline constexpr uint64_t kMaxQuotedPlainNameBytes = 2 + model::kMaxNamespaceNameBytes;
static_assert(4 + model::kDictMaxNamespaces * memberLineBytes(kMaxQuotedNameBytes) +
                      kMaxGoneNamespaceMembers * memberLineBytes(kMaxQuotedPlainNameBytes) <=
                  kMaxNamespaceHashesFileBytes,
              "a written hash file must stay within what the next run reads");

// The file content: "{", one "\t\"name\": \"hash\"" line per member ("," on all but the
// last), "}", and a final newline.
std::string encodeNamespaceHashes(const NamespaceHashes& hashes);

// The SHA-1 of `bytes` as 40 lower-case hexadecimal digits.
std::string sha1Hex(std::string_view bytes);

// The same for the regular file at `path`, read piece by piece (a file of any size costs
// one buffer); fails with the reader's message.
text::Result<std::string> sha1HexOfFile(const std::string& path);

}  // namespace zavrin::go
