// The compiled dictionary file ("DTR"): its reader. Its writer and the dictionary hash (the
// SHA-1 of the file's bytes) are in model/dictionary_bytes.h, included here for callers.
#pragma once

#include <string>

#include "model/byte_stream.h"
#include "model/dictionary_bytes.h"
#include "model/language.h"
#include "text/error.h"

namespace zavrin::format {

// Replaces the whole content of `dict` with the file's and sets its hash; hasVarsLoaded
// becomes false. Every error message starts with its byte position ("@<n> ").
std::optional<text::ReadError> fromCompiledFile(model::languageDict& dict,
                                                model::ByteSource& source);

}  // namespace zavrin::format
