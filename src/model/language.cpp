/*
 * Keeps a translation ID's variables in one packed string and answers dictionary queries by
 * TransIndex. Variables are appended at the end of the string and read by iterators that hop from
 * one length byte to the next. The dictionary queries store no offsets: they add up ID counts, so
 * their results follow the order of namespacesInOrder.
 */
#include "model/language.h"

namespace zavrin::model {

IdVariables::IdVariables(std::initializer_list<translationIDVar> vars) {
  for (const translationIDVar& var : vars) push_back(var);
}

IdVariables IdVariables::fromRecord(std::string record) {
  IdVariables vars;
  // A record whose count is 0 is dropped, so it equals a default-constructed object and empty()
  // holds for it.
  if (!record.empty() && record[0] != 0) vars.record_ = std::move(record);
  return vars;
}

bool IdVariables::push_back(std::string_view name, variableType type) {
  if (size() >= kMaxVariables || name.size() > kMaxNameBytes) return false;
  if (record_.empty()) record_.push_back(0);
  // The placeholder above makes size() 0 for the first variable, so the count becomes 1; name "ab"
  // with type 3 then gives the bytes 1, 2, 3, 'a', 'b'.
  record_[0] = static_cast<char>(size() + 1);
  record_.push_back(static_cast<char>(name.size()));
  record_.push_back(static_cast<char>(type));
  record_.append(name);
  return true;
}

IdVariables::const_iterator IdVariables::begin() const {
  return const_iterator(record_.empty() ? nullptr : record_.data() + 1);
}

IdVariables::const_iterator IdVariables::end() const {
  return const_iterator(record_.empty() ? nullptr : record_.data() + record_.size());
}

VariableView IdVariables::const_iterator::operator*() const {
  const auto length = static_cast<uint8_t>(at_[0]);
  return {std::string_view(at_ + 2, length), static_cast<variableType>(at_[1])};
}

IdVariables::const_iterator& IdVariables::const_iterator::operator++() {
  at_ += 2 + static_cast<uint8_t>(at_[0]);
  return *this;
}

// Needs i below size(), since the walk has no end check.
VariableView IdVariables::operator[](size_t i) const {
  const_iterator it = begin();
  while (i-- > 0) ++it;
  return *it;
}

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
    // Earlier namespaces were ruled out, so index is at least base: with counts 3 and 2, index 4
    // gives position 1 in the second.
    if (index < base + ns.ids.size()) {
      nsName = ns.name;
      if (ns.idsInOrder.size() == ns.ids.size()) {
        idName = ns.idsInOrder[index - base].name;
        return true;
      }
      // Without the ordered list, the name is found by searching the whole map.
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
