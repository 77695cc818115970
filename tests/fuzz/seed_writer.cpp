// Writes the seeds of the binary fuzz targets, made by our own writers against the fixed
// dictionary of fuzz_support.cpp:
//   fuzz_seed_writer CORPUS_DIR     (CORPUS_DIR is tests/fuzz/corpus)
// compiled_readers_fuzz gets the dictionary, variable and translation files, plain and gzip,
// each behind its selector byte; go_render_fuzz gets the compiled texts of Main.Count.
// Rerun it and commit the output when a compiled format changes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/language_assembly.h"
#include "compiler/translation_values.h"
#include "execute/language_files.h"
#include "format/dictionary_file.h"
#include "format/gzip_stream.h"
#include "format/translation_file.h"
#include "format/variable_file.h"
#include "fuzz_support.h"
#include "model/byte_stream.h"
#include "text/text_file.h"

namespace {

using namespace zavrin::text;
using namespace zavrin::model;
using namespace zavrin::compiler;
using namespace zavrin::format;
using namespace zavrin::execute;
namespace fs = std::filesystem;

// Two languages over the fixed dictionary: one with every kind of record and plural
// variants, one with a fallback and a missing ID.
const char* const kLanguages[][2] = {
    {"full", R"yaml(Settings:
  LanguageIdentifier: de
  LanguageName: Deutsch
  MissingPluralRule: "Fehlende Pluralform"
Main:
  Hello: "Hallo \u00e9 \\ {{*World}} und {{*Shared.Other}}"
  World: Welt
  Count:
    Name: String
    When: DateTime
    "=0": "Keine, {{.Name}}"
    "=1": "Eins am {{.When!%Y-%m-%d}}"
    "~2-4": "{{.PluralCount}} ({{.Name|-8}})"
    "^": "{{.PluralCount|05}} Stück */ {{.When!%H:%M}}"
Shared:
  Other: "Andere"
)yaml"},
    {"fallback", R"yaml(Settings:
  LanguageIdentifier: de-AT
  LanguageName: "Deutsch (Österreich)"
  MissingPluralRule: "x"
  FallbackLanguage: de
Main:
  Hello: "Servus"
  Count:
    Name: String
    When: DateTime
    "^": "{{.Name}}"
)yaml"},
};

void save(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads a seed back as compiled_readers_fuzz does, so every seed reaches the end of its reader.
Error readBack(uint8_t kind, bool gzip, const std::string& bytes) {
  static const auto fixed = zavrin::fuzz::smallDictionary();
  MemorySource plain(bytes);
  std::unique_ptr<ByteSource> inflated;
  if (gzip) {
    auto opened = openGzipSource(plain);
    if (!opened.ok()) return opened.error->message;
    inflated = std::move(opened.value);
  }
  ByteSource& source = gzip ? *inflated : plain;
  if (kind == 0) {
    languageDict dict;
    return messageOf(fromCompiledFile(dict, source));
  }
  if (kind == 1) {
    languageDict dict = *fixed;
    return messageOf(fromCompiledVarFile(dict, source));
  }
  Language lang;
  return messageOf(fromCompiledFile(lang, source, fixed));
}

// `kind` is the selector byte of compiled_readers_fuzz; bit 7 asks for gzip.
bool saveCompiled(const fs::path& dir, const std::string& name, uint8_t kind, const Language& lang,
                  Error (*saver)(const Language&, ByteSink&, bool)) {
  for (bool gzip : {false, true}) {
    StringSink sink;
    if (Error e = saver(lang, sink, gzip)) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), e->c_str());
      return false;
    }
    if (Error e = readBack(kind, gzip, sink.bytes())) {
      std::fprintf(stderr, "%s does not read back: %s\n", name.c_str(), e->c_str());
      return false;
    }
    uint8_t selector = kind | (gzip ? 0x80 : 0);
    save(dir / (name + (gzip ? "_gzip" : "_plain")),
         std::string(1, static_cast<char>(selector)) + sink.bytes());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const fs::path corpus = argv[1];
  auto dict = zavrin::fuzz::smallDictionary();
  const fs::path readers = corpus / "compiled_readers_fuzz";
  bool ok = true;
  for (const auto& [name, text] : kLanguages) {
    auto doc = fromYamlFile(text);
    if (!doc.ok() || !doc.value) {
      std::fprintf(stderr, "%s: %s\n", name, doc.error ? doc.error->c_str() : "no document");
      return 1;
    }
    Language lang;
    auto [errors, warnings] = fromTextFile(lang, doc.value->top(), dict, CompileOptions{});
    for (const auto& e : errors) std::fprintf(stderr, "%s: %s\n", name, e.c_str());
    if (!errors.empty()) return 1;
    ok &= saveCompiled(readers, std::string("translation_") + name, 2, lang, &SaveGTR);
    if (std::string(name) != "full") continue;
    ok &= saveCompiled(readers, "dictionary", 0, lang, &SaveGTRDict);
    ok &= saveCompiled(readers, "variables", 1, lang, &SaveGTRVarsDict);
    // The rule texts of Main.Count (TransIndex 2) as the Go rendering sees them.
    const TransIndex count = dict->namespaces.at("Main").ids.at("Count");
    for (uint32_t r = lang.translations[count].startIndex;
         r < lang.translations[count + 1].startIndex; ++r) {
      save(corpus / "go_render_fuzz" / ("count_rule" + std::to_string(r)),
           lang.stringsData.substr(lang.rules[r].startPos,
                                   lang.rules[r + 1].startPos - lang.rules[r].startPos));
    }
  }
  return ok ? 0 : 1;
}
