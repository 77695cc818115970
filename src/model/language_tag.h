// BCP 47 language tags: parsing, validation of every subtag against the IANA Language
// Subtag Registry, and the default canonicalisation (deprecated subtags to their preferred
// values, legacy and bibliographic codes to their standard forms; scripts kept).
#pragma once

#include <string>
#include <string_view>

#include "text/error.h"

namespace zavrin::model {

class BCP47Tag {
 public:
  BCP47Tag() = default;
  explicit BCP47Tag(std::string canonical) : canonical_(std::move(canonical)) {}
  bool empty() const { return canonical_.empty(); }
  // The canonical form, e.g. "en-US", "sr-Latn-RS"; empty for the empty tag.
  const std::string& str() const { return canonical_; }
  bool operator==(const BCP47Tag&) const = default;

 private:
  std::string canonical_;
};

// Parses and canonicalises `text`. Fails for an ill-formed tag and for a well-formed tag
// holding a subtag that the registry does not know.
text::Result<BCP47Tag> parseLanguageTag(std::string_view text);

}  // namespace zavrin::model
