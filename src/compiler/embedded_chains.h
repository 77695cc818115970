// Finds embedded-translation loops and over-deep embedding chains of one language. Give
// the translations that embed others as nodes (their embedded TransIndex values in text
// order); the first offending chain, looked for from the nodes in TransIndex order, comes
// back as the error message. Each node is explored once, so wide and deep graphs are cheap.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/language.h"
#include "text/error.h"

namespace zavrin::compiler {

// The longest chain of translations that embed one another (counting every translation
// that embeds something along the chain) before the nesting error.
inline constexpr size_t kMaxEmbeddedDepth = 100;

// edges[t] holds the translations that translation t embeds, in order; an empty list means
// t embeds nothing and is no node. `label` names a translation in messages ("ns.ID").
// Returns "Found embedded translation loop: ..." or "Max embedded translation nested level
// (100) reached: ..." for the first chain found, nothing when there is none.
text::Error findEmbeddedTranslationChain(
    const std::vector<std::span<const model::TransIndex>>& edges,
    const std::function<std::string(model::TransIndex)>& label);

}  // namespace zavrin::compiler
