#include "model/language.h"

namespace zavrin::translate {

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

}  // namespace zavrin::translate
