// Narrowing a node's alternatives without losing a selection that can
// matter: by the budgets, by reduced cost against the incumbent, and by the
// enumeration's order where only a tie with the incumbent remains.
#include <cstddef>

#include "optimise/exact_search_state.h"

namespace qor {

// Removes every alternative that cannot fit even with every other free
// candidate at its least use, and fixes candidates left with one. False
// when the node holds no selection that can fit.
bool ExactSearch::Propagate(int d, bool* changed) {
  double* use = &fixedUse_[static_cast<std::size_t>(d) * m_];
  for (;;) {
    for (int k = 0; k < K_; ++k) {
      const int next = problem_.nextSame()[k];
      if (next < 0) continue;
      // allowed(next) <= highest of k, allowed(k) >= lowest of next.
      const std::uint32_t upTo = ~0u >> __builtin_clz(allowed_[k]);
      const std::uint32_t from = ~((1u << __builtin_ctz(allowed_[next])) - 1u);
      if (!Restrict(d, next, upTo, changed) || !Restrict(d, k, from, changed)) return false;
    }
    double residual[kMaxBudgets];
    for (int i = 0; i < m_; ++i) residual[i] = problem_.cap()[i] - use[i];
    for (int k = 0; k < K_; ++k) {
      if (fixed_[k] >= 0) continue;
      double* mn = &minUse_[static_cast<std::size_t>(k) * m_];
      if (minUseMask_[k] != allowed_[k]) {
        // The least use and the widest spread above it depend only on the
        // allowed alternatives: kept until those change.
        double* spread = &spread_[static_cast<std::size_t>(k) * m_];
        for (int i = 0; i < m_; ++i) mn[i] = kInf, spread[i] = -kInf;
        for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
          const double* wa = W(k, __builtin_ctz(bits));
          for (int i = 0; i < m_; ++i) mn[i] = std::min(mn[i], wa[i]);
        }
        for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
          const double* wa = W(k, __builtin_ctz(bits));
          for (int i = 0; i < m_; ++i) spread[i] = std::max(spread[i], wa[i] - mn[i]);
        }
        minUseMask_[k] = allowed_[k];
      }
      for (int i = 0; i < m_; ++i) residual[i] -= mn[i];
    }
    for (int i = 0; i < m_; ++i)
      if (residual[i] < 0.0) return false;
    bool again = false;
    for (int k = 0; k < K_; ++k) {
      if (fixed_[k] >= 0) continue;
      const double* mn = &minUse_[static_cast<std::size_t>(k) * m_];
      const double* spread = &spread_[static_cast<std::size_t>(k) * m_];
      bool room = true;
      for (int i = 0; i < m_ && room; ++i) room = !(spread[i] > residual[i]);
      // With room for the widest, every alternative fits.
      for (std::uint32_t bits = room ? 0u : allowed_[k]; bits != 0; bits &= bits - 1) {
        const int a = __builtin_ctz(bits);
        const double* wa = W(k, a);
        for (int i = 0; i < m_; ++i) {
          if (wa[i] - mn[i] > residual[i]) {
            Remove(k, a);
            again = true;
            break;
          }
        }
      }
      if (allowed_[k] == 0) return false;
      if ((allowed_[k] & (allowed_[k] - 1)) == 0) {
        Fix(d, k, __builtin_ctz(allowed_[k]));
        again = true;
      }
    }
    if (!again) return true;
    *changed = true;
  }
}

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
  while (j < K_ && 32 - __builtin_clz(allowed_[j]) == bestChoice_[j + 1]) ++j;
  if (j == K_ || 32 - __builtin_clz(allowed_[j]) < bestChoice_[j + 1]) return -1;
  int changed = 0;
  for (int k = 0; k < j; ++k) {
    if (fixed_[k] < 0) {
      Fix(d, k, bestChoice_[k + 1] - 1);
      changed = 1;
    }
  }
  const std::uint32_t below = (1u << (bestChoice_[j + 1] - 1)) - 1u;
  if (fixed_[j] < 0 && (allowed_[j] & below) != 0) {
    trail_.push_back({j, allowed_[j], fixed_[j]});
    allowed_[j] &= ~below;
    if ((allowed_[j] & (allowed_[j] - 1)) == 0) Fix(d, j, __builtin_ctz(allowed_[j]));
    changed = 1;
  }
  return changed;
}

// Removes the alternatives whose reduced cost alone puts them below the
// incumbent; true when any was removed.
bool ExactSearch::ReducedCostFix(int d, double bound) {
  if (!haveBest_) return false;
  bool changed = false;
  for (int k = 0; k < K_; ++k) {
    if (fixed_[k] >= 0) continue;
    for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      if (Prunes(bound - (bestRp_[k] - rp_[k * kAlt + a]), errAt_[d])) {
        Remove(k, a);
        changed = true;
      }
    }
    if ((allowed_[k] & (allowed_[k] - 1)) == 0) Fix(d, k, __builtin_ctz(allowed_[k]));
  }
  return changed;
}

}  // namespace qor
