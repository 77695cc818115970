#include "compiler/embedded_chains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace zavrin::compiler {

using model::TransIndex;
using text::Error;

namespace {

// A graph given as embedded lists per translation; translations not listed embed nothing.
struct Graph {
  explicit Graph(size_t size) : lists(size) {}
  std::vector<std::vector<TransIndex>> lists;
  std::vector<std::span<const TransIndex>> edges() const {
    std::vector<std::span<const TransIndex>> result;
    for (const auto& list : lists) result.emplace_back(list);
    return result;
  }
};

std::string label(TransIndex t) {
  return "A.T" + std::to_string(t);
}

Error find(const Graph& g) {
  return findEmbeddedTranslationChain(g.edges(), label);
}

std::string labels(const std::vector<TransIndex>& chain) {
  std::string out;
  for (size_t k = 0; k < chain.size(); ++k) out += (k ? " -> " : "") + label(chain[k]);
  return out;
}

std::string loopMessage(const std::vector<TransIndex>& chain) {
  return "Found embedded translation loop: " + labels(chain);
}

std::string depthMessage(const std::vector<TransIndex>& chain) {
  return "Max embedded translation nested level (100) reached: " + labels(chain);
}

std::vector<TransIndex> range(TransIndex from, TransIndex to) {  // inclusive
  std::vector<TransIndex> out;
  for (TransIndex t = from; t <= to; ++t) out.push_back(t);
  return out;
}

// A straight chain: translation k embeds k+1 for k in [from, to).
void chain(Graph& g, TransIndex from, TransIndex to) {
  for (TransIndex t = from; t < to; ++t) g.lists[t].push_back(t + 1);
}

TEST(EmbeddedChains, GraphsWithoutLoopsPass) {
  Graph none(5);
  EXPECT_EQ(find(none), std::nullopt);

  Graph shared(4);  // two translations embed the same one: no loop
  shared.lists[0] = {2, 3};
  shared.lists[1] = {2};
  shared.lists[2] = {3};
  EXPECT_EQ(find(shared), std::nullopt);
}

TEST(EmbeddedChains, LoopsAreReportedFromTheFirstTranslation) {
  Graph self(2);
  self.lists[1] = {1};
  EXPECT_EQ(find(self), loopMessage({1, 1}));

  Graph pair(2);
  pair.lists[0] = {1};
  pair.lists[1] = {0};
  EXPECT_EQ(find(pair), loopMessage({0, 1, 0}));

  Graph tail(4);  // the loop does not pass through the start
  tail.lists[0] = {3, 1};
  tail.lists[1] = {2};
  tail.lists[2] = {1};
  EXPECT_EQ(find(tail), loopMessage({0, 1, 2, 1}));
}

TEST(EmbeddedChains, ChainOfHundredPassesAndHundredAndOneIsTooDeep) {
  Graph hundred(101);  // 100 translations embed the next one
  chain(hundred, 0, 100);
  EXPECT_EQ(find(hundred), std::nullopt);

  Graph deeper(102);  // 101 translations embed the next one
  chain(deeper, 0, 101);
  EXPECT_EQ(find(deeper), depthMessage(range(0, 100)));
}

TEST(EmbeddedChains, EachEmbeddingTheNextTwoFinishesAtOnce) {
  // Walked path by path this graph has an exponential number of chains.
  Graph shallow(92);
  for (TransIndex t = 0; t < 90; ++t) shallow.lists[t] = {t + 1, t + 2};
  EXPECT_EQ(find(shallow), std::nullopt);

  // Preferring the farther translation first, the first chain that grows too long takes
  // as many steps of two as still leave room for 101 translations: 0, 2, ..., 94, 95, ..., 147.
  Graph deep(150);
  for (TransIndex t = 0; t < 148; ++t) deep.lists[t] = {t + 2, t + 1};
  std::vector<TransIndex> expected;
  for (TransIndex t = 0; t <= 94; t += 2) expected.push_back(t);
  for (TransIndex t : range(95, 147)) expected.push_back(t);
  EXPECT_EQ(find(deep), depthMessage(expected));
}

TEST(EmbeddedChains, FinishedTranslationReachedDeeperLeadsToTheDeepChain) {
  // 0 -> 1 -> ... -> 60 passes from 0; then 61 -> ... -> 110 -> 1 reaches the finished
  // translation 1 fifty deep, which makes the chain 61..110, 1..51 too long.
  Graph g(112);
  g.lists[0] = {1};
  chain(g, 1, 60);
  g.lists[60] = {111};
  chain(g, 61, 110);
  g.lists[110] = {1};
  std::vector<TransIndex> expected = range(61, 110);
  for (TransIndex t : range(1, 51)) expected.push_back(t);
  EXPECT_EQ(find(g), depthMessage(expected));
}

// The walk as plainly stated: every chain from every translation, in order, without memory.
std::optional<std::vector<TransIndex>> plainWalk(const Graph& g, TransIndex x,
                                                 std::vector<TransIndex> c) {
  bool repeated = std::find(c.begin(), c.end(), x) != c.end();
  c.push_back(x);
  if (c.size() > kMaxEmbeddedDepth || repeated) return c;
  for (TransIndex target : g.lists[x]) {
    if (g.lists[target].empty()) continue;
    if (auto found = plainWalk(g, target, c)) return found;
  }
  return std::nullopt;
}

Error plainFind(const Graph& g) {
  for (TransIndex t = 0; t < g.lists.size(); ++t) {
    if (g.lists[t].empty()) continue;
    if (auto found = plainWalk(g, t, {}))
      return found->size() <= kMaxEmbeddedDepth ? loopMessage(*found) : depthMessage(*found);
  }
  return std::nullopt;
}

TEST(EmbeddedChains, AgreesWithThePlainWalkOnRandomGraphs) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    const size_t size = 2 + random() % 20;
    Graph g(size);
    for (size_t t = 0; t < size; ++t) {
      if (random() % 4 == 0) continue;  // embeds nothing
      const size_t count = 1 + random() % 3;
      for (size_t e = 0; e < count; ++e) {
        // Mostly forward edges, so that many graphs have no loop at all.
        TransIndex target =
            random() % 8 == 0 ? random() % size : t + 1 + random() % std::max<size_t>(1, size - t);
        if (target >= size) target = size - 1;
        g.lists[t].push_back(target);
      }
    }
    ASSERT_EQ(find(g), plainFind(g)) << "round " << round;
  }
}

}  // namespace
}  // namespace zavrin::compiler
