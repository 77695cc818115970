// The temporary files that killed runs leave beside a run's outputs (an output's name, a
// random part and ".zavrin-tmp", as format::AtomicFileWriter makes them): which names are
// this run's own in an output directory, whether a directory holds any, and their removal.
// Who may remove them, and when, is the locks' business (execute/output_lock.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zavrin::execute {

// What a run writes in an output directory, and so whose temporary files are its own
// there: another run's output directory may lie inside it.
enum class OutputKind {
  Go,        // the hash file, and one Go file in each directory directly below
  Compiled,  // compiled files: a language's, the dictionary's and the variables'
};

// Whether `name`, an entry of an output directory of `kind` (or, when `below`, of a
// directory directly below it), is the name of a temporary file of one of the run's
// outputs there: "<output>.<random>.zavrin-tmp" with a random part of lower-case letters
// and digits, or "<output>.zavrin-tmp" as older writers made them.
bool isLeftoverTemporaryName(std::string_view name, OutputKind kind, bool below);

// Whether `directory` holds such a file, a regular one: one listing of it, and for Go one
// of each directory directly below it (never through a symbolic link). A directory that
// cannot be listed holds none.
bool hasLeftoverTemporaries(const std::string& directory, OutputKind kind);

// Removes those whose last change is at least `minAgeNanos` ago (0: every one, for a caller
// that knows that no writer of them is at work); returns how many went. Failures are
// skipped: the next run tries again.
size_t removeLeftoverTemporaries(const std::string& directory, OutputKind kind,
                                 int64_t minAgeNanos);

}  // namespace zavrin::execute
