#include "execute/variables_change.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>

#include "execute/language_files.h"
#include "format/gzip_stream.h"

namespace zavrin::execute {

using format::FileSource;
using format::statPath;

namespace {

int64_t nowNanos() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Whether `source` delivers exactly `expected` and then ends.
bool deliversExactly(model::ByteSource& source, std::string_view expected) {
  std::array<uint8_t, 64 * 1024> buffer;
  size_t at = 0;
  for (;;) {
    // One byte more than is left shows a source that goes on.
    const size_t want = std::min(buffer.size(), expected.size() - at + 1);
    model::ReadResult r = source.read(buffer.data(), want);
    if (r.error) return false;
    if (r.count > expected.size() - at) return false;
    if (std::memcmp(buffer.data(), expected.data() + at, r.count) != 0) return false;
    at += r.count;
    if (r.end || r.count < want) return at == expected.size();
  }
}

}  // namespace

std::string variablesPathOf(const ProcessSettings& settings) {
  return settings.CompiledOutputPath + "variables" + settings.compiledExtension();
}

std::optional<int64_t> unchangedVariablesTime(const ProcessSettings& settings,
                                              const model::Language& lang) {
  model::StringSink made;
  if (SaveGTRVarsDict(lang, made, false)) return std::nullopt;
  const std::string& expected = made.bytes();

  const std::string path = variablesPathOf(settings);
  const format::FileStatus before = statPath(path);
  if (!before.exists || !before.isRegular) return std::nullopt;
  auto opened = FileSource::open(path);
  if (!opened.ok()) return std::nullopt;
  model::ByteSource* source = opened.value.get();
  std::unique_ptr<model::ByteSource> decompressed;
  if (settings.CompressCompiled) {
    // A stream claiming more than the expected bytes is refused before it is inflated.
    auto gzip = format::openGzipSource(*source, expected.size());
    if (!gzip.ok()) return std::nullopt;
    decompressed = std::move(gzip.value);
    source = decompressed.get();
  }
  if (!deliversExactly(*source, expected)) return std::nullopt;
  // Replaced while it was read: what was compared may not be the file whose time this is.
  const format::FileStatus after = statPath(path);
  if (!after.exists || after.mtimeNanos != before.mtimeNanos || after.size != before.size) {
    return std::nullopt;
  }
  // A time in the future would leave every translation file older than it for good.
  return std::min(before.mtimeNanos, nowNanos());
}

bool translationIsUpToDate(const ProcessSettings& settings, const ProcessedFile& file,
                           const format::FileStatus& compiled, const format::FileStatus& text) {
  if (!compiled.exists || compiled.isDirectory || compiled.mtimeNanos < text.mtimeNanos) {
    return false;
  }
  if (file.LangIdentifier == settings.DefaultLanguage) return true;
  // Without a variable dictionary the default language is compiled from its text, which
  // then finds nothing to compare with and has every language compiled again anyway.
  const format::FileStatus variables = statPath(variablesPathOf(settings));
  return !variables.exists || compiled.mtimeNanos >= variables.mtimeNanos;
}

}  // namespace zavrin::execute
