// Depth-first walk over the embedding graph. A translation whose walk finished without a
// finding embeds no loop (a loop below it would have been found) and reaches no translation
// on the current chain (that would close a loop through it). What it can still cause is a
// chain that grows too long; remembering the longest chain below it answers that at once
// and, when it is too long, leads straight down to the chain a full walk would have found.
#include "compiler/embedded_chains.h"

#include <cstdint>
#include <vector>

#include "text/join.h"

namespace zavrin::compiler {

using model::TransIndex;
using text::Error;
using text::joinTexts;

namespace {

class ChainWalker {
 public:
  explicit ChainWalker(const std::vector<std::span<const TransIndex>>& edges)
      : edges_(edges), state_(edges.size(), kUnseen), height_(edges.size(), 0) {}

  // Walks from `start`; true when a chain was found (it is then in chain()).
  bool walkFrom(TransIndex start) {
    if (!isNode(start) || state_[start] != kUnseen) return false;
    return walk(start);
  }
  const std::vector<TransIndex>& chain() const { return chain_; }

 private:
  enum State : uint8_t { kUnseen, kOnChain, kFinished };

  bool isNode(TransIndex t) const {
    return t < edges_.size() && !edges_[t].empty();
  }

  bool walk(TransIndex x) {
    chain_.push_back(x);
    if (chain_.size() > kMaxEmbeddedDepth) return true;
    if (state_[x] == kOnChain) return true;
    if (state_[x] == kFinished) {
      if (chain_.size() - 1 + height_[x] <= kMaxEmbeddedDepth) {
        chain_.pop_back();
        return false;
      }
      descendToDeepest(x);
      return true;
    }
    state_[x] = kOnChain;
    uint32_t below = 0;
    for (TransIndex target : edges_[x]) {
      if (!isNode(target)) continue;
      if (walk(target)) return true;
      if (height_[target] > below) below = height_[target];
    }
    state_[x] = kFinished;
    height_[x] = below + 1;
    chain_.pop_back();
    return false;
  }

  // From a finished translation on top of the chain, follows the first embedded translation
  // whose longest chain makes the whole chain too long, as a full walk would.
  void descendToDeepest(TransIndex x) {
    while (chain_.size() <= kMaxEmbeddedDepth) {
      bool stepped = false;
      for (TransIndex target : edges_[x]) {
        if (isNode(target) && chain_.size() + height_[target] > kMaxEmbeddedDepth) {
          chain_.push_back(target);
          x = target;
          stepped = true;
          break;
        }
      }
      if (!stepped) return;  // cannot happen: the height promised a long enough chain
    }
  }

  const std::vector<std::span<const TransIndex>>& edges_;
  std::vector<State> state_;
  std::vector<uint32_t> height_;  // finished: nodes on the longest chain starting here
  std::vector<TransIndex> chain_;
};

}  // namespace

Error findEmbeddedTranslationChain(const std::vector<std::span<const TransIndex>>& edges,
                                   const std::function<std::string(TransIndex)>& label) {
  ChainWalker walker(edges);
  for (size_t t = 0; t < edges.size(); ++t) {
    if (!walker.walkFrom(static_cast<TransIndex>(t))) continue;
    const std::string joined = joinTexts(walker.chain(), " -> ", label);
    if (walker.chain().size() <= kMaxEmbeddedDepth)
      return "Found embedded translation loop: " + joined;
    return "Max embedded translation nested level (" + std::to_string(kMaxEmbeddedDepth) +
           ") reached: " + joined;
  }
  return std::nullopt;
}

}  // namespace zavrin::compiler
