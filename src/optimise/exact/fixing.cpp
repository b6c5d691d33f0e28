// Narrowing a node's alternatives without losing a selection that can
// matter, beyond the domain's own propagation by the budgets: by reduced
// cost against the incumbent, and by the enumeration's order where only a
// tie with the incumbent remains.
#include <cstddef>

#include "optimise/exact/exact_search.h"

namespace qor {

// Within a node that holds no better total only a selection that the
// enumeration visits before the incumbent matters: one lexicographically
// greater. Every selection of the node is at most the vector of each
// candidate's highest allowed alternative, so where that vector first
// differs from the incumbent it must be greater (else none matters and -1
// is returned), every candidate before that point must take the
// incumbent's alternative and that candidate one at least as high.
// Returns 1 when that restricted the node, 0 when not.
int ExactSearch::RestrictToEarlierTies(int d) {
  int j = 0;
  while (j < K_ && 32 - __builtin_clz(domain_.allowed(j)) == primal_.choice()[j + 1]) ++j;
  if (j == K_ || 32 - __builtin_clz(domain_.allowed(j)) < primal_.choice()[j + 1]) return -1;
  int changed = 0;
  for (int k = 0; k < j; ++k) {
    if (domain_.fixed(k) < 0) {
      domain_.Fix(d, k, primal_.choice()[k + 1] - 1);
      changed = 1;
    }
  }
  const std::uint32_t below = (1u << (primal_.choice()[j + 1] - 1)) - 1u;
  if (domain_.fixed(j) < 0 && (domain_.allowed(j) & below) != 0) {
    bool narrowed = false;
    domain_.Restrict(d, j, ~below, &narrowed);
    changed = 1;
  }
  return changed;
}

// Removes the alternatives whose reduced cost alone puts them below the
// incumbent: 1 when any was removed, 0 when none, -1 when a candidate has
// none left, so that no selection of the node reaches the incumbent (the
// reduced costs can be of a wider domain than the node's, after the
// narrowing to earlier ties, which only makes them higher).
int ExactSearch::ReducedCostFix(int d, double bound) {
  if (!primal_.have()) return 0;
  int changed = 0;
  for (int k = 0; k < K_; ++k) {
    if (domain_.fixed(k) >= 0) continue;
    for (std::uint32_t bits = domain_.allowed(k); bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      if (Prunes(bound - relaxation_.Loss(k, a), errAt_[d])) {
        domain_.Remove(k, a);
        changed = 1;
      }
    }
    const std::uint32_t left = domain_.allowed(k);
    if (left == 0) return -1;
    if ((left & (left - 1)) == 0) domain_.Fix(d, k, __builtin_ctz(left));
  }
  return changed;
}

}  // namespace qor
