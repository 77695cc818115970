// Placeholder until language tags land; delete this file when they do.
#include "translate/language_tag.h"

namespace zavrin::translate {
Result<BCP47Tag> parseLanguageTag(std::string_view text) {
  return Result<BCP47Tag>::success(BCP47Tag(std::string(text)));
}
}  // namespace zavrin::translate
