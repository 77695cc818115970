// What the compile-time checks know of the counts a language's plural category holds for
// beyond its whole counts (model::PluralRules::allIntegersOf): whether a count written with
// decimals, as an application may pass one ("1.5", "1.0"), can fall in it.
#pragma once

#include <cstdint>

#include "model/plural_categories.h"

namespace zavrin::compiler {

// The categories of `rules` that some count with visible decimals falls in, bit 1 <<
// category: a decimal count as the Go runtime reads one (at most 18 digits before and after
// the point, no exponent), negative ones by their absolute value. A category whose bit is
// clear holds for whole counts only.
uint8_t fractionCategories(const model::PluralRules& rules);

}  // namespace zavrin::compiler
