// Fallback linking of directory mode; see fallback_links.h.
#include "execute/fallback_links.h"

#include "compiler/fallback.h"
#include "execute/util.h"
#include "text/quoted_text.h"

namespace zavrin::execute {

namespace {

// Swaps one state flag for the other. Since linkDirectoryFallbacks links only records that still
// carry Language_SuccessNoFallbackSet, a record marked here no longer counts as waiting for its
// fallback.
void markLinked(ProcessedFile& file) {
  file.Flags &= ~Language_SuccessNoFallbackSet;
  file.Flags |= Language_SuccessfullyLoaded;
}

// Links `file` to `target`; on failure stores the error naming `targetName`.
bool link(ProcessedFile& file, const ProcessedFile& target, const std::string& targetName) {
  if (auto error = compiler::SetFallback(*file.Lang, target.Lang.get())) {
    file.Err = "Fallback " + text::quotedName(targetName) + " had error while setting: " + *error;
    file.ErrCode = text::DiagnosticCode::Fallback;
    return false;
  }
  markLinked(file);
  return true;
}

}  // namespace

bool linkDirectoryFallbacks(ProcessedFileList& list, const std::string& defaultIdentifier) {
  // Each record is in exactly one of the two lists: pending until its outcome is settled, done
  // afterwards, whether it was linked or failed.
  ProcessedFileList pending = std::move(list);
  ProcessedFileList done;
  bool anyError = false;
  auto move = [&](const std::string& identifier) {
    auto found = pending.find(identifier);
    done.emplace(identifier, found->second);
    pending.erase(found);
  };

  // A copy of the shared pointer, needed because the move below erases the pending entry while
  // later links still use the record. The default language must be in the list, or at() throws.
  auto defaultRecord = pending.at(defaultIdentifier);
  markLinked(*defaultRecord);
  move(defaultIdentifier);

  for (const auto& identifier : getMapKeys(pending)) {
    ProcessedFile& file = *pending.at(identifier);
    if (!file.Lang || file.Err || !(file.Flags & Language_SuccessNoFallbackSet)) {
      move(identifier);
      continue;
    }
    const std::string& fallback = file.Lang->FallbackName();
    if (fallback.empty()) {
      anyError |= !link(file, *defaultRecord, defaultIdentifier);
      // Both lists are searched, since the fallback may already have been moved by an earlier turn
      // of this loop.
      move(identifier);
    } else if (!pending.count(fallback) && !done.count(fallback)) {
      file.Err = "Fallback " + text::quotedName(fallback) + " does not exist";
      file.ErrCode = text::DiagnosticCode::Fallback;
      anyError = true;
      move(identifier);
    }
  }

  // Whatever is still pending has a Lang and names a fallback from the list. With A falling back
  // to B, B to C and C to nothing, C is linked above; if A is visited before B, the first pass
  // links B and the second A.
  while (!pending.empty()) {
    bool moved = false;
    for (const auto& identifier : getMapKeys(pending)) {
      ProcessedFile& file = *pending.at(identifier);
      const std::string& fallback = file.Lang->FallbackName();
      auto target = done.find(fallback);
      if (target == done.end()) continue;
      // A record whose link fails is moved too, so languages falling back to it are still linked
      // and the loop ends.
      anyError |= !link(file, *target->second, fallback);
      move(identifier);
      moved = true;
    }
    if (!moved) {
      // What is left waits on itself or on another language left: a loop.
      for (const auto& identifier : getMapKeys(pending)) {
        ProcessedFile& file = *pending.at(identifier);
        file.ErrCode = text::DiagnosticCode::Fallback;
        file.Err = "Language " + text::quotedName(identifier) + " fallback " +
                   text::quotedName(file.Lang->FallbackName()) + " could not be set";
        anyError = true;
        move(identifier);
      }
    }
  }
  list = std::move(done);
  return anyError;
}

}  // namespace zavrin::execute
