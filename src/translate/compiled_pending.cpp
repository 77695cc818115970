// Placeholder until the compiled files and streams land; delete this file when they do.
#include "translate/byte_stream.h"
#include "translate/compiled_headers.h"
#include "translate/file_stream.h"
#include "translate/gzip_stream.h"
#include "translate/language.h"
#include "translate/language_files.h"

namespace zavrin::translate {
namespace {
Error pending() {
  return std::string("not built yet");
}
}  // namespace
Error Language::SaveGTR(ByteSink&, bool) const {
  return pending();
}
Error Language::SaveGTRDict(ByteSink&, bool) const {
  return pending();
}
Error Language::SaveGTRVarsDict(ByteSink&, bool) const {
  return pending();
}
bool LanguageFile::HasCurrentDictionary() {
  return false;
}
void LanguageFile::ClearCurrentDictionary() {}
std::shared_ptr<languageDict> LanguageFile::CurrentDictionary() {
  return nullptr;
}
TextLoadResult LanguageTextFile::LoadDefault(ByteSource&, bool) const {
  return {nullptr, {}, pending()};
}
TextLoadResult LanguageTextFile::Load(ByteSource&, bool) const {
  return {nullptr, {}, pending()};
}
TextLoadResult LanguageTextFile::loadReal(ByteSource&, std::shared_ptr<languageDict>, bool) const {
  return {nullptr, {}, pending()};
}
LanguageBinaryFile::DictionaryLoad LanguageBinaryFile::LoadDictionary(ByteSource&, bool) const {
  return {pending(), false};
}
Error LanguageBinaryFile::LoadDictionaryVars(ByteSource&, bool) const {
  return pending();
}
BinaryLoadResult LanguageBinaryFile::LoadDefault(ByteSource&, bool) const {
  return {nullptr, pending()};
}
BinaryLoadResult LanguageBinaryFile::Load(ByteSource&, bool) const {
  return {nullptr, pending()};
}
}  // namespace zavrin::translate
