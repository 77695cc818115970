// Placeholder until plural rules and the value compiler land; delete this file when they do.
#include "translate/plural_rule.h"
#include "translate/translation_values.h"

namespace zavrin::translate {
Result<pluralRule> createPluralRule(std::string_view) {
  return Result<pluralRule>::failure("not built yet");
}
const std::array<std::string_view, 16> kVariableTypeNames{};
void initTextProcessing() {}
std::optional<variableType> variableTypeFromName(std::string_view) { return std::nullopt; }
CompiledValue addTranslationIDFromTextFile(const std::vector<ValueMember>&, std::string_view,
                                           const languageDict&, translationIDNameAndVars&, bool,
                                           bool) {
  CompiledValue v;
  v.errors.push_back("not built yet");
  return v;
}
}  // namespace zavrin::translate
