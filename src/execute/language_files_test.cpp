/*
 * Runs the loaders and savers against sources and sinks held in memory and compares whole
 * messages, error kinds and loaded fields. Each fixture test passes its own `current` dictionary
 * from call to call: a first load fills it, and later loads are checked against it or refused
 * because of it. The compiled route saves a small language, built by hand or from text, and loads
 * it back in the order dictionary, variables, translation. The text route loads YAML or JSON
 * literals and also checks warnings and the line and column of each diagnostic. Failing sources
 * and sinks supply the read and write errors.
 */
#include "execute/language_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "format/dictionary_file.h"
#include "format/gzip_stream.h"
#include "format/translation_file.h"
#include "model/compiled_headers.h"
#include "support/gzip.h"

namespace zavrin::execute {

using compiler::CompileOptions;
using format::openGzipSource;
using model::ByteSink;
using model::ByteSource;
using model::dictionaryHash;
using model::getSettingsAsString;
using model::Language;
using model::languageDict;
using model::MemorySource;
using model::namespace_;
using model::readAll;
using model::ReadResult;
using model::StringSink;
using model::WriteResult;
using text::Error;
using text::messageOf;
using text::ReadError;
using text::ReadErrorKind;
using text::Result;

namespace {

using test_support::gzipOf;

// Every test starts without a current dictionary; `current` is the one it passes to the
// loaders, as a run of the driver does.
class LanguageFiles : public ::testing::Test {
 protected:
  // GoogleTest constructs a new fixture object for every test, so this pointer starts null without
  // any SetUp and no dictionary leaks from one test into the next.
  CurrentDictionary current;
};

// A default language with the dictionary Main {A, Bc}, Bc taking the variable Count.
std::shared_ptr<Language> defaultLanguage() {
  auto dict = std::make_shared<languageDict>();
  namespace_ ns;
  ns.name = "Main";
  // The two tables describe the same IDs and have to agree: the number given to an ID in `ids` is
  // its position in `idsInOrder`, so A is 0 and Bc is 1.
  ns.ids = {{"A", 0}, {"Bc", 1}};
  ns.idsInOrder = {{"A", {}}, {"Bc", {{"Count", 2}}}};
  dict->namespacesInOrder = {"Main"};
  dict->namespaces["Main"] = ns;
  dict->hasVarsLoaded = true;
  // The hash is taken from the finished dictionary, so it has to come after the namespaces are
  // filled in. The round trip test compares it with the hash the loader arrives at, and an ID
  // added below this point would make the two differ.
  Result<std::string> hash = dictionaryHash(*dict);
  EXPECT_TRUE(hash.ok());
  dict->hash = hash.value;
  auto lang = std::make_shared<Language>();
  lang->dict = dict;
  lang->name = "English";
  lang->languageIdentifier = "en";
  lang->stringsData = "firstone\xff\x01more";
  // The first number of a rule is where its text starts in the 14 bytes of `stringsData`, and the
  // next rule's start ends it: 0 to 5 is "first", 5 to 8 is "one", 8 to 14 is the rest. The last
  // entry is only an end mark and must equal the length of the strings, 14.
  lang->rules = {{0, {}}, {5, {1, 1}}, {8, {}}, {14, {}}};
  // Translations index `rules` in the same way: A owns rule 0, Bc owns rules 1 and 2, and the
  // closing 3 is the index of the end mark in `rules`. Adding a rule or a translation means moving
  // both end marks.
  lang->translations = {{0}, {1}, {3}};
  // Being its own fallback is what distinguishes a default language here; LoadDefault is expected
  // to give the same shape. The pointer is a plain one, so the language does not keep itself
  // alive.
  lang->fallback = lang.get();
  return lang;
}

// A source that fails on every read.
class BrokenSource : public ByteSource {
 public:
  ReadResult read(uint8_t*, size_t) override { return {0, false, std::string("I/O error")}; }
};

// Accepts no byte and reports a failure on every write, so a saver fails at its first write and
// its own wording around "disk full" can be compared.
class RefusingSink : public ByteSink {
 public:
  WriteResult write(const uint8_t*, size_t) override { return {0, std::string("disk full")}; }
};

// Saves the three compiled files of one language and loads them back in the required order, first
// plain and then gzip, expecting the same fields both times.
TEST_F(LanguageFiles, CompiledFilesRoundTripPlainAndCompressed) {
  auto lang = defaultLanguage();
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "gzip" : "plain");
    // The second round needs an empty pointer again, because LoadDictionary refuses to replace a
    // dictionary that is already current.
    current.reset();
    StringSink dictFile, varsFile, gtrFile;
    ASSERT_FALSE(SaveGTRDict(*lang, dictFile, compressed));
    ASSERT_FALSE(SaveGTRVarsDict(*lang, varsFile, compressed));
    ASSERT_FALSE(SaveGTR(*lang, gtrFile, compressed));
    if (compressed) {
      // These two bytes open every gzip stream, so the check proves that the flag really led to
      // compression and was not ignored on both the saving and the loading side.
      EXPECT_EQ(dictFile.bytes().substr(0, 2), "\x1f\x8b");
    }

    MemorySource dictSrc(dictFile.bytes()), varsSrc(varsFile.bytes()), gtrSrc(gtrFile.bytes());
    auto loaded = LanguageBinaryFileCompiled.LoadDictionary(current, dictSrc, compressed);
    ASSERT_FALSE(loaded.error) << loaded.error->message;
    EXPECT_TRUE(loaded.present);
    // A second owner of the same object, not a copy: the variables loaded through `current` below
    // must become visible through `dict` as well, which shows that they are added in place.
    auto dict = current;
    EXPECT_EQ(dict->hash, lang->dict->hash);  // the hash covers the uncompressed bytes
    // The dictionary file brings the IDs but leaves the variables unloaded; the separate variables
    // file supplies them, and only then can `idsInOrder` equal the original, with Count under Bc.
    EXPECT_FALSE(dict->hasVarsLoaded);
    ASSERT_FALSE(LanguageBinaryFileCompiled.LoadDictionaryVars(current, varsSrc, compressed));
    EXPECT_TRUE(dict->hasVarsLoaded);
    EXPECT_EQ(dict->namespaces.at("Main").idsInOrder, lang->dict->namespaces.at("Main").idsInOrder);

    BinaryLoadResult back = LanguageBinaryFileCompiled.LoadDefault(current, gtrSrc, compressed);
    ASSERT_FALSE(back.error) << back.error->message;
    EXPECT_EQ(back.lang->fallback, back.lang.get());
    EXPECT_EQ(back.lang->dict, dict);
    EXPECT_EQ(back.lang->stringsData, lang->stringsData);
    EXPECT_EQ(back.lang->rules, lang->rules);
    EXPECT_EQ(back.lang->translations, lang->translations);
    EXPECT_EQ(getSettingsAsString(*back.lang), getSettingsAsString(*lang));

    // A fresh source over the same bytes, since the first one has been read by LoadDefault. Load
    // differs from LoadDefault in leaving the fallback null, even for the very same file.
    MemorySource again(gtrFile.bytes());
    BinaryLoadResult other = LanguageBinaryFileCompiled.Load(current, again, compressed);
    ASSERT_TRUE(other.lang);
    EXPECT_EQ(other.lang->fallback, nullptr);
  }
}

TEST_F(LanguageFiles, CompressedFileDecompressesToThePlainBytes) {
  auto lang = defaultLanguage();
  StringSink plain, gz;
  ASSERT_FALSE(SaveGTR(*lang, plain, false));
  ASSERT_FALSE(SaveGTR(*lang, gz, true));
  MemorySource src(gz.bytes());
  auto opened = openGzipSource(src);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(readAll(*opened.value, 1 << 20).value, plain.bytes());
}

// Tries the loaders in the wrong order, first with no dictionary and then with one already
// current, and checks that a refused call neither fills nor replaces the caller's pointer.
TEST_F(LanguageFiles, CallOrderIsEnforced) {
  const std::string notLoaded =
      "The dictionary has not been loaded yet. You must first call "
      "LanguageTextFile.LoadDefault() or LanguageBinaryFile.LoadDictionary()";
  MemorySource untouched("GTR whatever");
  // The three calls can share one list because each yields an optional ReadError: two carry it in
  // their result, while LoadDictionaryVars returns it directly.
  for (const auto& error :
       {LanguageBinaryFileCompiled.Load(current, untouched, false).error,
        LanguageBinaryFileCompiled.LoadDefault(current, untouched, false).error,
        LanguageBinaryFileCompiled.LoadDictionaryVars(current, untouched, false)}) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, notLoaded);
    EXPECT_EQ(error->kind, ReadErrorKind::CallOrder);
  }
  EXPECT_EQ(LanguageTextFileYAML.Load(current, untouched, CompileOptions{}).error, notLoaded);
  EXPECT_EQ(untouched.remainingHint(), 12);  // nothing was read

  // The enum has the values 0 to 2, so 4 stands for no format. The cast is well defined because an
  // enum class has a fixed underlying type, and the loader has to answer such a value with an
  // error.
  EXPECT_EQ(LanguageTextFile{static_cast<TextFormat>(4)}
                .LoadDefault(current, untouched, CompileOptions{})
                .error,
            "Invalid LanguageTextFile type given");
  BrokenSource broken;
  EXPECT_EQ(LanguageTextFileJSON.LoadDefault(current, broken, CompileOptions{}).error,
            "Error reading the file: I/O error");
  EXPECT_EQ(current, nullptr);

  auto wrongKind = LanguageBinaryFile{1}.LoadDictionary(current, untouched, false);
  EXPECT_EQ(messageOf(wrongKind.error),
            "Only compiled dictionaries can be loaded through this function");
  // `present` tells whether the caller holds a dictionary after the call, not whether the call
  // succeeded. It is false here because `current` is still null, and true for the same wrong kind
  // further down, once a dictionary is loaded.
  EXPECT_FALSE(wrongKind.present);

  auto lang = defaultLanguage();
  StringSink dictFile;
  ASSERT_FALSE(SaveGTRDict(*lang, dictFile, false));
  MemorySource first(dictFile.bytes());
  ASSERT_FALSE(LanguageBinaryFileCompiled.LoadDictionary(current, first, false).error);
  // Keeps the identity of the loaded object, so that the comparison after the refused calls would
  // also notice a replacement with equal contents.
  const CurrentDictionary loaded = current;

  MemorySource second(dictFile.bytes());
  auto again = LanguageBinaryFileCompiled.LoadDictionary(current, second, false);
  EXPECT_EQ(messageOf(again.error), "Dictionary already loaded");
  EXPECT_EQ(again.error->kind, ReadErrorKind::CallOrder);
  EXPECT_TRUE(again.present);
  EXPECT_TRUE(LanguageBinaryFile{1}.LoadDictionary(current, second, false).present);
  EXPECT_EQ(LanguageTextFileYAML.LoadDefault(current, second, CompileOptions{}).error,
            "The dictionary was already loaded. You can load this language through "
            "LanguageTextFile.Load()");
  EXPECT_EQ(current, loaded);

  current.reset();
  EXPECT_EQ(current, nullptr);
}

TEST_F(LanguageFiles, FailedLoadsLeaveNoCurrentDictionary) {
  auto lang = defaultLanguage();
  StringSink dictFile;
  ASSERT_FALSE(SaveGTRDict(*lang, dictFile, false));

  // Only the first 30 bytes are offered, so the file ends inside the ID offsets. The position in
  // the message is 27, three bytes before the cut, so it is not simply the length of the input.
  MemorySource cut(std::string_view(dictFile.bytes()).substr(0, 30));
  auto truncated = LanguageBinaryFileCompiled.LoadDictionary(current, cut, false);
  EXPECT_EQ(messageOf(truncated.error), "@27 Read error [translation ID offsets] File ended early");
  EXPECT_EQ(truncated.error->kind, ReadErrorKind::Corrupt);
  EXPECT_FALSE(truncated.present);
  EXPECT_EQ(current, nullptr);

  // The bytes are a complete, valid dictionary file; only the `compressed` flag is wrong. The
  // failure therefore comes from the gzip layer, before the dictionary format is looked at.
  MemorySource notGzip(dictFile.bytes());
  auto plainAsGzip = LanguageBinaryFileCompiled.LoadDictionary(current, notGzip, true);
  EXPECT_EQ(messageOf(plainAsGzip.error), "gzip: invalid header");
  EXPECT_EQ(current, nullptr);

  // A gzip stream claiming far more than any dictionary file can hold is refused before
  // it is decompressed.
  std::string bomb = gzipOf(std::string(1 << 16, '\0'));
  bomb.replace(bomb.size() - 4, 4, "\x00\x00\x00\x40");  // 1 GiB
  MemorySource bombSrc(bomb);
  auto refused = LanguageBinaryFileCompiled.LoadDictionary(current, bombSrc, true);
  EXPECT_EQ(messageOf(refused.error), "gzip: decompressed size too large");
  EXPECT_EQ(current, nullptr);
}

// The kind has to survive whatever wording a loader chooses, because a caller decides by the kind
// and not by the text.
TEST_F(LanguageFiles, ReadErrorsCarryTheirKind) {
  BrokenSource broken;
  auto failedRead = LanguageBinaryFileCompiled.LoadDictionary(current, broken, false);
  ASSERT_TRUE(failedRead.error);
  EXPECT_EQ(failedRead.error->message, "@0 I/O error");
  EXPECT_EQ(failedRead.error->kind, ReadErrorKind::Io);

  auto lang = defaultLanguage();
  StringSink dictFile, gtrFile;
  ASSERT_FALSE(SaveGTRDict(*lang, dictFile, false));
  ASSERT_FALSE(SaveGTR(*lang, gtrFile, false));
  MemorySource dictSrc(dictFile.bytes());
  ASSERT_FALSE(LanguageBinaryFileCompiled.LoadDictionary(current, dictSrc, false).error);
  std::optional<ReadError> noVariables =
      LanguageBinaryFileCompiled.LoadDictionaryVars(current, broken, false);
  ASSERT_TRUE(noVariables);
  // This message drops the cause that the source gave, so the Io kind is what still tells a failed
  // read from a damaged file.
  EXPECT_EQ(noVariables->message, "Could not read header");
  EXPECT_EQ(noVariables->kind, ReadErrorKind::Io);
  EXPECT_EQ(LanguageBinaryFileCompiled.Load(current, broken, false).error->kind, ReadErrorKind::Io);

  // A translation file of another dictionary: the one kind the driver compiles text for.
  std::string other = gtrFile.bytes();
  // Flips one bit at offset 20, in the part that the loader compares with the current dictionary;
  // the reported position is the same 20. The rest of the file stays intact, so nothing else can
  // be the reason for the refusal.
  other[20] ^= 1;
  MemorySource otherSrc(other);
  BinaryLoadResult mismatch = LanguageBinaryFileCompiled.Load(current, otherSrc, false);
  ASSERT_TRUE(mismatch.error);
  EXPECT_EQ(mismatch.error->message, "@20 Dictionary does not match");
  EXPECT_EQ(mismatch.error->kind, ReadErrorKind::DictionaryMismatch);
  // The altered bytes are compressed afterwards, so the gzip stream itself is intact. Changing a
  // byte of the compressed file instead could fail as a corrupt stream and would not reach the
  // dictionary check.
  const std::string otherGz = gzipOf(other);
  MemorySource otherGzSrc(otherGz);
  EXPECT_EQ(LanguageBinaryFileCompiled.Load(current, otherGzSrc, true).error->kind,
            ReadErrorKind::DictionaryMismatch);
}

TEST_F(LanguageFiles, SaveErrorsAreReportedPlainAndCompressed) {
  auto lang = defaultLanguage();
  for (bool compressed : {false, true}) {
    RefusingSink sink;
    EXPECT_TRUE(SaveGTR(*lang, sink, compressed).has_value()) << compressed;
    EXPECT_TRUE(SaveGTRDict(*lang, sink, compressed).has_value()) << compressed;
    EXPECT_TRUE(SaveGTRVarsDict(*lang, sink, compressed).has_value()) << compressed;
  }
  RefusingSink sink;
  // The savers word a refused write differently, so the full text is compared for two of them,
  // with the byte count included.
  EXPECT_EQ(SaveGTR(*lang, sink, false), "Could not write 40 bytes: disk full");
  EXPECT_EQ(SaveGTRVarsDict(*lang, sink, false), "Failed to write 12 bytes: disk full");
}

// Compressing ahead and writing later gives what a compressed save gives: the same bytes,
// and the same messages for a language that cannot be saved and for a sink that refuses.
TEST_F(LanguageFiles, CompressedSaveInTwoStepsGivesTheSaveItself) {
  auto lang = defaultLanguage();
  auto broken = defaultLanguage();
  // The strings are 14 bytes long, so an end mark of 99 makes the language inconsistent, and the
  // save has to fail because of the language and not because of the sink.
  broken->rules.back().startPos = 99;  // no longer the end of the strings data
  Language noDictionary;
  struct Case {
    const char* name;
    // A reference, so the languages must outlive the table; they are locals declared above it.
    const Language& lang;
    Error (*save)(const Language&, ByteSink&, bool);
    CompressedSave (*ahead)(const Language&);
  };
  // Each row must pair a saver with the compressing function for the same file. The first three
  // rows can be saved; the last three fail before any sink is involved, one for its end mark and
  // two for having no dictionary.
  const Case cases[] = {
      {"translation", *lang, SaveGTR, compressGTR},
      {"dictionary", *lang, SaveGTRDict, compressGTRDict},
      {"variables", *lang, SaveGTRVarsDict, compressGTRVarsDict},
      {"inconsistent translation", *broken, SaveGTR, compressGTR},
      {"dictionary of none", noDictionary, SaveGTRDict, compressGTRDict},
      {"variables of none", noDictionary, SaveGTRVarsDict, compressGTRVarsDict},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringSink saved, written;
    const Error direct = c.save(c.lang, saved, true);
    const CompressedSave ahead = c.ahead(c.lang);
    EXPECT_EQ(writeCompressedSave(ahead, written), direct);
    EXPECT_EQ(written.bytes(), saved.bytes());
    RefusingSink refusing;
    const Error refused = c.save(c.lang, refusing, true);
    // The same `ahead` goes to a second sink, which works because writing does not change it. For
    // the rows that cannot be saved, both ways must report the error of the language, even though
    // this sink would refuse too.
    EXPECT_EQ(writeCompressedSave(ahead, refusing), refused);
  }
  // The loop only shows that the two ways agree with each other. These checks fix the result
  // itself: gzip bytes on success and the exact message on a refused write.
  StringSink saved;
  ASSERT_FALSE(SaveGTR(*lang, saved, true));
  EXPECT_EQ(saved.bytes().substr(0, 2), "\x1f\x8b");
  RefusingSink refusing;
  EXPECT_EQ(writeCompressedSave(compressGTR(*lang), refusing),
            "Could not write the compressed file: disk full");
}

// Default language shared by the text route tests, with the IDs A.X, A.U and B.Z. U follows X on
// purpose of order only as written, so the strings are joined in the order X, U, Z.
const char* const kEnglish =
    "Settings: {LanguageIdentifier: en, LanguageName: English, MissingPluralRule: other}\n"
    "A: {X: x, U: u}\n"
    "B: {Z: z}\n";

TEST_F(LanguageFiles, TextRouteBuildsTheDictionaryThenChecksOthersAgainstIt) {
  MemorySource english(kEnglish);
  TextLoadResult def = LanguageTextFileYAML.LoadDefault(current, english, CompileOptions{});
  ASSERT_FALSE(def.error) << *def.error;
  ASSERT_TRUE(def.lang);
  EXPECT_EQ(def.lang->fallback, def.lang.get());
  EXPECT_EQ(current, def.lang->dict);
  EXPECT_TRUE(def.lang->dict->hasVarsLoaded);
  EXPECT_EQ(def.lang->dict->hash.size(), 20u);

  // Needs the reader that accepts trailing commas, as both A and the outer object end with one. It
  // leaves out A.U and the whole of B, which costs two warnings but no error.
  MemorySource german(
      "{\"Settings\": {\"LanguageIdentifier\": \"de\", \"LanguageName\": \"Deutsch\",\n"
      "  \"MissingPluralRule\": \"other\", \"FallbackLanguage\": \"en\"},\n"
      "  \"A\": {\"X\": \"ix\",\n  },\n}\n");
  TextLoadResult de = LanguageTextFileJSONTrailingComma.Load(current, german, CompileOptions{});
  ASSERT_FALSE(de.error) << *de.error;
  // The file names "en" as its fallback, yet the loader leaves the pointer null: naming a fallback
  // does not link the languages.
  EXPECT_EQ(de.lang->fallback, nullptr);
  EXPECT_EQ(de.lang->dict, def.lang->dict);
  EXPECT_EQ(de.warnings,
            (std::vector<std::string>{"Namespace \u201cB\u201d not found in language file",
                                      "A.U: Translation is missing from namespace"}));

  MemorySource again(kEnglish);
  EXPECT_EQ(LanguageTextFileYAML.LoadDefault(current, again, CompileOptions{}).error,
            "The dictionary was already loaded. You can load this language through "
            "LanguageTextFile.Load()");
  EXPECT_EQ(current, def.lang->dict);
}

TEST_F(LanguageFiles, TextRouteErrorsAreJoinedAndWarningsKept) {
  MemorySource broken("Settings: [unclosed\n");
  TextLoadResult syntax = LanguageTextFileYAML.LoadDefault(current, broken, CompileOptions{});
  ASSERT_TRUE(syntax.error);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the message is left open.
  EXPECT_EQ(syntax.error->rfind("Error reading the file: Error parsing YAML File: ", 0), 0u)
      << *syntax.error;
  EXPECT_EQ(current, nullptr);

  // Three independent mistakes: no LanguageIdentifier, a hyphen in a namespace name and an ID in
  // lower case. All are reported in one error, joined by newlines, so loading does not stop at the
  // first.
  MemorySource threeErrors(
      "Settings: {LanguageName: E, MissingPluralRule: m}\nbad-ns: {X: x}\nA: {low: x}\n");
  TextLoadResult failed = LanguageTextFileYAML.LoadDefault(current, threeErrors, CompileOptions{});
  EXPECT_FALSE(failed.lang);
  EXPECT_EQ(failed.error,
            "Settings.LanguageIdentifier is missing\n"
            "Namespace \u201cbad-ns\u201d can only contain alphanumeric and underscore characters\n"
            "A.low: Must start with an upper case character (A-Z)");
  EXPECT_EQ(current, nullptr);

  MemorySource english(kEnglish);
  ASSERT_FALSE(LanguageTextFileYAML.LoadDefault(current, english, CompileOptions{}).error);
  // Lacks two settings, which are errors, and has a namespace unknown to the dictionary, which is
  // only a warning. The warning must still be returned although the load fails and gives no
  // language.
  MemorySource partial("Settings: {LanguageName: D}\nA: {X: x}\nExtra: {Q: q}\n");
  TextLoadResult bad = LanguageTextFileYAML.Load(current, partial, CompileOptions{});
  EXPECT_FALSE(bad.lang);
  EXPECT_EQ(bad.error,
            "Settings.LanguageIdentifier is missing\nSettings.MissingPluralRule is missing");
  EXPECT_NE(std::find(bad.warnings.begin(), bad.warnings.end(), "Extra: Extra namespace"),
            bad.warnings.end());
}

// Moves from the text route to the compiled one and back: a dictionary built from text is saved,
// dropped and loaded again, and a text language is then compiled against it.
TEST_F(LanguageFiles, TextLanguagesNeedTheVariablesOfACompiledDictionary) {
  MemorySource english(kEnglish);
  TextLoadResult def = LanguageTextFileYAML.LoadDefault(current, english, CompileOptions{});
  ASSERT_TRUE(def.lang);
  StringSink dictFile, varsFile, gtrFile;
  ASSERT_FALSE(SaveGTRDict(*def.lang, dictFile, true));
  ASSERT_FALSE(SaveGTRVarsDict(*def.lang, varsFile, true));
  ASSERT_FALSE(SaveGTR(*def.lang, gtrFile, true));
  const std::string hash = def.lang->dict->hash;
  current.reset();

  MemorySource dictSrc(dictFile.bytes());
  ASSERT_FALSE(LanguageBinaryFileCompiled.LoadDictionary(current, dictSrc, true).error);
  EXPECT_EQ(current->hash, hash);
  const std::string german =
      "Settings: {LanguageIdentifier: de, LanguageName: Deutsch, MissingPluralRule: other}\n"
      "A: {X: ix, U: u}\nB: {Z: zett}\n";
  MemorySource early(german);
  // Refused because only the IDs are loaded so far. The same text succeeds below once
  // LoadDictionaryVars has run, so a compiled dictionary is enough as long as its variables are
  // there.
  EXPECT_EQ(LanguageTextFileYAML.Load(current, early, CompileOptions{}).error,
            "Given dictionary must have been created through translation text file");

  MemorySource varsSrc(varsFile.bytes());
  ASSERT_FALSE(LanguageBinaryFileCompiled.LoadDictionaryVars(current, varsSrc, true));
  MemorySource later(german);
  TextLoadResult de = LanguageTextFileYAML.Load(current, later, CompileOptions{});
  ASSERT_FALSE(de.error) << *de.error;
  // The strings follow each other without separators in dictionary order: "ix" for A.X, "u" for
  // A.U and "zett" for B.Z.
  EXPECT_EQ(de.lang->stringsData, "ixuzett");

  MemorySource gtrSrc(gtrFile.bytes());
  BinaryLoadResult back = LanguageBinaryFileCompiled.LoadDefault(current, gtrSrc, true);
  ASSERT_FALSE(back.error) << back.error->message;
  EXPECT_EQ(back.lang->stringsData, def.lang->stringsData);
  EXPECT_EQ(back.lang->rules, def.lang->rules);
  EXPECT_EQ(back.lang->translations, def.lang->translations);
  EXPECT_EQ(getSettingsAsString(*back.lang), getSettingsAsString(*def.lang));
}

}  // namespace
}  // namespace zavrin::execute

namespace zavrin::execute {
namespace {

using text::Diagnostic;
using text::DiagnosticCode;
using text::Severity;

// One diagnostic as "severity code ns.id line:column: message".
std::string describe(const Diagnostic& d) {
  // The dot is written even when there is no ID, and a missing place shows as zeros, so a whole
  // absent namespace reads "Other. 0:0".
  return std::string(text::severityName(d.severity)) + " " + std::string(text::codeName(d.code)) +
         " " + d.namespaceName + "." + d.id + " " + std::to_string(d.at.line) + ":" +
         std::to_string(d.at.column) + ": " + d.message;
}

std::vector<std::string> described(const TextLoadResult& result) {
  std::vector<std::string> out;
  for (const Diagnostic& d : result.diagnostics) out.push_back(describe(d));
  return out;
}

TEST_F(LanguageFiles, DiagnosticsCarryCodeNamesAndPlaceBesideTheTexts) {
  MemorySource english(
      "Settings: {LanguageIdentifier: en, LanguageName: English, MissingPluralRule: o}\n"
      "Main:\n"
      "  Hello: {Name: String, ^: \"Hi {{.Name}}\"}\n"
      "  Bye: bye\n"
      "  Count: {Num: Integer, ^: n}\n"
      "Other:\n"
      "  X: x\n");
  TextLoadResult def = LanguageTextFileYAML.LoadDefault(current, english, CompileOptions{});
  ASSERT_FALSE(def.error) << *def.error;
  MemorySource french(
      "Settings:\n"
      "  LanguageIdentifier: fr\n"
      "  LanguageName: Français\n"
      "  MissingPluralRule: o\n"
      "Main:\n"
      "  Hello:\n"
      "    Nom: String\n"
      "    ^: \"Salut\"\n"
      "  Count: {Num: Strng, =x: a, ^: \"{{.M}}\"}\n"
      "  Surplus: s\n"
      "Extra: {}\n");
  // The predefined YAML loader leaves `locateWarnings` at true, and the expected list depends on
  // it: without it only the errors would be located.
  TextLoadResult fr = LanguageTextFileYAML.Load(current, french, CompileOptions{});
  ASSERT_TRUE(fr.error);
  EXPECT_EQ(described(fr),
            (std::vector<std::string>{
                "error invalid-type Main.Count 9:16: Main.Count: \u201cNum\u201d has an invalid "
                "variable type \u201cStrng\u201d",
                "error plural-key Main.Count 9:23: Main.Count: \u201c=x\u201d: Operator must be "
                "followed by a number between 0 and 255",
                "error unknown-variable Main.Count 9:33: Main.Count: Rule #1 Var #1 \u201cM\u201d: "
                "Unknown variable found",
                "warning namespace-missing Other. 0:0: Namespace \u201cOther\u201d not found in "
                "language file",
                "warning extra-namespace Extra. 11:1: Extra: Extra namespace",
                "warning variable-mismatch Main.Hello 7:5: Main.Hello: Variable #1 does not match "
                "the default language",
                "warning missing Main.Bye 5:1: Main.Bye: Translation is missing from namespace",
                "warning extra Main.Surplus 10:3: Main.Surplus: Extra translation in namespace"}));
  // The texts are today's, in today's order.
  std::vector<std::string> warnings;
  for (const Diagnostic& d : fr.diagnostics)
    if (d.severity == Severity::Warning) warnings.push_back(d.message);
  EXPECT_EQ(warnings, fr.warnings);
}

TEST_F(LanguageFiles, ReadFailuresBecomeDiagnosticsWithTheReadersPlace) {
  struct Case {
    LanguageTextFile reader;
    const char* text;
    DiagnosticCode code;
    uint32_t line;
    uint32_t column;
  };
  const Case cases[] = {
      {LanguageTextFileYAML, "Settings:\n  A: [unclosed\n", DiagnosticCode::YamlSyntax, 3, 1},
      {LanguageTextFileJSON, "{\n  \"a\": x}\n", DiagnosticCode::JsonSyntax, 2, 8},
      {LanguageTextFileJSON, "{\"a\": \"\xFF\"}", DiagnosticCode::NotUtf8, 0, 0},
  };
  for (const Case& c : cases) {
    CurrentDictionary none;
    MemorySource source(c.text);
    TextLoadResult result = c.reader.LoadDefault(none, source, CompileOptions{});
    ASSERT_TRUE(result.error) << c.text;
    // Must stop the test on a mismatch, because the first element is read right after it.
    ASSERT_EQ(result.diagnostics.size(), 1u) << c.text;
    const Diagnostic& d = result.diagnostics[0];
    EXPECT_EQ(d.code, c.code) << c.text;
    EXPECT_EQ(d.message, *result.error);
    EXPECT_EQ(d.at.line, c.line) << *result.error;
    EXPECT_EQ(d.at.column, c.column) << *result.error;
  }
}

}  // namespace
}  // namespace zavrin::execute
