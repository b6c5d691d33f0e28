#include "optimise/exact/relaxation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "optimise/rounding_allowance.h"

namespace qor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

Relaxation::Relaxation(const ExactProblem& problem)
    : problem_(problem), K_(problem.K()), m_(problem.m()) {
  const std::size_t levels = static_cast<std::size_t>(K_) + 2;
  lambda_.assign(levels * m_, 0.0);
  rp_.assign(static_cast<std::size_t>(K_) * kAlt, 0.0);
  bestRp_.assign(K_, 0.0);
  npvLargest_.assign(K_, 0.0);
  npvLeast_.assign(K_, 0.0);
  argmax_.assign(K_, 0);
  lp_ = std::make_unique<MckpLp>(K_, m_, kAlt, problem.count().data(), problem.p().data(),
                                 problem.w().data(), problem.cap().data());
  basis_.resize(levels);
}

// The LP starts from the incumbent, which fits, or else from each
// candidate's alternative of least use.
void Relaxation::Start(const std::int32_t* choice) {
  std::vector<int> keys(K_, 0);
  for (int k = 0; k < K_; ++k) {
    if (choice != nullptr) {
      keys[k] = choice[k + 1] - 1;
      continue;
    }
    double least = kInf;
    for (int a = 0; a < problem_.count()[k]; ++a) {
      double use = 0.0;
      for (int i = 0; i < m_; ++i)
        use += problem_.W(k, a)[i] / std::max(std::fabs(problem_.cap()[i]), 1e-9);
      if (use < least) least = use, keys[k] = a;
    }
  }
  lp_->Initial(keys.data(), &basis_[0]);
}

// The rounding allowance is SumErrorBound's on the node's figures: the
// partial sums of a selection whose total is at most the bound.
double Relaxation::Evaluate(const Domain& domain, int d, const double* lambda) {
  const double* use = domain.fixedUse(d);
  double value = domain.fixedNpv(d);
  lowestTotal_ = domain.fixedNpv(d);
  // The size of the terms, for the rounding of this double arithmetic.
  double size = std::fabs(value);
  int rows[ExactProblem::kMaxRows], r = 0;
  for (int i = 0; i < m_; ++i) {
    if (lambda[i] == 0.0) continue;
    rows[r++] = i;
    value += lambda[i] * (problem_.cap()[i] - use[i]);
    size += lambda[i] * (std::fabs(problem_.cap()[i]) + std::fabs(use[i]));
  }
  for (int k = 0; k < K_; ++k) {
    if (domain.fixed(k) >= 0) {
      const double v = problem_.P(k, domain.fixed(k));
      npvLargest_[k] = std::fabs(v);
      npvLeast_[k] = v;
      continue;
    }
    double best = -kInf, lowest = kInf, largest = 0.0, magnitude = 0.0;
    int arg = -1;
    for (std::uint32_t bits = domain.allowed(k); bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      const double* wa = problem_.W(k, a);
      double rp = problem_.P(k, a), terms = std::fabs(rp);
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
  lastError_ = problem_.npvExact()
                   ? problem_.errNpv()
                   : std::min(problem_.errNpv(), SelectionErrorBound(npvLargest_.data(),
                                                                     npvLeast_.data(), K_, value));
  return value;
}

double Relaxation::Bound(const Domain& domain, int d, int maxPivots) {
  double* pi = lambda(d);
  lp_->Solve(domain.allowedMasks(), maxPivots, &basis_[d], pi);
  return Evaluate(domain, d, pi);
}

void Relaxation::Descend(int d) {
  const double* here = lambda(d);
  std::copy(here, here + m_, lambda(d + 1));
  basis_[d + 1] = basis_[d];
}

}  // namespace qor
