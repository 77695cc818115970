// Placeholder until dictionary building and language assembly land; delete this file then.
#include "translate/language.h"

namespace zavrin::translate {
std::vector<std::string> languageDict::fromTextFile(const tpMap&) { return {"not built yet"}; }
std::pair<std::vector<std::string>, std::vector<std::string>> Language::fromTextFile(
    const tpItem&, std::shared_ptr<languageDict>, bool) {
  return {{"not built yet"}, {}};
}
Error Language::SetFallback(const Language*) { return std::string("not built yet"); }
}  // namespace zavrin::translate
