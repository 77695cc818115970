// The compiled variable dictionary file ("VTR"): the variables of every translation ID in
// TransIndex order. Reading it into a dictionary read from its own file makes that
// dictionary usable for compiling text languages.
#pragma once

#include "model/byte_stream.h"
#include "text/error.h"
#include "model/language.h"

namespace zavrin::translate {

// Writes the variable file of `dict`, which must have its variables (hasVarsLoaded).
Error toCompiledVarFile(const languageDict& dict, ByteSink& sink);

// Reads the variables of every ID of `dict` from the file; sets hasVarsLoaded.
std::optional<ReadError> fromCompiledVarFile(languageDict& dict, ByteSource& source);

}  // namespace zavrin::translate
