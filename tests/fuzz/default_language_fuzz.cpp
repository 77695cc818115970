// A whole language text file (first byte: bit 0 JSON instead of YAML, bit 1 big strings
// allowed, bit 2 trailing commas, bit 3 another language against the fixed dictionary).
// The default language goes through the dictionary, every value, the Go file of each
// namespace and the three compiled files; another language through its values and its
// compiled file. Compiled files must read back to the same language, else the run aborts.
#include <cstdio>
#include <cstdlib>

#include "compiler/language_assembly.h"
#include "compiler/translation_values.h"
#include "execute/language_files.h"
#include "format/dictionary_file.h"
#include "format/translation_file.h"
#include "format/variable_file.h"
#include "fuzz_support.h"
#include "go/go_source.h"
#include "model/byte_stream.h"
#include "text/text_file.h"

namespace {

using namespace zavrin::text;
using namespace zavrin::model;
using namespace zavrin::compiler;
using namespace zavrin::format;
using namespace zavrin::go;
using namespace zavrin::execute;

// A finding without an error is a comparison that failed, so the fixed text stands in for a
// reader's message.
[[noreturn]] void finding(const char* what, const Error& error) {
  std::fprintf(stderr, "%s: %s\n", what, error ? error->c_str() : "the languages differ");
  std::abort();
}

// One helper serves the three savers because they share a signature. The `false` asks for plain
// bytes, so the readers can take them from a MemorySource without inflating. A write error is a
// finding because the language has already compiled without errors.
std::string saved(const Language& lang, Error (*saver)(const Language&, ByteSink&, bool)) {
  StringSink sink;
  if (Error e = saver(lang, sink, false)) finding("a compiled file cannot be written", e);
  return std::move(sink.bytes());
}

// Rules hold offsets into stringsData and translations hold indexes into rules, so equality here
// means the same layout, not just the same rendered texts. The dictionary is compared separately,
// in roundTrip.
bool sameTexts(const Language& a, const Language& b) {
  return a.stringsData == b.stringsData && a.rules == b.rules && a.translations == b.translations;
}

// Only the translation file is written here, and it is read against the very dictionary the
// language was compiled with.
void otherLanguageRoundTrip(const Language& lang) {
  const std::string langFile = saved(lang, &SaveGTR);
  MemorySource l(langFile);
  Language back;
  if (Error e = messageOf(fromCompiledFile(back, l, lang.dict)))
    finding("the language does not read back", e);
  if (!sameTexts(back, lang)) finding("the read-back language differs", std::nullopt);
}

void roundTrip(const Language& lang) {
  const std::string dictFile = saved(lang, &SaveGTRDict);
  const std::string varFile = saved(lang, &SaveGTRVarsDict);
  const std::string langFile = saved(lang, &SaveGTR);
  // The reading order matters: the dictionary file fills the empty dictionary, the variable file
  // adds to it, and the translation file is then read against the result.
  auto dict = std::make_shared<languageDict>();
  MemorySource d(dictFile), v(varFile), l(langFile);
  if (Error e = messageOf(fromCompiledFile(*dict, d)))
    finding("the dictionary does not read back", e);
  if (Error e = messageOf(fromCompiledVarFile(*dict, v)))
    finding("the variables do not read back", e);
  Language back;
  if (Error e = messageOf(fromCompiledFile(back, l, dict)))
    finding("the language does not read back", e);
  if (!sameTexts(back, lang) || dict->hash != lang.dict->hash ||
      dict->namespacesInOrder != lang.dict->namespacesInOrder) {
    finding("the read-back language differs", std::nullopt);
  }
  // The namespace lists have compared equal by now, so both lookups use names known to both sides.
  // The entries of idsInOrder carry the declared variables, which sameTexts does not see.
  for (const auto& name : dict->namespacesInOrder) {
    if (dict->namespaces.at(name).idsInOrder != lang.dict->namespaces.at(name).idsInOrder)
      finding("the read-back variables differ", std::nullopt);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(zavrin::fuzz::asText(data + 1, size - 1));
  // Bit 2 matters only together with bit 0: 0x05 reads JSON with trailing commas, 0x04 is plain
  // YAML. 0x0A is YAML with big strings, compiled against the fixed dictionary.
  auto doc =
      data[0] & 1 ? fromJsonFile(std::move(text), data[0] & 4) : fromYamlFile(std::move(text));
  if (!doc.ok() || !doc.value) return 0;
  static const auto fixed = zavrin::fuzz::smallDictionary();
  const bool other = data[0] & 8;
  Language lang;
  // With a null dictionary the text file supplies its own, which the steps below reach through
  // lang.dict.
  auto [errors, warnings] = fromTextFile(lang, doc.value->top(), other ? fixed : nullptr,
                                         CompileOptions{(data[0] & 2) != 0});
  if (!errors.empty()) return 0;
  if (other) {
    otherLanguageRoundTrip(lang);
    return 0;
  }
  // The default language is its own fallback. The pointer holds only while `lang` stays in place,
  // so pass it on by reference.
  lang.fallback = &lang;
  for (const auto& name : lang.dict->namespacesInOrder) {
    const namespace_& ns = lang.dict->namespaces.at(name);
    // Namespaces whose names fail the Go checks are skipped here but still go through the compiled
    // files below.
    if (checkGoPackageName(ns.name).empty() && checkGoConstantNames(ns).empty())
      (void)createGoFileContent(ns, lang, "");
  }
  roundTrip(lang);
  return 0;
}
