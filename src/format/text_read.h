// Reading a translation text file for the text readers (text/text_file.h). An ordinary
// file is read whole into one buffer; a very large one is looked at while it streams in,
// so that gigabytes of NUL bytes (a sparse file, say) cost no more memory than the bytes
// before the first of them.
#pragma once

#include <cstdint>
#include <string>

#include "model/byte_stream.h"
#include "text/error.h"

namespace zavrin::format {

// Text sources above this size are read in pieces and held only to their first NUL byte.
// Far above any translation file a person writes (a run parses at most 32 MiB ahead), so
// what is read this way is a generated file or a broken one.
inline constexpr uint64_t kTextStreamCheckBytes = 64ULL << 20;

// Reads `source` for fromYamlFile and fromJsonFile, refusing more than `limit` bytes with
// readAll's messages (model/byte_stream.h); a read failure or a source above the limit
// fails as readAll would fail on it, after the same bytes. A source of at most
// `streamAbove` bytes is read by readAll. The text returned makes both readers answer what
// they answer for the whole source: all of it, or, when the source is larger and holds a
// NUL byte, its bytes up to and including the first NUL, followed by the piece of the rest
// that is not valid UTF-8 when there is one. That holds because both readers first check
// the whole text for UTF-8 validity and then fail at its first NUL byte at the latest,
// looking at nothing after it.
text::Result<std::string> readTranslationText(model::ByteSource& source, uint64_t limit,
                                              uint64_t streamAbove = kTextStreamCheckBytes);

}  // namespace zavrin::format
