// gzip in tests: gzipOf() compresses bytes as the compiled files are written, gunzip()
// reads a gzip stream back to its end through the reader the loaders use, with its messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "format/gzip_stream.h"
#include "model/byte_stream.h"

namespace zavrin::test_support {

inline std::string gzipOf(std::string_view plain) {
  model::StringSink out;
  format::GzipSink zip(out);
  EXPECT_FALSE(zip.write(plain).error);
  EXPECT_FALSE(zip.finish());
  return out.bytes();
}

inline text::Result<std::string> gunzip(const std::string& compressed,
                                        uint64_t limit = format::kMaxDecompressedBytes) {
  model::MemorySource src(compressed);
  auto opened = format::openGzipSource(src, limit);
  if (!opened.ok()) return text::Result<std::string>::failure(opened.error->message);
  return model::readAll(*opened.value, limit);
}

}  // namespace zavrin::test_support
