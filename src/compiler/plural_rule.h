// Plural-rule keys ("^", "=n", "<n", "<=n", ">n", ">=n", "~a-b") and their two-byte
// stored form. Only parsed and stored here; choosing a variant is the consumer's job.
#pragma once

#include <string_view>

#include "model/language.h"
#include "text/error.h"

namespace zavrin::compiler {

// Parses one key; on error the rule is zero and the error holds the message.
text::Result<model::pluralRule> createPluralRule(std::string_view key);

}  // namespace zavrin::compiler
