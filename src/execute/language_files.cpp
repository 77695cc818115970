// Loading languages from text or compiled files against the caller's current dictionary,
// and saving the compiled files, plain or gzip-compressed.
#include "execute/language_files.h"

#include <algorithm>
#include <unordered_set>

#include "compiler/language_assembly.h"
#include "compiler/translation_values.h"
#include "format/dictionary_file.h"
#include "format/gzip_stream.h"
#include "format/text_read.h"
#include "format/translation_file.h"
#include "format/variable_file.h"
#include "model/compiled_headers.h"
#include "text/join.h"
#include "text/text_file.h"

namespace zavrin::execute {

using compiler::CompileOptions;
using compiler::MessageList;
using format::fromCompiledFile;
using format::fromCompiledVarFile;
using format::gzipCompress;
using format::kMaxDecompressedBytes;
using format::openGzipSource;
using format::readTranslationText;
using format::toCompiledFile;
using format::toCompiledVarFile;
using model::ByteSink;
using model::ByteSource;
using model::kDictMaxFileBytes;
using model::kLangMaxFileBytes;
using model::kVarFileSizeLabel;
using model::kVarMaxFileBytes;
using model::Language;
using model::languageDict;
using model::softCapMessage;
using model::StringSink;
using model::toCompiledFile;
using model::varFileMaxSize;
using text::Diagnostic;
using text::DiagnosticCode;
using text::Error;
using text::fromJsonFile;
using text::fromYamlFile;
using text::joinLines;
using text::ReadError;
using text::ReadErrorKind;
using text::Result;
using text::Severity;
using text::TextDocument;

namespace {

// Largest variable dictionary file that `dict` can take. Bytes beyond it are never read,
// so a gzip stream longer than that is refused before it is decompressed.
uint64_t maxVariableFileBytes(const languageDict& dict) {
  // The smallest of three limits wins: the one derived from the dictionary's number of
  // translations, the decompression limit and the fixed cap. LoadDictionaryVars compares the
  // result with kVarMaxFileBytes to tell whether the fixed cap was the deciding one.
  return std::min({varFileMaxSize(dict.numTranslations()), kMaxDecompressedBytes,
                   kVarMaxFileBytes});
}

// Shared by the text loads, which return it as a plain message, and the binary loads, which wrap
// it with callOrder.
const char* const kNotLoaded =
    "The dictionary has not been loaded yet. You must first call LanguageTextFile.LoadDefault() "
    "or LanguageBinaryFile.LoadDictionary()";

const char* const kInvalidFormat = "Invalid LanguageTextFile type given";

// A format added to the enum must get a case here too, or Parse and both LoadParsed overloads
// refuse it with kInvalidFormat.
bool isKnown(TextFormat format) {
  switch (format) {
    case TextFormat::Yaml:
    case TextFormat::Json:
    case TextFormat::JsonTrailingCommas:
      return true;
  }
  return false;  // a value cast from a number that names no format
}

// Marks a failure that comes from how the loader was called, so that a caller can tell it by its
// kind from a failure of the file's contents.
ReadError callOrder(std::string message) {
  return ReadError{ReadErrorKind::CallOrder, std::move(message)};
}

// The source to read: the plain one, or the decompressed bytes of a gzip one.
struct OpenedSource {
  // Set for gzip input alone; a plain source stays with the caller and this is null. Moving the
  // struct keeps `source` valid, because it points at the source object itself and not at this
  // pointer.
  std::unique_ptr<ByteSource> owned;
  ByteSource* source = nullptr;
  std::optional<ReadError> error;
};

// Callers must check `error` before they use `source`, which stays null when the gzip stream could
// not be opened. `limit` counts for gzip input alone: a plain source is passed through without
// looking at it.
OpenedSource openInput(ByteSource& source, bool compressed, uint64_t limit) {
  OpenedSource opened;
  if (!compressed) {
    opened.source = &source;
    return opened;
  }
  auto gz = openGzipSource(source, limit);
  if (!gz.ok()) {
    opened.error = std::move(gz.error);
    return opened;
  }
  // Ownership moves first and the raw pointer is taken from its new owner; gz.value is null after
  // the move.
  opened.owned = std::move(gz.value);
  opened.source = opened.owned.get();
  return opened;
}

// Runs a writer into memory and compresses what it wrote; the writer's error comes first,
// as it does in a save through a compressor.
template <class Write>
CompressedSave compressThrough(Write&& write) {
  // An Error that holds a value is a failure, so a failed writer ends here, with empty bytes and
  // before any compression.
  StringSink plain;
  if (Error result = write(plain)) return {std::move(result), {}};
  Result<std::string> compressed = gzipCompress(plain.bytes());
  if (!compressed.ok()) return {"Could not write the compressed file: " + *compressed.error, {}};
  return {std::nullopt, std::move(compressed.value)};
}

// Runs a writer on the plain sink or, compressed, in memory before the sink.
template <class Write>
Error saveThrough(ByteSink& sink, bool compressed, Write&& write) {
  // Plain output goes straight to the sink, so what the writer sent before an error stays there.
  // The compressed path touches the sink only once the whole file has been written to memory and
  // compressed.
  if (!compressed) return write(sink);
  return writeCompressedSave(compressThrough(write), sink);
}

// The compiler's messages placed in the document, while it still lives.
void locate(const TextDocument& document, const MessageList& messages, Severity severity,
            std::vector<Diagnostic>& out) {
  // All places are gathered first and resolved in one call, which returns them in the same order:
  // at[i] belongs to messages[i]. The messages are copied from, not consumed, so
  // assembleFromDocument can still take their texts afterwards.
  std::vector<const char*> places;
  places.reserve(messages.size());
  for (const compiler::Message& m : messages) places.push_back(m.where);
  const std::vector<text::LineColumn> at = document.locate(places);
  for (size_t i = 0; i < messages.size(); ++i) {
    const compiler::Message& m = messages[i];
    out.push_back(Diagnostic{severity, m.code, m.text, {}, m.namespaceName, m.id, {}, at[i]});
  }
}

// Each extra ID, and every ID of an extra namespace (none for one that is no mapping): the
// namespaces are found by their key, in one pass over the top level.
uint64_t extraEntriesOf(const TextDocument& document, const MessageList& warnings) {
  // Two extra IDs plus one extra namespace holding three IDs give 2 + 3 = 5.
  uint64_t count = 0;
  // The set holds addresses, not text: a namespace matches when its key in the document is the
  // very pointer the warning carries in `where`. A copied key with equal letters would not be
  // found.
  std::unordered_set<const char*> extraNamespaces;
  for (const compiler::Message& m : warnings) {
    if (m.code == DiagnosticCode::Extra) ++count;
    if (m.code == DiagnosticCode::ExtraNamespace) extraNamespaces.insert(m.where);
  }
  // Without an extra namespace the walk over the top level is not needed.
  if (extraNamespaces.empty()) return count;
  const std::optional<text::tpMap> top = document.top().getObject();
  if (!top) return count;
  for (const text::tpItem& space : top->toOrdered()) {
    if (!extraNamespaces.contains(space.entry().nameData)) continue;
    if (const std::optional<text::tpMap> ids = space.getObject()) count += ids->getLength();
  }
  return count;
}

// The common end of every text load: the language built from the parsed document, its
// errors joined with line feeds into one.
TextLoadResult assembleFromDocument(const TextDocument& document,
                                    std::shared_ptr<languageDict> dictionary,
                                    const CompileOptions& options, bool locateWarnings) {
  // On failure the result still carries the diagnostics, the warnings and the extra count; just
  // the language is withheld.
  TextLoadResult result;
  auto lang = std::make_shared<Language>();
  compiler::Assembly assembly =
      compiler::assembleLanguage(*lang, document.top(), std::move(dictionary), options, &document);
  // The places and the extra count are taken before textsOf, which is handed the messages by move
  // and leaves nothing to rely on in them.
  locate(document, assembly.errors, Severity::Error, result.diagnostics);
  if (locateWarnings) locate(document, assembly.warnings, Severity::Warning, result.diagnostics);
  result.extraEntries = extraEntriesOf(document, assembly.warnings);
  result.warnings = compiler::textsOf(std::move(assembly.warnings));
  // The half-built language is dropped here with its last owner, so a caller sees either an error
  // or a language, not both.
  if (!assembly.errors.empty()) {
    result.error = joinLines(compiler::textsOf(std::move(assembly.errors)));
    return result;
  }
  result.lang = std::move(lang);
  return result;
}

// A failed read or parse as a diagnostic: the reader's message (after the loader's prefix)
// and, for a syntax error, its place.
TextLoadResult readFailure(TextFormat format, const std::string& message) {
  // The kind of failure is recognised from the message text, so a change of wording in the readers
  // must be matched here or the diagnostic falls back to Unreadable. For "Error reading the file:
  // File is not utf8 valid" the cause is "File is not utf8 valid", giving NotUtf8, while the
  // diagnostic and the error keep the full message with its prefix.
  constexpr std::string_view kReading = "Error reading the file: ";
  const std::string_view cause = std::string_view(message).starts_with(kReading)
                                     ? std::string_view(message).substr(kReading.size())
                                     : std::string_view(message);
  Diagnostic d;
  d.message = message;
  if (cause == "File is not utf8 valid") {
    d.code = DiagnosticCode::NotUtf8;
  } else if (cause.starts_with("Error parsing")) {
    // The parser's message says nothing of the format, so the code comes from the loader's own.
    // The place is read back from the message, and stays a default LineColumn when the text holds
    // none.
    d.code = format == TextFormat::Yaml ? DiagnosticCode::YamlSyntax : DiagnosticCode::JsonSyntax;
    d.at = text::lastLineColumn(cause).value_or(text::LineColumn{});
  } else {
    d.code = DiagnosticCode::Unreadable;
  }
  TextLoadResult result{nullptr, {}, message, {}};
  result.diagnostics.push_back(std::move(d));
  return result;
}

}  // namespace

TextLoadResult LanguageTextFile::loadReal(ByteSource& source,
                                          std::shared_ptr<languageDict> dictionary,
                                          const CompileOptions& options) const {
  // The document lives only until this function returns, which is why assembleFromDocument
  // resolves all message places before it hands back the result.
  Result<std::unique_ptr<TextDocument>> doc = Parse(source);  // also refuses a bad format
  if (!doc.ok()) {
    // An unknown format is the caller's mistake and not a fault of the file, so it gets an error
    // without a diagnostic.
    if (!isKnown(format)) return {nullptr, {}, doc.error};
    return readFailure(format, *doc.error);
  }
  return assembleFromDocument(*doc.value, std::move(dictionary), options, locateWarnings);
}

Result<std::unique_ptr<TextDocument>> LanguageTextFile::Parse(ByteSource& source) const {
  using R = Result<std::unique_ptr<TextDocument>>;
  // Checked before the source is touched, so a bad format consumes no input.
  if (!isKnown(format)) return R::failure(kInvalidFormat);
  Result<std::string> data = readTranslationText(source, kMaxTextFileBytes);
  if (!data.ok()) return R::failure("Error reading the file: " + *data.error);
  // Both JSON formats share one parser; the flag is true just for the one that accepts trailing
  // commas.
  R doc = format == TextFormat::Yaml
              ? fromYamlFile(std::move(data.value))
              : fromJsonFile(std::move(data.value), format == TextFormat::JsonTrailingCommas);
  if (!doc.ok()) return R::failure("Error reading the file: " + *doc.error);
  return doc;
}

// Takes what Parse returned, failed or not, and reports a failure as loadReal would. A missing
// dictionary is reported ahead of a parse failure.
TextLoadResult LanguageTextFile::LoadParsed(const CurrentDictionary& current,
                                            const Result<std::unique_ptr<TextDocument>>& parsed,
                                            const CompileOptions& options) const {
  if (!current) return {nullptr, {}, kNotLoaded};
  if (parsed.ok()) return LoadParsed(current, *parsed.value, options);
  if (!isKnown(format)) return {nullptr, {}, kInvalidFormat};
  return readFailure(format, *parsed.error);
}

// The document is only read, so the caller keeps it and can pass it again, for instance with other
// options.
TextLoadResult LanguageTextFile::LoadParsed(const CurrentDictionary& current,
                                            const TextDocument& document,
                                            const CompileOptions& options) const {
  if (!current) return {nullptr, {}, kNotLoaded};
  if (!isKnown(format)) return {nullptr, {}, kInvalidFormat};
  return assembleFromDocument(document, current, options, locateWarnings);
}

// Must come before the other text loads, since it is the one that fills `current`. On any failure
// `current` stays empty, so the call can be repeated with another source.
TextLoadResult LanguageTextFile::LoadDefault(CurrentDictionary& current, ByteSource& source,
                                             const CompileOptions& options) const {
  if (current) {
    return {nullptr,
            {},
            "The dictionary was already loaded. You can load this language through "
            "LanguageTextFile.Load()"};
  }
  // The null dictionary is what sets this apart from Load: there is none to check against yet, so
  // the language is expected to bring its own.
  TextLoadResult result = loadReal(source, nullptr, options);
  if (result.error) return result;
  if (result.lang->dict == nullptr) {
    return {nullptr, std::move(result.warnings), "The default language built no dictionary"};
  }
  // From here on the caller and the default language share one dictionary, and later loads are
  // assembled against it.
  current = result.lang->dict;
  // The default language is its own fallback. The pointer does not own, so it keeps nothing alive,
  // and it stays right when the shared pointer is moved to the caller.
  result.lang->fallback = result.lang.get();
  return result;
}

TextLoadResult LanguageTextFile::Load(const CurrentDictionary& current, ByteSource& source,
                                      const CompileOptions& options) const {
  if (!current) return {nullptr, {}, kNotLoaded};
  return loadReal(source, current, options);
}

// The flag beside the error says whether a dictionary is loaded after the call: true for a
// repeated call, which fails but leaves the earlier one in place, and false when reading fails.
LanguageBinaryFile::DictionaryLoad LanguageBinaryFile::LoadDictionary(CurrentDictionary& current,
                                                                      ByteSource& source,
                                                                      bool compressed) const {
  if (kind != LanguageBinaryFileCompiled.kind) {
    return {callOrder("Only compiled dictionaries can be loaded through this function"),
            current != nullptr};
  }
  if (current) return {callOrder("Dictionary already loaded"), true};
  OpenedSource in = openInput(source, compressed, kDictMaxFileBytes);
  if (in.error) return {in.error, false};
  auto dict = std::make_shared<languageDict>();
  // Reading goes into a fresh dictionary that replaces `current` only on success, so a broken file
  // never leaves a partly read one behind.
  if (auto e = fromCompiledFile(*dict, *in.source)) return {std::move(e), false};
  current = std::move(dict);
  return {std::nullopt, true};
}

// Needs LoadDictionary or a text LoadDefault first, because the variables are read into the
// dictionary `current` already points to and the size limit depends on its number of translations.
std::optional<ReadError> LanguageBinaryFile::LoadDictionaryVars(const CurrentDictionary& current,
                                                                ByteSource& source,
                                                                bool compressed) const {
  if (!current) return callOrder(kNotLoaded);
  const uint64_t limit = maxVariableFileBytes(*current);
  OpenedSource in = openInput(source, compressed, limit);
  // Refused for its size: by the soft cap, when that is what the file is above.
  if (in.error && in.error->kind == ReadErrorKind::TooLarge && limit == kVarMaxFileBytes) {
    // When the translation count or the decompression limit is the smaller one, the gzip reader's
    // own error is returned instead.
    return ReadError{ReadErrorKind::TooLarge, softCapMessage(kVarFileSizeLabel, kVarMaxFileBytes)};
  }
  if (in.error) return in.error;
  if (auto e = fromCompiledVarFile(*current, *in.source)) return e;
  return std::nullopt;
}

// Ownership of the decompressing source passes to the caller. With an error the source is null, so
// the error must be checked first.
DecompressedTranslation decompressTranslation(ByteSource& compressedFile) {
  OpenedSource in = openInput(compressedFile, true, kLangMaxFileBytes);
  return {std::move(in.owned), std::move(in.error)};
}

BinaryLoadResult LanguageBinaryFile::Load(const CurrentDictionary& current, ByteSource& source,
                                          bool compressed) const {
  if (!current) return {nullptr, callOrder(kNotLoaded)};
  OpenedSource in = openInput(source, compressed, kLangMaxFileBytes);
  if (in.error) return {nullptr, in.error};
  auto lang = std::make_shared<Language>();
  if (auto e = fromCompiledFile(*lang, *in.source, current)) return {nullptr, e};
  return {std::move(lang), std::nullopt};
}

// Unlike the text LoadDefault this builds no dictionary: `current` must be loaded already, or
// Load's call-order error comes back. On success the language becomes its own fallback.
BinaryLoadResult LanguageBinaryFile::LoadDefault(const CurrentDictionary& current,
                                                 ByteSource& source, bool compressed) const {
  BinaryLoadResult result = Load(current, source, compressed);
  if (result.lang) result.lang->fallback = result.lang.get();
  return result;
}

// The lambda's `out` is the caller's sink for a plain save and a memory buffer for a compressed
// one. The argument type picks the toCompiledFile overload: the language here, its dictionary in
// SaveGTRDict.
Error SaveGTR(const Language& lang, ByteSink& sink, bool compressed) {
  return saveThrough(sink, compressed, [&](ByteSink& out) { return toCompiledFile(lang, out); });
}

Error SaveGTRDict(const Language& lang, ByteSink& sink, bool compressed) {
  // Checked before saveThrough, so nothing reaches the sink when there is no dictionary to
  // dereference.
  if (lang.dict == nullptr) return std::string("The language has no dictionary");
  return saveThrough(sink, compressed,
                     [&](ByteSink& out) { return toCompiledFile(*lang.dict, out); });
}

Error SaveGTRVarsDict(const Language& lang, ByteSink& sink, bool compressed) {
  if (lang.dict == nullptr) return std::string("The language has no dictionary");
  return saveThrough(sink, compressed,
                     [&](ByteSink& out) { return toCompiledVarFile(*lang.dict, out); });
}

// The first half of a compressed SaveGTR, with no sink involved: the result can be kept and passed
// to writeCompressedSave later, giving the same bytes and the same errors.
CompressedSave compressGTR(const Language& lang) {
  return compressThrough([&](ByteSink& out) { return toCompiledFile(lang, out); });
}

CompressedSave compressGTRDict(const Language& lang) {
  if (lang.dict == nullptr) return {std::string("The language has no dictionary"), {}};
  return compressThrough([&](ByteSink& out) { return toCompiledFile(*lang.dict, out); });
}

CompressedSave compressGTRVarsDict(const Language& lang) {
  if (lang.dict == nullptr) return {std::string("The language has no dictionary"), {}};
  return compressThrough([&](ByteSink& out) { return toCompiledVarFile(*lang.dict, out); });
}

// The second half of a compressed save. An error kept from the compression is returned unchanged
// and the sink is left alone.
Error writeCompressedSave(const CompressedSave& save, ByteSink& sink) {
  if (save.error) return save.error;
  model::WriteResult w = sink.write(save.bytes);
  if (w.error) return "Could not write the compressed file: " + *w.error;
  // A sink may take fewer bytes without reporting an error: 900 of 1000 accepted counts as a
  // failure here, since a cut gzip stream cannot be read back whole.
  if (w.count != save.bytes.size()) {
    return std::string("Could not write the compressed file: Short write of the gzip stream");
  }
  return std::nullopt;
}

}  // namespace zavrin::execute
