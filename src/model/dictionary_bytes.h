// The compiled dictionary file's bytes and the dictionary hash, the SHA-1 of those bytes,
// which every translation file carries to name the dictionary it was compiled against. Here,
// below the compiler and the file readers, so that both can use it.
#pragma once

#include <string>

#include "model/byte_stream.h"
#include "model/language.h"
#include "text/error.h"

namespace zavrin::model {

// Writes the dictionary file of `dict`; its names are checked against the field widths.
// The other two files' writers are in the format room: format::toCompiledFile for a
// Language's translation file (format/translation_file.h) and format::toCompiledVarFile
// (format/variable_file.h).
text::Error toCompiledFile(const languageDict& dict, ByteSink& sink);

// The 20-byte SHA-1 of the dictionary file that toCompiledFile writes for `dict`, or the
// writer's error.
text::Result<std::string> dictionaryHash(const languageDict& dict);

}  // namespace zavrin::model
