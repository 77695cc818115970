// The compiled translation file ("GTR") of one language: its writer and reader. The file
// is tied to its dictionary by the dictionary hash (dictionary_file.h).
#pragma once

#include <memory>
#include <string>

#include "model/byte_stream.h"
#include "model/language.h"
#include "text/error.h"

namespace zavrin::format {

// Writes the translation file of `lang`, whose dictionary must carry its hash. The
// dictionary file's writer of the same name is model::toCompiledFile
// (model/dictionary_bytes.h).
text::Error toCompiledFile(const model::Language& lang, model::ByteSink& sink);

// Replaces `lang` with the file's language, read against `dictionary` (whose hash the file
// must carry, else the error is a DictionaryMismatch); the language is not linked to a
// fallback. Every error message starts with its byte position ("@<n> ").
std::optional<text::ReadError> fromCompiledFile(model::Language& lang, model::ByteSource& source,
                                                std::shared_ptr<model::languageDict> dictionary);

}  // namespace zavrin::format
