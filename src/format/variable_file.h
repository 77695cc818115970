// The compiled variable dictionary file ("VTR"): the variables of every translation ID in
// TransIndex order. Reading it into a dictionary read from its own file makes that
// dictionary usable for compiling text languages.
#pragma once

#include "model/byte_stream.h"
#include "model/language.h"
#include "text/error.h"

namespace zavrin::format {

// Writes the variable file of `dict`, which must have its variables (hasVarsLoaded). The
// dictionary file of the same `dict` is written by model::toCompiledFile
// (model/dictionary_bytes.h).
text::Error toCompiledVarFile(const model::languageDict& dict, model::ByteSink& sink);

// Reads the variables of every ID of `dict` from the file; sets hasVarsLoaded.
std::optional<text::ReadError> fromCompiledVarFile(model::languageDict& dict,
                                                   model::ByteSource& source);

}  // namespace zavrin::format
