// Whether a run changes the variables: the variable dictionary that the default language's
// text gives, compared with the compiled one in the output directory, which every other
// language's compiled translation file was made against (its records name variables by
// position). Only the driver's own files include this header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "execute/processed_file.h"
#include "execute/settings.h"
#include "format/file_stream.h"
#include "model/language.h"

namespace zavrin::execute {

// Where the compiled variable dictionary file is.
std::string variablesPathOf(const ProcessSettings& settings);

// The modification time of the compiled variable dictionary file when its bytes (once
// decompressed) are exactly the variable dictionary of `lang`, no later than now; nothing
// when they differ, or when the file is missing, unreadable or not a regular file. At most
// as many bytes as `lang`'s own variable dictionary holds, plus one, are read from it.
std::optional<int64_t> unchangedVariablesTime(const ProcessSettings& settings,
                                              const model::Language& lang);

// Whether the compiled translation file of `file`, as `compiled` describes it, is up to date
// with its text file (`text`) and, for a language other than the default one, with the
// compiled variable dictionary: a translation file older than that file was made against
// variables that have changed since (a run that changed them stopped before it compiled
// this language again, or processed only some languages). The default language's is not
// while the variable dictionary is dated in the future, so that a run writes it anew.
bool translationIsUpToDate(const ProcessSettings& settings, const ProcessedFile& file,
                           const format::FileStatus& compiled, const format::FileStatus& text);

}  // namespace zavrin::execute
