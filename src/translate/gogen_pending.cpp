// Placeholder until the Go generator lands; delete this file when it does.
#include "translate/go_writer.h"

namespace zavrin::translate {
std::pair<Error, size_t> Language::SaveGoDictionaries(const std::string&, const std::string&) const {
  return {std::string("not built yet"), 0};
}
std::string getTranslationWithVarsAsString(const translationIDNameAndVars&, std::string_view,
                                           const languageDict&, std::string_view) {
  return {};
}
}  // namespace zavrin::translate
