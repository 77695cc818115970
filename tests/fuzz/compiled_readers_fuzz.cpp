// The three compiled-file readers, plain and gzip. The first byte chooses the reader
// (0: dictionary, 1: variable dictionary, 2: translation file) and bit 7 gzip; the
// translation and variable files are read against the dictionary of the seeds' fixture.
#include "fuzz_support.h"
#include "translate/byte_stream.h"
#include "translate/gzip_stream.h"
#include "translate/language.h"

namespace {

using namespace zavrin::translate;

void readAs(int kind, ByteSource& source) {
  static const auto fixed = zavrin::fuzz::smallDictionary();
  if (kind == 0) {
    languageDict dict;
    (void)dict.fromCompiledFile(source);
  } else if (kind == 1) {
    languageDict dict = *fixed;
    (void)dict.fromCompiledVarFile(source);
  } else {
    Language lang;
    (void)lang.fromCompiledFile(source, fixed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int kind = (data[0] & 0x7F) % 3;
  bool gzip = data[0] & 0x80;
  MemorySource source(zavrin::fuzz::asText(data + 1, size - 1));
  if (gzip) {
    auto inflated = openGzipSource(source);
    if (inflated.ok() && inflated.value) readAs(kind, *inflated.value);
  } else {
    readAs(kind, source);
  }
  return 0;
}
