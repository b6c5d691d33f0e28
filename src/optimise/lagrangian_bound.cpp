#include <algorithm>
#include <cmath>
#include <cstddef>

#include "optimise/exact_search_state.h"
#include "optimise/rounding_allowance.h"

namespace qor {

// The LP starts from the incumbent, which fits, or else from each
// candidate's alternative of least use.
void ExactSearch::StartRelaxation() {
  std::vector<int> keys(K_, 0);
  for (int k = 0; k < K_; ++k) {
    if (haveBest_) {
      keys[k] = bestChoice_[k + 1] - 1;
      continue;
    }
    double least = kInf;
    for (int a = 0; a < problem_.count()[k]; ++a) {
      double use = 0.0;
      for (int i = 0; i < m_; ++i) use += W(k, a)[i] / std::max(std::fabs(problem_.cap()[i]), 1e-9);
      if (use < least) least = use, keys[k] = a;
    }
  }
  lp_->Initial(keys.data(), &basis_[0]);
}

// The Lagrangian bound at lambda over the node's free candidates. Also
// sets lastError_: how far the binary32 total of any selection of the node
// can lie above its exact total (as SumErrorBound, on the node's figures:
// the partial sums of a selection whose total is at most the bound).
double ExactSearch::Evaluate(int d, const double* lambda) {
  const double* use = domain_.fixedUse(d);
  double value = domain_.fixedNpv(d);
  lowestTotal_ = domain_.fixedNpv(d);
  // The size of the terms, for the rounding of this double arithmetic.
  double size = std::fabs(value);
  int rows[kMaxBudgets], r = 0;
  for (int i = 0; i < m_; ++i) {
    if (lambda[i] == 0.0) continue;
    rows[r++] = i;
    value += lambda[i] * (problem_.cap()[i] - use[i]);
    size += lambda[i] * (std::fabs(problem_.cap()[i]) + std::fabs(use[i]));
  }
  for (int k = 0; k < K_; ++k) {
    if (domain_.fixed(k) >= 0) {
      const double v = P(k, domain_.fixed(k));
      npvLargest_[k] = std::fabs(v);
      npvLeast_[k] = v;
      continue;
    }
    double best = -kInf, lowest = kInf, largest = 0.0, magnitude = 0.0;
    int arg = -1;
    for (std::uint32_t bits = domain_.allowed(k); bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      const double* wa = W(k, a);
      double rp = P(k, a), terms = std::fabs(rp);
      magnitude = std::max(magnitude, terms);
      lowest = std::min(lowest, rp);
      for (int j = 0; j < r; ++j) {
        const int i = rows[j];
        rp -= lambda[i] * wa[i];
        terms += lambda[i] * std::fabs(wa[i]);
      }
      largest = std::max(largest, terms);
      rp_[k * kAlt + a] = rp;
      // Ties go to the higher alternative, as the enumeration prefers.
      if (rp >= best) best = rp, arg = a;
    }
    bestRp_[k] = best;
    argmax_[k] = arg;
    lowestTotal_ += lowest;
    npvLargest_[k] = magnitude;
    npvLeast_[k] = lowest;
    value += best;
    size += largest;
  }
  // Far above what the roundings of these few hundred terms can add up to.
  value += 1e-13 * size;
  lastError_ = problem_.npvExact() ? problem_.errNpv()
                         : std::min(problem_.errNpv(), SelectionErrorBound(npvLargest_.data(),
                                                                 npvLeast_.data(), K_, value));
  return value;
}

// The Lagrangian bound at the multipliers of the node's LP relaxation,
// solved from the basis the node inherited. Leaves the multipliers in
// lambda_ at depth d and the scratch evaluated at them.
double ExactSearch::Bound(int d, int maxPivots) {
  double* lambda = &lambda_[static_cast<std::size_t>(d) * m_];
  lp_->Solve(domain_.allowedMasks(), maxPivots, &basis_[d], lambda);
  return Evaluate(d, lambda);
}

}  // namespace qor
