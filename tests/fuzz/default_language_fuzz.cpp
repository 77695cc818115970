// A whole default-language text file (first byte: bit 0 JSON instead of YAML, bit 1 big
// strings allowed, bit 2 trailing commas): the dictionary, every value, the Go file of each
// namespace, and the three compiled files, which must read back to the same language.
// A compiled file that does not read back, or reads back different, aborts the run.
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "translate/byte_stream.h"
#include "translate/go_source.h"
#include "translate/language.h"
#include "translate/text_file.h"
#include "translate/translation_values.h"

namespace {

using namespace zavrin::translate;

[[noreturn]] void finding(const char* what, const Error& error) {
  std::fprintf(stderr, "%s: %s\n", what, error ? error->c_str() : "the languages differ");
  std::abort();
}

std::string saved(const Language& lang, Error (Language::*saver)(ByteSink&, bool) const) {
  StringSink sink;
  if (Error e = (lang.*saver)(sink, false)) finding("a compiled file cannot be written", e);
  return std::move(sink.bytes());
}

void roundTrip(const Language& lang) {
  const std::string dictFile = saved(lang, &Language::SaveGTRDict);
  const std::string varFile = saved(lang, &Language::SaveGTRVarsDict);
  const std::string langFile = saved(lang, &Language::SaveGTR);
  auto dict = std::make_shared<languageDict>();
  MemorySource d(dictFile), v(varFile), l(langFile);
  if (Error e = dict->fromCompiledFile(d)) finding("the dictionary does not read back", e);
  if (Error e = dict->fromCompiledVarFile(v)) finding("the variables do not read back", e);
  Language back;
  if (Error e = back.fromCompiledFile(l, dict)) finding("the language does not read back", e);
  if (back.stringsData != lang.stringsData || back.rules != lang.rules ||
      back.translations != lang.translations || dict->hash != lang.dict->hash ||
      dict->namespacesInOrder != lang.dict->namespacesInOrder) {
    finding("the read-back language differs", std::nullopt);
  }
  for (const auto& name : dict->namespacesInOrder) {
    if (dict->namespaces.at(name).idsInOrder != lang.dict->namespaces.at(name).idsInOrder)
      finding("the read-back variables differ", std::nullopt);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  initTextProcessing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(zavrin::fuzz::asText(data + 1, size - 1));
  auto doc =
      data[0] & 1 ? fromJsonFile(std::move(text), data[0] & 4) : fromYamlFile(std::move(text));
  if (!doc.ok() || !doc.value) return 0;
  Language lang;
  auto [errors, warnings] = lang.fromTextFile(doc.value->top(), nullptr, data[0] & 2);
  if (!errors.empty()) return 0;
  lang.fallback = &lang;
  for (const auto& name : lang.dict->namespacesInOrder) {
    const namespace_& ns = lang.dict->namespaces.at(name);
    if (checkGoPackageName(ns.name).empty() && checkGoConstantNames(ns).empty())
      (void)createGoFileContent(ns, lang, "");
  }
  roundTrip(lang);
  return 0;
}
