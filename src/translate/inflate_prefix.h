// A small deflate decoder that produces only the first bytes of a stream. The gzip reader
// serves the start of a file from it, so a reader that rejects a bad header never makes
// the whole stream (perhaps gigabytes of zeros) be decompressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "translate/error.h"

namespace zavrin::translate {

// Decodes the raw deflate data `in` until `limit` output bytes exist or the stream ends.
// Returns the bytes decoded; a malformed stream (within what was decoded) is an error.
Result<std::string> inflatePrefix(const uint8_t* in, size_t size, size_t limit);

}  // namespace zavrin::translate
