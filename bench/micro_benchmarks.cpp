// Micro-benchmarks of the hot pieces: the text readers (bytes/s), the value compiler (time
// per value, by kind), the compiled-file readers plain and gzip (bytes/s) and the Go
// rendering of compiled texts, and the UTF-8 validators.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/language_assembly.h"
#include "compiler/translation_values.h"
#include "execute/language_files.h"
#include "go/go_writer.h"
#include "micro_corpus.h"
#include "model/byte_stream.h"
#include "text/text_file.h"
#include "text/utf8.h"

namespace {

using namespace zavrin::text;
using namespace zavrin::model;
using namespace zavrin::compiler;
using namespace zavrin::go;
using namespace zavrin::execute;
using zavrin::bench::Format;
using zavrin::bench::syntheticTranslationFile;

// The text is built once outside the timed loop, so only the parse is measured. 10 namespaces of
// 1000 IDs make 10,000 entries.
void BM_YamlReader(benchmark::State& state) {
  const std::string text = syntheticTranslationFile(Format::YAML, 10, 1000);
  for (auto _ : state) {
    auto doc = fromYamlFile(text);
    // The parsed value has no other use; without this the compiler could drop the work that is to
    // be timed.
    benchmark::DoNotOptimize(doc.value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_YamlReader)->Unit(benchmark::kMillisecond);

// Runs once for each value of the reader's second argument: Arg(0) passes false, Arg(1) passes
// true. Both parse the same bytes, so their rates compare directly.
void BM_JsonReader(benchmark::State& state) {
  const std::string text = syntheticTranslationFile(Format::JSON, 10, 1000);
  for (auto _ : state) {
    auto doc = fromJsonFile(text, state.range(0) != 0);
    benchmark::DoNotOptimize(doc.value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The language assembly of a default language and of another one against it (range 0), and
// the same with the lint checks (range 1), which compare the other one's variable uses with
// the default language's texts: what the checks add to a run that asks for them.
void BM_AssemblyLint(benchmark::State& state) {
  const std::string english = syntheticTranslationFile(Format::YAML, 10, 1000);
  const std::string german = syntheticTranslationFile(Format::YAML, 10, 1000, "de");
  auto englishDoc = fromYamlFile(english);
  auto germanDoc = fromYamlFile(german);
  CompileOptions options;
  options.lint = state.range(0) != 0;
  Language en;
  assembleLanguage(en, englishDoc.value->top(), nullptr, options, englishDoc.value.get());
  options.lintDefaultLanguage = options.lint ? &en : nullptr;
  for (auto _ : state) {
    Language de;
    Assembly a = assembleLanguage(de, germanDoc.value->top(), en.dict, options,
                                  germanDoc.value.get());
    benchmark::DoNotOptimize(a.warnings);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * german.size()));
}
BENCHMARK(BM_AssemblyLint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One dictionary with a single namespace, for the value compiler.
languageDict benchDictionary() {
  languageDict dict;
  namespace_ ns;
  ns.name = "Main";
  // "Other" is the ID that the benchmarked texts embed as {{*Other}}. Its number 0 must equal its
  // position in idsInOrder, so a second ID would have to be added to both in step.
  ns.ids.emplace("Other", 0);
  ns.idsInOrder.push_back({"Other", {}});
  dict.namespacesInOrder.push_back("Main");
  dict.namespaces.emplace("Main", std::move(ns));
  dict.hasVarsLoaded = true;
  return dict;
}

// Picks one kind of value by range 0 and compiles it over and over. The members are built before
// the loop, so their allocation is not timed.
void BM_ValueCompiler(benchmark::State& state) {
  const languageDict dict = benchDictionary();
  std::vector<ValueMember> members;
  switch (state.range(0)) {
    case 0:
      state.SetLabel("plain text");
      members = {{"^", "lorem ipsum dolor sit amet consectetur adipiscing elit"}};
      break;
    case 1:
      state.SetLabel("variables");
      members = {{"Name", "String"},
                 {"When", "DateTime"},
                 {"^", "lorem {{.Name|-08.2}} ipsum {{.When!%Y-%m-%d}} dolor"}};
      break;
    // The plural case declares no variable members: its texts use PluralCount, which has the
    // reserved index 0 in compiled texts.
    case 2:
      state.SetLabel("plural");
      members = {{"=0", "none"}, {"=1", "one {{.PluralCount}}"}, {"^", "{{.PluralCount}} many"}};
      break;
    default:
      state.SetLabel("escapes and embedded");
      // The doubled backslashes leave a backslash and a letter in the string, so it is the value
      // compiler that meets the escapes, not the C++ compiler.
      members = {{"^", "lorem\\n\\u00e9 {{*Other}} ipsum\\t"}};
  }
  for (auto _ : state) {
    // Each iteration gets a fresh entry, so that nothing one compile stores in it can reach the
    // next. Building it is part of the measured time.
    translationIDNameAndVars entry{"Bench", {}};
    auto value = addTranslationIDFromTextFile(members, "Main", dict, entry, CompileOptions{}, true);
    benchmark::DoNotOptimize(value.texts);
  }
  state.SetItemsProcessed(state.iterations());
}
// The range includes both ends: 0, 1 and 2 reach their own cases and 3 reaches the default. A new
// case needs a larger upper end here.
BENCHMARK(BM_ValueCompiler)->DenseRange(0, 3);

// The compiled translation file of a synthetic default language, plain or gzip.
struct CompiledFixture {
  // Null when the synthetic text did not load; bytes is then empty. The reader benchmark also
  // needs the language's dictionary to load the bytes again.
  std::shared_ptr<Language> lang;
  std::string bytes;
};

// Goes through the whole chain in memory: YAML text, loaded language, saved bytes. A failed load
// is passed on as a null lang, for the benchmark to report.
CompiledFixture compiledFixture(bool compressed) {
  CurrentDictionary dictionary;
  const std::string text = syntheticTranslationFile(Format::YAML, 10, 1000);
  MemorySource source(text);  // a view: the text must outlive it
  auto loaded = LanguageTextFileYAML.LoadDefault(dictionary, source, CompileOptions{});
  CompiledFixture fixture{loaded.lang, {}};
  if (loaded.lang) {
    StringSink sink;
    (void)SaveGTR(*loaded.lang, sink, compressed);
    fixture.bytes = std::move(sink.bytes());
  }
  return fixture;
}

void BM_CompiledReader(benchmark::State& state) {
  const bool compressed = state.range(0) != 0;
  state.SetLabel(compressed ? "gzip" : "plain");
  // Static because the library may call this function several times while it settles the iteration
  // count. The first call builds both forms; index 0 is plain and 1 is gzip, matching the bool
  // used as the index.
  static const CompiledFixture fixtures[2] = {compiledFixture(false), compiledFixture(true)};
  const CompiledFixture& fixture = fixtures[compressed];
  // The loop dereferences fixture.lang, so a failed load has to leave before it.
  if (!fixture.lang) {
    state.SkipWithError("the synthetic language did not load");
    return;
  }
  for (auto _ : state) {
    // A new source per iteration makes each load start at the first byte.
    MemorySource source(fixture.bytes);
    auto loaded = LanguageBinaryFileCompiled.Load(fixture.lang->dict, source, compressed);
    benchmark::DoNotOptimize(loaded.lang);
  }
  // Counts the bytes as stored. For gzip that is the compressed size, so its rate is not directly
  // comparable with the plain one.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.bytes.size()));
}
BENCHMARK(BM_CompiledReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GoRendering(benchmark::State& state) {
  const languageDict dict = benchDictionary();
  translationIDNameAndVars entry{"Bench", {}};
  auto value = addTranslationIDFromTextFile(
      {{"Name", "String"}, {"^", "lorem {{.Name|-08.2}} ipsum {{*Other}} dolor */ sit"}}, "Main",
      dict, entry, CompileOptions{}, true);
  // Guards the index when compiling gave no text; the loop then renders an empty string.
  const std::string text = value.texts.empty() ? std::string() : value.texts[0];
  for (auto _ : state) {
    // The renderer gets the same entry as the compiler did, because variable records in the text
    // hold an index and no name.
    auto rendered = getTranslationWithVarsAsString(entry, text, dict, "Main");
    benchmark::DoNotOptimize(rendered);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GoRendering);

}  // namespace

// The UTF-8 check every text file goes through (range 0: a translation file, mostly ASCII;
// 1: the same size of Cyrillic and CJK text; 2: a thousand short strings, as the JSON reader
// checks them), through isValidUtf8's own choice (range 1 = 0) or one validator (1: scalar,
// 2: AVX2, skipped where the processor or the build lacks it).
void BM_Utf8Validator(benchmark::State& state) {
  static const std::string file = syntheticTranslationFile(Format::YAML, 10, 1000);
  static const std::vector<std::string> inputs = [] {
    // Grows by whole 20-byte phrases, so no character is cut and the result exceeds the file's
    // size by at most 19 bytes.
    std::string wide;
    while (wide.size() < file.size()) wide += "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\x96\xE7\x95\x8C ";
    // Every short text ends with '|', which the split below relies on: a last text without it
    // would be lost.
    std::string shortTexts;
    for (int i = 0; i < 1000; ++i) shortTexts += "d\xC3\xA9j\xC3\xA0 vu, " + std::to_string(i) + " lorem ipsum \xE2\x82\xAC|";
    return std::vector<std::string>{file, wide, shortTexts};
  }();
  const std::string& input = inputs[static_cast<size_t>(state.range(0))];
  // The pieces are views into the static inputs, so splitting copies no text and happens outside
  // the timed loop.
  std::vector<std::string_view> pieces;
  if (state.range(0) == 2) {
    for (size_t start = 0, end; (end = input.find('|', start)) != std::string::npos; start = end + 1)
      pieces.push_back(std::string_view(input).substr(start, end - start));
  } else {
    pieces.push_back(input);
  }
  const auto available = availableUtf8Validators();
  const int which = static_cast<int>(state.range(1));
  // For which = 0 this value is a placeholder: the availability check and the loop both pass over
  // it.
  const auto validator = which == 2 ? Utf8Validator::Avx2 : Utf8Validator::Scalar;
  if (which != 0 &&
      std::find(available.begin(), available.end(), validator) == available.end()) {
    state.SkipWithError("this validator is not available here");
    return;
  }
  static const char* const kInputs[] = {"file", "non-ASCII", "short strings"};
  static const char* const kValidators[] = {"isValidUtf8", "scalar", "avx2"};
  state.SetLabel(std::string(kInputs[state.range(0)]) + ", " + kValidators[which]);
  for (auto _ : state) {
    // The &= does not short-circuit, so every piece is checked even after an invalid one.
    bool valid = true;
    for (std::string_view piece : pieces)
      valid &= which == 0 ? isValidUtf8(piece) : isValidUtf8With(validator, piece);
    benchmark::DoNotOptimize(valid);
  }
  // For the short strings this includes the separators, which no validator sees: one byte in about
  // 30.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_Utf8Validator)->ArgsProduct({{0, 1, 2}, {0, 1, 2}});
