// One change reported by the file-change notifier (a file name and a set of change kinds),
// its textual form, which keys the debouncing, and the watcher's decision about it:
// ignore it, report a foreign path, or reprocess a language.
#pragma once

#include <cstdint>
#include <string>

namespace zavrin::watch {

using ChangeKinds = uint32_t;
// Bit order is the order in which kinds are written.
inline constexpr ChangeKinds kChangeCreate = 1;
inline constexpr ChangeKinds kChangeRemove = 2;
inline constexpr ChangeKinds kChangeWrite = 4;
inline constexpr ChangeKinds kChangeRename = 8;
inline constexpr ChangeKinds kChangeChmod = 16;

// The kinds present, upper case, joined by "|": "CREATE|WRITE".
std::string kindsText(ChangeKinds kinds);

struct ChangeEvent {
  std::string Name;  // path as reported: the watched directory joined with the file name
  ChangeKinds Kinds = 0;

  // "“name”: KIND|KIND"; two changes share a key exactly when both parts agree.
  std::string string() const;
  bool operator==(const ChangeEvent&) const = default;
};

// What the watcher does with one change event.
struct ChangeTarget {
  // ProcessIfFailed: process only when the language's last run failed (a file that could
  // not be read may have become readable).
  enum Action { Ignore, ForeignPath, Process, ProcessIfFailed };
  Action action = Ignore;
  std::string message;    // ForeignPath: the line to report
  std::string fName;      // Process*: name relative to the input directory ("fr.yaml")
  std::string langIdent;  // Process*: fName without its extension ("fr")
};

// Only changes directly inside `inputPath` (which ends in "/") of a name that
// execute::watchedLanguageIdentifier accepts ("<identifier>.yaml" or "<identifier>.json",
// extension in lower case) count: creates and writes are processed, an attribute change
// alone is processed if the language's last run failed. Backslashes in the name count as
// "/".
ChangeTarget classifyChange(const ChangeEvent& event, const std::string& inputPath);

}  // namespace zavrin::watch
