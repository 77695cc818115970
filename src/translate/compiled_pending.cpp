// Placeholder until the compiled files and streams land; delete this file when they do.
#include "translate/byte_stream.h"
#include "translate/compiled_headers.h"
#include "translate/file_stream.h"
#include "translate/gzip_stream.h"
#include "translate/language.h"
#include "translate/language_files.h"

namespace zavrin::translate {
namespace {
Error pending() { return std::string("not built yet"); }
}  // namespace
ReadResult MemorySource::read(uint8_t*, size_t) { return {0, true, std::nullopt}; }
WriteResult StringSink::write(const uint8_t* d, size_t n) {
  bytes_.append(reinterpret_cast<const char*>(d), n);
  return {n, std::nullopt};
}
Result<std::string> readAll(ByteSource&, uint64_t) { return Result<std::string>::failure("not built yet"); }
FileStatus statPath(const std::string&) { return {}; }
Result<std::unique_ptr<FileSource>> FileSource::open(const std::string&) {
  return Result<std::unique_ptr<FileSource>>::failure("not built yet");
}
FileSource::~FileSource() {}
ReadResult FileSource::read(uint8_t*, size_t) { return {0, true, pending()}; }
int64_t FileSource::remainingHint() const { return -1; }
Result<std::unique_ptr<AtomicFileWriter>> AtomicFileWriter::create(const std::string&, mode_t) {
  return Result<std::unique_ptr<AtomicFileWriter>>::failure("not built yet");
}
AtomicFileWriter::~AtomicFileWriter() {}
WriteResult AtomicFileWriter::write(const uint8_t*, size_t) { return {0, pending()}; }
Error AtomicFileWriter::presize(uint64_t) { return pending(); }
Error AtomicFileWriter::commit() { return pending(); }
Error AtomicFileWriter::flush() { return pending(); }
Result<std::string> readRegularFile(const std::string&, uint64_t) {
  return Result<std::string>::failure("not built yet");
}
Error writeFileAtomically(const std::string&, std::string_view, mode_t) { return pending(); }
std::string systemErrorText(int) { return "not built yet"; }
WriteResult GzipSink::write(const uint8_t*, size_t) { return {0, pending()}; }
Error GzipSink::finish() { return pending(); }
Result<std::unique_ptr<ByteSource>> openGzipSource(ByteSource&) {
  return Result<std::unique_ptr<ByteSource>>::failure("not built yet");
}
Error storeDictHeader::checkSoftCaps() const { return pending(); }
uint64_t storeDictHeader::getCompiledFileSize() const { return 0; }
Error storeHeader::checkSoftCaps() const { return pending(); }
uint64_t storeHeader::getCompiledFileSize() const { return 0; }
std::string softCapMessage(const char*, uint64_t) { return "not built yet"; }
Error languageDict::toCompiledFile(ByteSink&) { return pending(); }
Error languageDict::fromCompiledFile(ByteSource&) { return pending(); }
Error languageDict::toCompiledVarFile(ByteSink&) const { return pending(); }
Error languageDict::fromCompiledVarFile(ByteSource&) { return pending(); }
bool languageDict::translationIDLookup(TransIndex, std::string&, std::string&) const { return false; }
std::string Language::getSettingsAsString() const { return {}; }
Error Language::toCompiledFile(ByteSink&) const { return pending(); }
Error Language::fromCompiledFile(ByteSource&, std::shared_ptr<languageDict>) { return pending(); }
Error Language::SaveGTR(ByteSink&, bool) const { return pending(); }
Error Language::SaveGTRDict(ByteSink&, bool) const { return pending(); }
Error Language::SaveGTRVarsDict(ByteSink&, bool) const { return pending(); }
bool LanguageFile::HasCurrentDictionary() { return false; }
void LanguageFile::ClearCurrentDictionary() {}
std::shared_ptr<languageDict> LanguageFile::CurrentDictionary() { return nullptr; }
TextLoadResult LanguageTextFile::LoadDefault(ByteSource&, bool) const { return {nullptr, {}, pending()}; }
TextLoadResult LanguageTextFile::Load(ByteSource&, bool) const { return {nullptr, {}, pending()}; }
TextLoadResult LanguageTextFile::loadReal(ByteSource&, std::shared_ptr<languageDict>, bool) const {
  return {nullptr, {}, pending()};
}
LanguageBinaryFile::DictionaryLoad LanguageBinaryFile::LoadDictionary(ByteSource&, bool) const {
  return {pending(), false};
}
Error LanguageBinaryFile::LoadDictionaryVars(ByteSource&, bool) const { return pending(); }
BinaryLoadResult LanguageBinaryFile::LoadDefault(ByteSource&, bool) const { return {nullptr, pending()}; }
BinaryLoadResult LanguageBinaryFile::Load(ByteSource&, bool) const { return {nullptr, pending()}; }
}  // namespace zavrin::translate
