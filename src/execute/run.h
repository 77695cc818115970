// A run of the driver: what its languages share, which is the current dictionary (made by
// the default language, from its text or from the compiled dictionary file) that every
// other language is loaded against. The driver's operations take the run and pass its
// dictionary to the loaders; a run starts without one. Watch mode keeps one run from a
// directory run through the single-language runs that follow it.
#pragma once

#include <memory>

#include "model/language.h"

namespace zavrin::execute {

struct Run {
  // Set in the single-task first step of a run, before any worker that reads it starts,
  // and only read (copied) afterwards, so it needs no lock.
  std::shared_ptr<model::languageDict> dictionary;
};

}  // namespace zavrin::execute
