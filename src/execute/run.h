// A run of the driver: what its languages share, which is the current dictionary (made by
// the default language, from its text or from the compiled dictionary file) that every
// other language is loaded against. The driver's operations take the run and pass its
// dictionary to the loaders; a run starts without one. Watch mode keeps one run from a
// directory run through the single-language runs that follow it.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "model/language.h"

namespace zavrin::execute {

struct Run {
  // Set in the single-task first step of a run, before any worker that reads it starts,
  // and only read (copied) afterwards, so it needs no lock.
  std::shared_ptr<model::languageDict> dictionary;
  // Set with the dictionary when the default language came from its text and its variables
  // are not those of the compiled variable dictionary file (or there was none to compare
  // with): the other languages' compiled translation files name variables by their old
  // positions, so every other language of the run is compiled again from its text.
  bool variablesChanged = false;
  // Languages whose text files are known to have changed since their compiled files were
  // made (a watch saw them saved): compiled from their text whatever the files' times say.
  // A save within one tick of the file system's clock after the last run wrote its outputs
  // leaves the text exactly as old as the compiled file, which then looks up to date.
  std::set<std::string> changedTexts;
  // With lint only: the default language as the run last compiled it, for the checks that
  // compare the other languages' variable uses with its texts; of use only while its
  // dictionary is the run's. Without lint it stays empty.
  std::shared_ptr<const model::Language> defaultLanguage;
};

}  // namespace zavrin::execute
