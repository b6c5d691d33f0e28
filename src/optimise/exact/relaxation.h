// The relaxation that bounds one worker's nodes: the LP of the
// multiple-choice knapsack (mckp_lp.h) over the rows of the problem, its
// basis and multipliers per depth (a child starts from its parent's), and
// the Lagrangian bound evaluated at those multipliers with its scratch (the
// reduced profits, each candidate's best allowed alternative).
//
// Rows: the budget rows the bounds work on come first, rows 0 to
// budgetRows() - 1, in the order of ExactProblem::rows; the cut rows the
// root added (root_cuts.h) follow them, with their basic variables in
// basis(d).slot like the budget rows', which is what a node's snapshot
// keeps (NodeSnapshot::slots holds one slot per row), so a child restored
// from a snapshot starts from a basis of every row.
//
// Whatever the multipliers, the Lagrangian value is a bound, so a solve
// stopped early or spoilt by rounding only weakens a bound; a cut row must
// likewise be valid for every integer selection the node allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "optimise/exact/domain.h"
#include "optimise/exact/exact_problem.h"
#include "optimise/mckp_lp.h"

namespace qor {

class Relaxation {
 public:
  explicit Relaxation(const ExactProblem& problem);

  int budgetRows() const { return problem_.budgetRows(); }
  int rows() const { return m_; }

  // The LP's starting basis at depth 0: keys at choice (1-based at
  // 1..K, a selection that fits), or where choice is null each
  // candidate's alternative of least use.
  void Start(const std::int32_t* choice);

  // The Lagrangian bound at lambda over the free candidates of the domain
  // at depth d. Also sets lastError(): how far the binary32 total of any
  // selection of the node can lie above its exact total, and
  // lowestTotal(): the least total any of them can have.
  double Evaluate(const Domain& domain, int d, const double* lambda);
  // The Lagrangian bound at the multipliers of the node's LP relaxation,
  // solved from the basis the node inherited in at most maxPivots pivots.
  // Leaves the multipliers in lambda(d) and the scratch evaluated at them.
  double Bound(const Domain& domain, int d, int maxPivots);
  // Depth d + 1 starts from depth d's multipliers and basis.
  void Descend(int d);

  double* lambda(int d) { return &lambda_[static_cast<std::size_t>(d) * m_]; }
  LpBasis& basis(int d) { return basis_[d]; }
  const LpBasis& basis(int d) const { return basis_[d]; }
  // Of the last evaluation: how much less alternative a of k gives than
  // k's best allowed alternative in reduced profit, and which that is.
  double Loss(int k, int a) const {
    return bestRp_[k] - rp_[static_cast<std::size_t>(k) * kAlt + a];
  }
  int argmax(int k) const { return argmax_[k]; }
  double lastError() const { return lastError_; }
  double lowestTotal() const { return lowestTotal_; }
  // The candidate the LP at depth d splits most evenly, or -1.
  int MostFractional(int d) const { return lp_->MostFractional(basis_[d]); }
  // The alternative of k the LP at depth d gives most of k.
  int LargestShare(int d, int k) const { return lp_->LargestShare(basis_[d], k); }
  // The LP as its last solve left it (its basis is basis(d) of that solve).
  const MckpLp& lp() const { return *lp_; }
  // The arithmetic of all LP solves so far, roughly in multiply-adds.
  long long work() const { return lp_->work(); }

 private:
  static constexpr int kAlt = ExactProblem::kAlt;

  const ExactProblem& problem_;
  const int K_, m_;
  std::unique_ptr<MckpLp> lp_;
  std::vector<LpBasis> basis_;    // per depth
  std::vector<double> lambda_;    // per depth, per row
  std::vector<double> rp_, bestRp_, npvLargest_, npvLeast_;
  std::vector<int> argmax_;
  double lastError_ = 0.0;
  double lowestTotal_ = 0.0;
};

}  // namespace qor
