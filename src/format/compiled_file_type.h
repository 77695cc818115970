// Which compiled file a file on disk is, told by its first bytes alone: the three-letter type
// that opens the dictionary, translation and variable dictionary files, decompressed from the
// start of a gzip file. For a caller that must know a file is one of ours before it removes
// it; nothing beyond the type is checked, and only a bounded start of the file is read.
#pragma once

#include <cstddef>
#include <string>

namespace zavrin::format {

enum class CompiledFileType { Other, Dictionary, Translation, Variables };

// Bytes of a file read to tell its type. The writer's gzip header is 10 bytes and a first
// deflate block's code tables a few hundred at most; a file whose type does not come out of
// this much is not one of ours.
inline constexpr size_t kCompiledTypeProbeBytes = 4096;

// The type of the regular file at `path`, read as gzip when `gzip`. A symbolic link is never
// followed, and anything but a regular file (a link, a directory, a FIFO, a device) is never
// opened: Other, as for a file that cannot be read or holds something else.
CompiledFileType compiledFileTypeAt(const std::string& path, bool gzip);

}  // namespace zavrin::format
