// Every compiled-file reader, plain and gzip, on every truncation and many bit flips of
// valid files: each read ends in success or an error, never a crash (the sanitizer run
// checks the memory side).
#include <gtest/gtest.h>

#include "format/dictionary_file.h"
#include "format/gzip_stream.h"
#include "format/translation_file.h"
#include "format/variable_file.h"
#include "support/gzip.h"

namespace zavrin::format {

using model::ByteSource;
using model::dictionaryHash;
using model::Language;
using model::languageDict;
using model::MemorySource;
using model::namespace_;
using model::StringSink;
using model::TransIndex;

namespace {

using test_support::gzipOf;

// The shared dictionary stays next to the bytes because two readers need it again: the translation
// reader takes the pointer itself, the variable reader gets a copy.
struct Files {
  std::shared_ptr<languageDict> dict;
  std::string dictionary, variables, translation;
};

// Two namespaces of three IDs give six translations, numbered 0 to 5 across both. The dictionary
// and variable files are written first; the translation file comes last because its `Language`
// points at the finished dictionary and its hash.
Files validFiles() {
  Files f;
  f.dict = std::make_shared<languageDict>();
  TransIndex next = 0;
  for (const char* nsName : {"Main", "Other"}) {
    namespace_ ns;
    ns.name = nsName;
    // Taken before the name is pushed below, so it equals the position the name will get: 0 for
    // Main, 1 for Other.
    ns.index = f.dict->namespacesInOrder.size();
    for (const char* id : {"A", "Bc", "Def"}) {
      ns.ids[id] = next;
      ns.idsInOrder.push_back({id, {{"Count", 2}, {"N", 3}}});
      ++next;
    }
    f.dict->namespacesInOrder.push_back(nsName);
    f.dict->namespaces[nsName] = std::move(ns);
  }
  f.dict->hasVarsLoaded = true;
  StringSink d, v, t;
  EXPECT_FALSE(toCompiledFile(*f.dict, d));
  EXPECT_FALSE(toCompiledVarFile(*f.dict, v));
  f.dict->hash = dictionaryHash(*f.dict).value;
  Language lang;
  lang.dict = f.dict;
  lang.name = "English";
  lang.languageIdentifier = "en";
  for (TransIndex i = 0; i < next; ++i) {
    // A translation stores only the index of its first rule. With two rules each, the starts run
    // 0, 2, 4 and so on.
    lang.translations.push_back({static_cast<uint32_t>(lang.rules.size())});
    for (int r = 0; r < 2; ++r) {
      // A rule stores where its text starts. Each text is five bytes ("text0" to "text5"), so the
      // offsets run 0, 5, 10 up to 55.
      lang.rules.push_back({static_cast<uint32_t>(lang.stringsData.size()), {uint8_t(r), 1}});
      lang.stringsData += "text" + std::to_string(i);
    }
  }
  // The closing entries mark the ends: a seventh translation starting at rule 12 and a thirteenth
  // rule starting at byte 60.
  lang.translations.push_back({static_cast<uint32_t>(lang.rules.size())});
  lang.rules.push_back({static_cast<uint32_t>(lang.stringsData.size()), {}});
  EXPECT_FALSE(toCompiledFile(lang, t));
  f.dictionary = d.bytes();
  f.variables = v.bytes();
  f.translation = t.bytes();
  return f;
}

enum class Kind { Dictionary, Variables, Translation };

// Reads `bytes` with the reader of `kind`; only the absence of a crash matters.
void readAs(Kind kind, const Files& f, const std::string& bytes, bool compressed) {
  // Declared before `unpacked` and so destroyed after it: the gzip source opened on it never
  // outlives it.
  MemorySource src(bytes);
  std::unique_ptr<ByteSource> unpacked;
  ByteSource* in = &src;
  if (compressed) {
    auto gz = openGzipSource(src);
    // A mutation can already break the gzip opening. That is one of the allowed outcomes, and
    // there is no plain stream left to read.
    if (!gz.ok()) return;
    unpacked = std::move(gz.value);
    in = unpacked.get();
  }
  if (kind == Kind::Dictionary) {
    languageDict d;
    (void)fromCompiledFile(d, *in);
  } else if (kind == Kind::Variables) {
    // A fresh copy keeps one run's damage out of the next. The lists are emptied because the
    // dictionary reader leaves them empty too, and that is the state the variable reader starts
    // from.
    languageDict d = *f.dict;
    for (auto& [name, ns] : d.namespaces) ns.idsInOrder.clear();
    (void)fromCompiledVarFile(d, *in);
  } else {
    Language lang;
    (void)fromCompiledFile(lang, *in, f.dict);
  }
}

TEST(CompiledReaders, TruncatedAndBitFlippedFilesNeverCrash) {
  Files f = validFiles();
  // The unmodified files are valid, so the mutations start from files that reach every
  // section of each reader.
  MemorySource d(f.dictionary), v(f.variables), t(f.translation);
  // The order matters: the variable file is read into the dictionary that the line before has
  // filled.
  languageDict dict;
  ASSERT_FALSE(fromCompiledFile(dict, d));
  ASSERT_FALSE(fromCompiledVarFile(dict, v));
  Language lang;
  ASSERT_FALSE(fromCompiledFile(lang, t, f.dict));

  const std::pair<Kind, const std::string*> files[] = {{Kind::Dictionary, &f.dictionary},
                                                       {Kind::Variables, &f.variables},
                                                       {Kind::Translation, &f.translation}};
  for (const auto& [kind, file] : files) {
    for (bool compressed : {false, true}) {
      // For the compressed round the cuts and flips hit the gzip bytes, so the unpacking layer is
      // tested along with the reader behind it.
      std::string base = compressed ? gzipOf(*file) : *file;
      // Covers each proper prefix, from the empty file to one byte short; the whole file was read
      // above.
      for (size_t cut = 0; cut < base.size(); ++cut) {
        readAs(kind, f, base.substr(0, cut), compressed);
      }
      for (size_t pos = 0; pos < base.size(); ++pos) {
        // The lowest bit, one in the middle, the highest, and the whole byte inverted: small and
        // large changes to lengths and counts. Each starts from a new copy, so exactly one byte
        // differs.
        for (uint8_t mask : {0x01, 0x10, 0x80, 0xff}) {
          std::string flipped = base;
          flipped[pos] = static_cast<char>(flipped[pos] ^ mask);
          readAs(kind, f, flipped, compressed);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zavrin::format
