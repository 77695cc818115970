// The last step of a directory run: the compiled files it owns that no longer belong to the
// project leave the compiled output directory, so that an application loading it finds the
// run's files and no others. Those are the files of languages whose text file is gone, and
// the other compression's twin of each compiled file the run has in place (left by runs with
// the other CompressCompiled setting).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "execute/processed_file.h"
#include "execute/settings.h"

namespace zavrin::execute {

class OutputLocks;

// Removes the directory entry `path` (a link itself, never what it points to): 0, or the
// errno of the failure.
using RemoveFileFn = std::function<int(const std::string& path)>;

// The system's removal, unlink(2).
int unlinkFile(const std::string& path);

// For a directory run whose tasks have all finished, `records` holding every language file
// it listed: removes from CompiledOutputPath
// - "<id>.gtr" and "<id>.gtr.gz" when no record has exactly the identifier `id`, and
// - the twin in the other extension of "dictionary" and "variables" when the default
//   language's compiled files were written or read back, and of "<id>" for each language
//   whose compiled file was written or read back,
// each only when it is a regular file (never followed) whose first bytes are the type of
// such a file; anything else stays without a word. The directory is listed without the
// run's `locks`; they are taken only when something is to be removed, and each file is
// checked again under them before it goes. Returns one line per removal, and per removal
// that failed (the run is not failed by it), in file-name order. Does nothing when
// OutputCompiled is off or the default language failed.
std::vector<std::string> removeStaleCompiledFiles(const ProcessSettings& settings,
                                                  const ProcessedFileList& records,
                                                  OutputLocks& locks,
                                                  const RemoveFileFn& remove = unlinkFile);

}  // namespace zavrin::execute
