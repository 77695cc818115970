// The compiled dictionary file ("DTR"): its writer, its reader and the dictionary hash,
// the SHA-1 of the file's bytes, which every translation file carries to name the
// dictionary it was compiled against.
#pragma once

#include <string>

#include "model/byte_stream.h"
#include "text/error.h"
#include "model/language.h"

namespace zavrin::translate {

// Writes the dictionary file of `dict`; its names are checked against the field widths.
Error toCompiledFile(const languageDict& dict, ByteSink& sink);

// Replaces the whole content of `dict` with the file's and sets its hash; hasVarsLoaded
// becomes false. Every error message starts with its byte position ("@<n> ").
std::optional<ReadError> fromCompiledFile(languageDict& dict, ByteSource& source);

// The 20-byte SHA-1 of the dictionary file that toCompiledFile writes for `dict`, or the
// writer's error.
Result<std::string> dictionaryHash(const languageDict& dict);

}  // namespace zavrin::translate
