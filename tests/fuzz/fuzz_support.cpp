/*
 * Builds, from two literal tables, the dictionary that the fuzz targets and the seed writer share,
 * a new one on each call.
 */
#include "fuzz_support.h"

#include "format/dictionary_file.h"

namespace zavrin::fuzz {

std::shared_ptr<model::languageDict> smallDictionary() {
  auto dict = std::make_shared<model::languageDict>();
  const char* names[2][3] = {{"Hello", "World", "Count"}, {"Other", nullptr, nullptr}};
  const char* namespaces[2] = {"Main", "Shared"};
  // One counter runs across both namespaces: Hello, World, Count and Other get 0, 1, 2 and 3.
  model::TransIndex next = 0;
  for (size_t n = 0; n < 2; ++n) {
    model::namespace_ ns;
    ns.name = namespaces[n];
    ns.index = n;
    for (const char* id : names[n]) {
      if (id == nullptr) continue;
      ns.ids.emplace(id, next++);
      ns.idsInOrder.push_back({id, {}});
    }
    dict->namespacesInOrder.push_back(ns.name);
    dict->namespaces.emplace(ns.name, std::move(ns));
  }
  // Position 2 is Count, so reordering the table above must change this index too.
  dict->namespaces["Main"].idsInOrder[2].vars = {{"Name", 1}, {"When", 10}};
  dict->hasVarsLoaded = true;
  // The hash that translation files must carry.
  dict->hash = model::dictionaryHash(*dict).value;
  return dict;
}

}  // namespace zavrin::fuzz
