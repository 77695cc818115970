// Linking every language of a directory run to its fallback language: first those that
// fall back to the default language directly, then, pass by pass, those whose fallback is
// already linked. Errors are stored in the records' Err.
#pragma once

#include <string>

#include "execute/processed_file.h"
#include "execute/settings.h"

namespace zavrin::execute {

// Links the records of `list` (every one processed without error); `defaultIdentifier`
// names the default language's record. Returns whether any fallback error was stored.
bool linkDirectoryFallbacks(ProcessedFileList& list, const std::string& defaultIdentifier);

}  // namespace zavrin::execute
