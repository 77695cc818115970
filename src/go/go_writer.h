// Room go (zavrin::go, on compiler, format, model and text): the generated Go files, the
// rendering of compiled texts in their comments, Go names and the namespace hash file.
//
// Go dictionary files of the default language: one TranslationIDs.go per namespace with a
// constant per translation ID (its TransIndex), and NamespaceHashes.json, which lets a
// namespace whose file would come out the same be skipped. Entry: SaveGoDictionaries.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/language.h"
#include "text/error.h"

namespace zavrin::go {

// Import path of the runtime package (named translate, declaring TransIndex) that the
// generated files refer to.
inline constexpr std::string_view kTranslatePackageImportPath = "zavrin.dev/translate";

// Name of the generated file in each namespace directory, and of the hash file beside them.
inline constexpr std::string_view kGoFileName = "TranslationIDs.go";
inline constexpr std::string_view kNamespaceHashesFileName = "NamespaceHashes.json";

// The kind of Go comment a rendering goes into. Inside a block comment a "*/" of the text
// is written as "*\/" so that it cannot end the comment early.
enum class CommentKind { Line, Block };

// The source-like rendering of one compiled text, naming variables by `entry`'s vars and
// embedded translations relative to namespace `nsName`. The result is always valid UTF-8
// without U+FEFF or control bytes, so it can stand inside a Go comment of `kind`.
std::string getTranslationWithVarsAsString(const model::translationIDNameAndVars& entry,
                                           std::string_view compiledText,
                                           const model::languageDict& dict, std::string_view nsName,
                                           CommentKind kind = CommentKind::Line);

// Writes the Go files of `lang` (which must be the default language) under
// `outputDirectory`; returns the error (all messages joined by newlines) and the number of
// namespace files written. Files of namespaces that left the dictionary are removed when
// unchanged; a changed one that is kept is reported in `warnings` (when given). A namespace
// directory that is a symbolic link is an error, for writing and for removing alike. The
// hash file written keeps the entries of the dictionary's namespaces and of those whose
// files stay, and is always small enough for the next run to read.
std::pair<text::Error, size_t> SaveGoDictionaries(const model::Language& lang,
                                                  const std::string& outputDirectory,
                                                  const std::string& header,
                                                  std::vector<std::string>* warnings = nullptr);

}  // namespace zavrin::go
