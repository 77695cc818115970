// The translation-value compiler on a fixed small dictionary. Input: a flags byte (bit 0:
// default language, bit 1: big strings allowed, bits 2-3: which ID, bits 4-5: the language
// whose CLDR rules the category keys are checked by: none, en, pl, or one CLDR lacks), then
// key/text pairs separated by NUL bytes.
#include <string>
#include <vector>

#include "compiler/translation_values.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zavrin::text;
  using namespace zavrin::model;
  using namespace zavrin::compiler;
  if (size == 0) return 0;
  static const auto dict = zavrin::fuzz::smallDictionary();
  std::string_view rest = zavrin::fuzz::asText(data + 1, size - 1);
  std::vector<std::string_view> parts;
  for (size_t pos; (pos = rest.find('\0')) != std::string_view::npos; rest.remove_prefix(pos + 1))
    parts.push_back(rest.substr(0, pos));
  parts.push_back(rest);
  std::vector<ValueMember> members;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) members.emplace_back(parts[i], parts[i + 1]);
  if (parts.size() % 2 == 1) members.emplace_back("^", parts.back());
  translationIDNameAndVars entry = dict->namespaces.at("Main").idsInOrder[(data[0] >> 2) % 3];
  bool isDefault = data[0] & 1;
  if (isDefault) entry.vars.clear();
  static const PluralLanguage languages[] = {pluralLanguageOf("en", "en"),
                                             pluralLanguageOf("pl", "pl"),
                                             pluralLanguageOf("qaa", "qaa")};
  const unsigned language = (data[0] >> 4) & 3;
  (void)addTranslationIDFromTextFile(members, "Main", *dict, entry,
                                     CompileOptions{(data[0] & 2) != 0}, isDefault,
                                     language == 0 ? nullptr : &languages[language - 1]);
  return 0;
}
