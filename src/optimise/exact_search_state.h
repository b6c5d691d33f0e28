// The exact search's shared state: the candidate tables in double with
// the capacities widened for binary32 rounding, the allowed alternatives
// and their undo trail, the per-depth sums, multipliers and LP bases, and
// the incumbent. Internal to the exact method (branch_and_bound.h is its
// interface).
//
// The member functions are defined by job, each in its own file, named
// beside their declarations below: the problem and the trail, the
// Lagrangian bound, propagation and fixing, the primal heuristics, the
// tree search, and the driver in branch_and_bound.cpp.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "optimise/branch_and_bound.h"
#include "optimise/mckp_lp.h"
#include "optimise/optimiser_state.h"

namespace qor {

class ExactSearch {
 public:
  ExactSearch(const OptimiserState& o, int m, const ExactOptions& options)
      : o_(o), K_(o.candidateCount), mAll_(m), options_(options) {}

  ExactResult Run();

 private:
  static constexpr int kAlt = kMaxAlternatives;
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  using Clock = std::chrono::steady_clock;

  struct TrailEntry {
    int k;
    std::uint32_t mask;
    int fixed;
  };
  struct Child {
    double bound;
    int a;
  };

  double* W(int k, int a) { return &w_[(static_cast<std::size_t>(k) * kAlt + a) * m_]; }
  double P(int k, int a) const { return p_[static_cast<std::size_t>(k) * kAlt + a]; }
  // No selection of a node with this bound totals as much as the
  // incumbent, or the bound is below this pass's threshold (the node is
  // left for a later pass).
  bool Prunes(double bound, double err) {
    if (haveBest_ && bound + err < best_) return true;
    if (!(bound < threshold_)) return false;
    deferred_ = std::max(deferred_, bound);
    deferredTop_ = std::max(deferredTop_, bound + err);
    return true;
  }
  // None totals more: only an equal total that the enumeration visits
  // before the incumbent could still replace it.
  bool NoBetter(double bound, double err) const { return haveBest_ && bound + err < bestNextUp_; }

  // exact_search_state.cpp: the problem in double, and the trail that
  // undoes a node's changes to the allowed alternatives.
  bool Prepare();
  void LinkIdenticalCandidates();
  void Fix(int d, int k, int a);
  bool Restrict(int d, int k, std::uint32_t mask, bool* changed);
  void Remove(int k, int a);
  void Undo(std::size_t mark);

  // lagrangian_bound.cpp
  void StartRelaxation();
  double Evaluate(int d, const double* lambda);
  double Bound(int d, int maxPivots);

  // fixing.cpp
  bool Propagate(int d, bool* changed);
  int RestrictToEarlierTies(int d);
  bool ReducedCostFix(int d, double bound);

  // primal_heuristics.cpp
  void SeedIncumbent();
  void TrySelection(const std::int32_t* choice);
  void TryLagrangianSelection();
  void ImproveBySwitches();
  void RepairLagrangianSelection();

  // tree_search.cpp
  void SearchInPasses();
  void Search(int d);
  double ChildBound(int d, int k, int a);
  int StrongBranch(int d, double bound, int* k, Child* children);

  // branch_and_bound.cpp: the limits, the stop and the progress reports.
  bool CheckStop(int d);
  double OpenBound(int d) const;

  const OptimiserState& o_;
  // The budgets, and the rows of them the bounds work on (rows_[r] is the
  // budget of row r); a row no selection can exceed is left out.
  const int K_, mAll_;
  int m_ = 0;
  std::vector<int> rows_;
  const ExactOptions& options_;

  // The problem in double: NPV p_[k*17+a], use w_[(k*17+a)*m+i], and the
  // capacities: slack widened by the largest rounding of a use sum.
  std::vector<int> count_;
  std::vector<double> p_, w_, cap_;
  // The slack narrowed by the same error: a selection within it surely
  // fits in binary32, so the primal heuristics aim at it.
  std::vector<double> safe_;
  double errNpv_ = 0.0;
  // The least total any selection of the node can have (last evaluation).
  double lowestTotal_ = 0.0;

  // Search state. allowed_[k]: bit a set while alternative a may be taken;
  // fixed_[k]: the alternative, or -1 while k is free.
  std::vector<std::uint32_t> allowed_;
  std::vector<int> fixed_;
  std::vector<TrailEntry> trail_;
  int freeCount_ = 0;
  // Per depth: the use and NPV of the fixed candidates, the multipliers,
  // and for the stopping bound the best unexplored sibling and the node's
  // own bound.
  std::vector<double> fixedUse_, fixedNpv_, lambda_;
  std::vector<double> nextSibling_, nodeBound_;
  // Per depth: how far a binary32 total of the node's selections can lie
  // above the exact one.
  std::vector<double> errAt_;
  // Scratch of the last evaluation: reduced profits, the best allowed
  // alternative and its reduced profit per candidate.
  std::vector<double> rp_, bestRp_, npvLargest_, npvLeast_;
  double lastError_ = 0.0;
  std::vector<int> argmax_;
  std::vector<double> minUse_;  // K*m scratch of Propagate
  // When every binary32 sum is exact, candidates with identical figures
  // can trade their alternatives without changing any total, and the
  // enumeration's first optimum gives the earlier of them alternatives at
  // least as high: nextSame_[k] is the next candidate identical to k, or -1.
  std::vector<int> nextSame_;
  // The LP relaxation and its basis per depth (a child starts from its
  // parent's).
  std::unique_ptr<MckpLp> lp_;
  std::vector<LpBasis> basis_;

  bool haveBest_ = false;
  float best_ = 0.0f;
  double bestNextUp_ = 0.0;  // the binary32 number after best_
  std::vector<std::int32_t> bestChoice_, scratchChoice_;

  long long nodes_ = 0;
  bool stopped_ = false;
  double stopBound_ = -kInf;
  // The root's bound with the binary32 allowance: it holds for every
  // selection, also before the search has left the root.
  double rootBound_ = kInf;
  // The search runs in passes of falling thresholds: a pass explores only
  // nodes bounded at or above threshold_ and keeps the highest bound it
  // left out, so the early passes find the best selections with little
  // work and the reduced-cost fixing of every pass is as strong as an
  // incumbent at the threshold would make it.
  double threshold_ = -kInf;
  double deferred_ = -kInf;
  double deferredTop_ = -kInf;  // the same with the binary32 allowance
  Clock::time_point start_, nextProgress_;
};

}  // namespace qor
