#include "optimise/exact/gomory_separator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace qor {
namespace {

// The unit roundoff of double with room, and far above the relative
// rounding of a sum of kMaxRows double products.
constexpr double kEpsilon = 1.2e-16;
constexpr double kRounding = 1e-14;
// The cut's limit is widened by this much of the size of its terms besides
// the bounded roundings: a margin for what the bounds leave out.
constexpr double kMargin = 1e-9;
// Coefficients this many times below a cut's largest are dropped, so that
// its coefficients span no more than the LP can use soundly.
constexpr double kMostSpan = 1e9;

double Fraction(double v) { return v - std::floor(v); }

// The Gomory function of an integer variable's rate a, for a row whose
// right-hand side has fraction f0.
double IntegerRate(double a, double f0) {
  const double f = Fraction(a);
  return f <= f0 ? f / f0 : (1.0 - f) / (1.0 - f0);
}

// The same of a continuous variable's.
double ContinuousRate(double g, double f0) { return g >= 0.0 ? g / f0 : -g / (1.0 - f0); }

}  // namespace

int GomorySeparator::Separate(const SeparationContext& node, std::vector<Cut>* cuts) {
  const ExactProblem& problem = node.problem;
  const MckpLp& lp = node.relaxation.lp();
  const LpBasis& basis = node.relaxation.basis(node.d);
  const int K = problem.K(), m = problem.m();
  constexpr int kAlt = ExactProblem::kAlt;
  if (static_cast<int>(basis.slot.size()) != m || static_cast<int>(basis.rhs.size()) != m) return 0;
  // An artificial in the basis: the LP's point does not fit, and its rows
  // are not the problem's.
  for (int j = 0; j < m; ++j)
    if (basis.slot[j] < 0 && -1 - basis.slot[j] >= m) return 0;

  // The right-hand side of the working rows, the limits less the keys'
  // uses, summed afresh (the basis keeps it up to date by differences,
  // which drift), with a bound on its rounding.
  double rhs[ExactProblem::kMaxRows], rhsError[ExactProblem::kMaxRows];
  for (int i = 0; i < m; ++i) rhs[i] = problem.cap()[i], rhsError[i] = std::fabs(rhs[i]);
  for (int k = 0; k < K; ++k) {
    const double* wk = problem.W(k, basis.key[k]);
    for (int i = 0; i < m; ++i) rhs[i] -= wk[i], rhsError[i] += std::fabs(wk[i]);
  }
  for (int i = 0; i < m; ++i) rhsError[i] *= (K + 2) * kEpsilon;

  int found = 0;
  double u[ExactProblem::kMaxRows], col[ExactProblem::kMaxRows], slackRate[ExactProblem::kMaxRows];
  std::vector<double> rate(static_cast<std::size_t>(K) * kAlt, 0.0);
  for (int j = 0; j < m; ++j) {
    if (basis.slot[j] < 0) continue;  // a slack: no whole value to round
    const double value = lp.basicValue(j);
    const double f0 = Fraction(value);
    if (!(f0 >= kLeastFraction && f0 <= 1.0 - kLeastFraction)) continue;
    lp.InverseRow(j, u);
    double uSize = 0.0;
    for (int i = 0; i < m; ++i) uSize += std::fabs(u[i]);
    if (!std::isfinite(uSize)) continue;

    // The row u . (rows) = u . rhs, its right-hand side and rates computed
    // afresh from the figures; err bounds how far the computed row can be
    // from the exact equation in any one selection.
    double beta = 0.0, err = 0.0;
    for (int i = 0; i < m; ++i) {
      beta += u[i] * rhs[i];
      err += std::fabs(u[i] * rhs[i]) * kRounding + std::fabs(u[i]) * rhsError[i];
    }
    const double f = Fraction(beta);
    if (!(f >= kLeastFraction && f <= 1.0 - kLeastFraction)) continue;
    for (int k = 0; k < K; ++k) {
      const int key = basis.key[k];
      double worst = 0.0;  // one alternative of k is taken
      for (int a = 0; a < problem.count()[k]; ++a) {
        double& r = rate[static_cast<std::size_t>(k) * kAlt + a];
        if (a == key || !(node.domain.allowed(k) >> a & 1u)) {
          r = 0.0;
          continue;
        }
        lp.ColumnOf(basis, k * kAlt + a, col);
        double v = 0.0, size = 0.0;
        for (int i = 0; i < m; ++i) {
          v += u[i] * col[i];
          size += std::fabs(u[i] * col[i]);
        }
        r = IntegerRate(v, f);
        worst = std::max(worst, size * kRounding);
      }
      err += worst;
    }
    // Every selection has sum rate x + sum slackRate s >= 1 - widen.
    const double widen = err / std::min(f, 1.0 - f);
    if (!(widen < 1e-6)) continue;
    for (int i = 0; i < m; ++i)
      slackRate[i] = problem.wholeRow(i) ? IntegerRate(u[i], f) : ContinuousRate(u[i], f);

    // The slack of row i is cap_i less the row's use: the cut as a row
    // over the alternatives, sum c x <= limit, then each candidate's least
    // coefficient taken out so that every coefficient is at least zero.
    Cut cut;
    double limit = -(1.0 - widen), size = 0.0;
    for (int i = 0; i < m; ++i) {
      limit += slackRate[i] * problem.cap()[i];
      size += std::fabs(slackRate[i] * problem.cap()[i]);
    }
    double most = 0.0;
    for (int k = 0; k < K; ++k) {
      const int n = problem.count()[k];
      if (n == 0) continue;
      double c[kAlt];
      double lowest = std::numeric_limits<double>::infinity(), largest = 0.0;
      for (int a = 0; a < n; ++a) {
        c[a] = 0.0;
        if (!(node.domain.allowed(k) >> a & 1u)) continue;  // in no selection left
        const double* wa = problem.W(k, a);
        double v = -rate[static_cast<std::size_t>(k) * kAlt + a];
        for (int i = 0; i < m; ++i) v += slackRate[i] * wa[i];
        c[a] = v;
        lowest = std::min(lowest, v);
        largest = std::max(largest, std::fabs(v));
      }
      size += largest;
      limit -= lowest;
      for (int a = 0; a < n; ++a) {
        if (!(node.domain.allowed(k) >> a & 1u)) continue;
        const double v = c[a] - lowest;
        if (v > 0.0) cut.terms.push_back({k, a, v});
        most = std::max(most, v);
      }
    }
    // Coefficients far below the largest are roundings of zero: dropped,
    // which only weakens the cut (every coefficient is at least zero).
    std::erase_if(cut.terms, [&](const Cut::Term& t) { return t.coefficient < most / kMostSpan; });
    limit += kMargin * (1.0 + size + std::fabs(limit));
    if (cut.terms.empty() || !std::isfinite(limit) || !std::isfinite(most)) continue;
    // Scaled to figures of the budgets' size, which the LP's tolerances
    // suit.
    const double scale = 1e4 / most;
    for (Cut::Term& t : cut.terms) t.coefficient *= scale;
    cut.rhs = limit * scale;
    cuts->push_back(std::move(cut));
    ++found;
  }
  return found;
}

}  // namespace qor
