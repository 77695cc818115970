// The three compiled-file readers, plain and gzip. The first byte chooses the reader
// (0: dictionary, 1: variable dictionary, 2: translation file) and bit 7 gzip; the
// translation and variable files are read against the dictionary of the seeds' fixture.
// Whatever a reader accepts, the writer must write again (except variable files: their
// reader checks neither names nor types, by design, so it takes names the writer refuses),
// and that file must read back and write to the same bytes; anything else aborts the run.
#include <cstdio>
#include <cstdlib>

#include "format/dictionary_file.h"
#include "format/gzip_stream.h"
#include "format/translation_file.h"
#include "format/variable_file.h"
#include "fuzz_support.h"
#include "model/byte_stream.h"

namespace {

using namespace zavrin::text;
using namespace zavrin::model;
using namespace zavrin::format;

[[noreturn]] void finding(const char* what, const Error& error) {
  std::fprintf(stderr, "%s: %s\n", what, error ? error->c_str() : "bytes differ");
  std::abort();
}

// `read` fills a fresh model from a source and returns its ReadError, `write` writes it and
// returns an Error.
template <class Model, class Read, class Write>
void readAndRoundTrip(ByteSource& source, Model fresh, Read read, Write write, bool mustWrite) {
  Model first = fresh;
  if (read(first, source)) return;
  StringSink written;
  if (Error e = write(first, written)) {
    if (mustWrite) finding("an accepted file cannot be written", e);
    return;
  }
  Model second = fresh;
  MemorySource again(written.bytes());
  if (Error e = messageOf(read(second, again))) finding("a written file does not read back", e);
  StringSink rewritten;
  if (Error e = write(second, rewritten)) finding("a read-back file cannot be written", e);
  if (rewritten.bytes() != written.bytes()) finding("writing is not stable", std::nullopt);
}

void readAs(int kind, ByteSource& source) {
  static const auto fixed = zavrin::fuzz::smallDictionary();
  if (kind == 0) {
    readAndRoundTrip(
        source, languageDict{},
        [](languageDict& d, ByteSource& s) { return fromCompiledFile(d, s); },
        [](languageDict& d, ByteSink& s) { return toCompiledFile(d, s); }, true);
  } else if (kind == 1) {
    readAndRoundTrip(
        source, *fixed, [](languageDict& d, ByteSource& s) { return fromCompiledVarFile(d, s); },
        [](languageDict& d, ByteSink& s) { return toCompiledVarFile(d, s); }, false);
  } else {
    readAndRoundTrip(
        source, Language{},
        [](Language& l, ByteSource& s) { return fromCompiledFile(l, s, fixed); },
        [](Language& l, ByteSink& s) { return toCompiledFile(l, s); }, true);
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
