#include "execute/variables_change.h"

#include <algorithm>
#include <memory>

#include "execute/language_files.h"
#include "format/gzip_stream.h"

namespace zavrin::execute {

using format::FileSource;
using format::statPath;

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
  // More bytes than expected are refused after the first one beyond them.
  auto held = model::readAll(*source, expected.size());
  if (!held.ok() || held.value != expected) return std::nullopt;
  // Replaced while it was read: what was compared may not be the file whose time this is.
  const format::FileStatus after = statPath(path);
  if (!after.exists || after.mtimeNanos != before.mtimeNanos || after.size != before.size) {
    return std::nullopt;
  }
  // A time in the future would leave every translation file older than it for good.
  return std::min(before.mtimeNanos, format::nowNanos());
}

bool translationIsUpToDate(const ProcessSettings& settings, const ProcessedFile& file,
                           const format::FileStatus& compiled, const format::FileStatus& text) {
  if (!compiled.exists || compiled.isDirectory || compiled.mtimeNanos < text.mtimeNanos) {
    return false;
  }
  // Without a variable dictionary the default language is compiled from its text, which
  // then finds nothing to compare with and has every language compiled again anyway.
  const format::FileStatus variables = statPath(variablesPathOf(settings));
  if (!variables.exists) return true;
  // A variable dictionary dated in the future (copied from a machine whose clock is ahead)
  // would leave every translation file older than it until the clock catches up: the
  // default language is then compiled from its text, which writes it again with a time
  // no later than now.
  if (file.LangIdentifier == settings.DefaultLanguage) {
    return variables.mtimeNanos <= format::nowNanos();
  }
  return compiled.mtimeNanos >= variables.mtimeNanos;
}

}  // namespace zavrin::execute
