// NamespaceHashes.json in the Go output directory: for each namespace, the SHA-1 (40
// lower-case hex digits) of the TranslationIDs.go last written for it. Read leniently (a
// missing or malformed file is an empty map), written sorted by name, one member a line.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "text/error.h"

namespace zavrin::go {

// Namespace name to hash; std::map keeps the names in byte order, the order of the file.
using NamespaceHashes = std::map<std::string, std::string>;

// A hash file larger than this is not read (its namespaces then count as changed and the
// file is written anew): far above any real file, whose members take under 600 bytes each.
inline constexpr uint64_t kMaxNamespaceHashesFileBytes = 64ULL << 20;

// The usable members of the file at `path`: string values only, the last of duplicate
// names. A missing, unreadable, oversized or non-object file gives an empty map.
NamespaceHashes readNamespaceHashes(const std::string& path);
// The same for the file's content: malformed content of any shape gives an empty map.
NamespaceHashes decodeNamespaceHashes(std::string_view content);

// The file content: "{", one "\t\"name\": \"hash\"" line per member ("," on all but the
// last), "}", and a final newline.
std::string encodeNamespaceHashes(const NamespaceHashes& hashes);

// The SHA-1 of `bytes` as 40 lower-case hexadecimal digits.
std::string sha1Hex(std::string_view bytes);

// The same for the regular file at `path`, read piece by piece (a file of any size costs
// one buffer); fails with the reader's message.
text::Result<std::string> sha1HexOfFile(const std::string& path);

}  // namespace zavrin::go
