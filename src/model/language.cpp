/*
 * Maps between a translation ID's dense TransIndex and its namespace and name by adding up ID
 * counts in namespacesInOrder; with namespaces of 3 and 2 IDs, the second starts at index 3 and
 * holds 3 and 4.
 */
#include "model/language.h"

namespace zavrin::model {

uint64_t languageDict::numTranslations() const {
  uint64_t total = 0;
  for (const auto& [name, ns] : namespaces) total += ns.ids.size();
  return total;
}

TransIndex languageDict::firstIndexOf(const namespace_& ns) const {
  uint64_t total = 0;
  for (size_t k = 0; k < ns.index && k < namespacesInOrder.size(); ++k) {
    auto it = namespaces.find(namespacesInOrder[k]);
    if (it != namespaces.end()) total += it->second.ids.size();
  }
  return static_cast<TransIndex>(total);
}

bool languageDict::translationIDLookup(TransIndex index, std::string& nsName,
                                       std::string& idName) const {
  uint64_t base = 0;
  for (const std::string& name : namespacesInOrder) {
    auto it = namespaces.find(name);
    if (it == namespaces.end()) continue;
    const namespace_& ns = it->second;
    if (index < base + ns.ids.size()) {
      nsName = ns.name;
      // The direct lookup needs a complete idsInOrder; otherwise the hash map, which has no index
      // order, is searched entry by entry for the matching value.
      if (ns.idsInOrder.size() == ns.ids.size()) {
        idName = ns.idsInOrder[index - base].name;
        return true;
      }
      for (const auto& [id, i] : ns.ids) {
        if (i == index) {
          idName = id;
          return true;
        }
      }
      return false;
    }
    base += ns.ids.size();
  }
  return false;
}

}  // namespace zavrin::model
