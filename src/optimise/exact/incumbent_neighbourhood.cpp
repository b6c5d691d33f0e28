/*
 * Builds an open node that keeps, per candidate, only the alternatives in the root LP's basis and
 * the one in choice, so that searching it covers a small part of the tree.
 */
#include "optimise/exact/incumbent_neighbourhood.h"

#include <cstddef>
#include <memory>

namespace qor {

OpenNode IncumbentNeighbourhood(const LpBasis& root, int stride, const std::vector<int>& counts,
                                const std::vector<std::int32_t>& choice, double err) {
  const int K = static_cast<int>(counts.size());
  std::vector<std::uint32_t> used(K, 0);
  for (int k = 0; k < K; ++k) used[k] = 1u << root.key[k];
  // A code is k * stride + a: with stride 8, 19 is alternative 3 of candidate 2. Negative codes
  // are no alternatives.
  for (const int code : root.slot)
    if (code >= 0 && code / stride < K) used[code / stride] |= 1u << (code % stride);
  auto s = std::make_shared<NodeSnapshot>();
  s->err = err;
  for (int k = 0; k < K; ++k) {
    const std::uint32_t all = (1u << counts[k]) - 1u;
    // choice counts candidates and alternatives from 1, so an entry of 0 would make the shift
    // invalid.
    const std::uint32_t mine = 1u << (choice[k + 1] - 1);
    // Key 0 alone with choice 3 gives 0b101; with choice 1 the candidate is fixed.
    const std::uint32_t mask = (used[k] == mine ? mine : used[k] | mine) & all;
    if (mask == all || mask == 0) continue;
    const bool fixed = (mask & (mask - 1)) == 0;
    s->masks.push_back(static_cast<std::uint32_t>(k) << 17 | mask |
                       (fixed ? NodeSnapshot::kFixed : 0u));
  }
  // Zero keys are left out because Restore starts every key at 0.
  for (int k = 0; k < K; ++k)
    if (root.key[k] != 0) s->keys.push_back(static_cast<std::uint32_t>(k) << 8 | root.key[k]);
  s->slots.assign(root.slot.begin(), root.slot.end());
  OpenNode node;
  node.parent = std::move(s);
  return node;
}

}  // namespace qor
