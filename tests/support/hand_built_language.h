// Test helper: builds a dictionary and its default Language by hand from a list of
// namespaces, each ID with its declared variables and one compiled text, so tests need no
// text file or compiler.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/language.h"

namespace zavrin::test_support {

struct HandID {
  std::string name;
  std::string text;  // compiled text of the one rule
  model::IdVariables vars = {};
};

struct HandNamespace {
  std::string name;
  std::vector<HandID> ids;
};

// The default language (its own fallback) over a new dictionary with variables loaded.
inline std::unique_ptr<model::Language> buildDefaultLanguage(
    const std::vector<HandNamespace>& spaces) {
  auto lang = std::make_unique<model::Language>();
  auto dict = std::make_shared<model::languageDict>();
  dict->hasVarsLoaded = true;
  model::TransIndex next = 0;
  for (const HandNamespace& hs : spaces) {
    model::namespace_ ns;
    ns.name = hs.name;
    ns.index = dict->namespacesInOrder.size();
    for (const HandID& id : hs.ids) {
      ns.ids[id.name] = next;
      ns.idsInOrder.push_back({id.name, id.vars});
      lang->translations.push_back({next});
      lang->rules.push_back({static_cast<uint32_t>(lang->stringsData.size()), {}});
      lang->stringsData += id.text;
      ++next;
    }
    dict->namespacesInOrder.push_back(hs.name);
    dict->namespaces.emplace(hs.name, std::move(ns));
  }
  lang->translations.push_back({next});
  lang->rules.push_back({static_cast<uint32_t>(lang->stringsData.size()), {}});
  dict->hash = std::string(20, '\x01');
  lang->dict = dict;
  lang->fallback = lang.get();
  lang->name = lang->languageIdentifier = "en";
  return lang;
}

}  // namespace zavrin::test_support
