// One worker of the exact search: the search of a subtree, node by node,
// on the parts it owns (its domain, relaxation and primal heuristics, see
// doc/architecture.md) over the problem every worker shares read-only.
// Internal to the exact method (branch_and_bound.h is its interface).
//
// One ExactSearch is one worker: search_rounds.cpp gives each worker the
// tasks of a round one at a time (RunTask), with the incumbent as the
// round began, and collects the nodes, the selections and the counts each
// task leaves. A task's work depends only on its node, its plan and that
// incumbent, so the search does the same work on any number of threads.
//
// The member functions are defined by job, each in its own file, named
// beside their declarations below: the snapshots, the fixing by reduced
// cost and by ties, the tree search with its limits and stop, and the
// branching rule.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "optimise/branch_and_bound.h"
#include "optimise/exact/domain.h"
#include "optimise/exact/exact_problem.h"
#include "optimise/exact/primal_heuristics.h"
#include "optimise/exact/relaxation.h"
#include "optimise/mckp_lp.h"
#include "optimise/exact/open_nodes.h"
#include "optimise/optimiser_state.h"

namespace qor {

// What the workers share while a round runs.
struct SearchControl {
  double start = 0.0;  // when the search began, on the run control's clock
  std::atomic<bool> halt{false};     // a worker or the driver saw a stop
  std::atomic<long long> nodes{0};   // searched in this round so far
  std::atomic<std::size_t> snapshotBytes{0};  // held by the open nodes' snapshots
};

// What a search does with the selections that can only tie with the
// incumbent's total.
enum class TieRule {
  // Cut off: the search proves the best total and finds one selection of
  // it, which need not be the one the enumeration would choose.
  kIgnore,
  // Every node holds only ties (a search under kIgnore proved that none
  // totals more): only selections the enumeration visits before the
  // incumbent are searched, the candidates taken in the enumeration's
  // order.
  kOnly,
  // Searched beside the better totals: where a node can only tie, only
  // the selections the enumeration visits before the incumbent.
  kAlongside,
};

// How a task searches its node.
struct TaskPlan {
  TieRule ties = TieRule::kIgnore;
  // Depth first to the end of the subtree when dive < 0; else it follows
  // the best child down at most dive levels and leaves the other children
  // (at the last level, every child) open.
  int dive = -1;
  // A task of a pass of falling thresholds (threshold_passes.h): it
  // searches only nodes bounded at or above threshold, defers the others
  // to a later pass, and branches strongly deeper down.
  bool pass = false;
  double threshold = -std::numeric_limits<double>::infinity();
  // After this much work (ExactSearch::work) the task stops at the next
  // node and leaves open, in the order it would have searched them, every
  // node of its subtree it has not searched; 0: no such limit.
  long long workCap = 0;
  // The same after this many nodes; 0: no such limit.
  long long nodeCap = 0;
  // Leave the LP basis the task's node ended with in TaskOutput::basis.
  bool keepBasis = false;
};

// What one task leaves.
struct TaskOutput {
  bool started = false;
  long long nodes = 0;
  // The nodes it left open, in the order made; a task stopped by its work
  // cap leaves them in the order it would have searched them.
  std::vector<OpenNode> children;
  // Its selection when better than the round's incumbent.
  bool improved = false;
  float best = 0.0f;
  std::vector<std::int32_t> choice;
  // Stopped before its end: no selection left in it totals more than stopTop.
  bool stopped = false;
  double stopTop = -std::numeric_limits<double>::infinity();
  // The bound of the task's own node with its allowance (-inf when cut off
  // before one was made).
  double nodeTop = -std::numeric_limits<double>::infinity();
  // A pass task: the highest bound it deferred, without and with the
  // binary32 allowance (-inf: none).
  double deferred = -std::numeric_limits<double>::infinity();
  double deferredTop = -std::numeric_limits<double>::infinity();
  // With TaskPlan::keepBasis: the LP basis the task's node ended with.
  LpBasis basis;
};

class ExactSearch {
 public:
  // The problem outlives the search; every worker reads the same one.
  ExactSearch(const ExactProblem& problem, const ExactOptions& options, SearchControl* control)
      : problem_(problem), K_(problem.K()), m_(problem.m()), options_(options), control_(control),
        domain_(problem), relaxation_(problem), primal_(problem) {}

  // Sizes the search state of the worker.
  void Prepare();
  Incumbent incumbent() const { return primal_.incumbent(); }
  void SetIncumbent(const Incumbent& incumbent) { primal_.Set(incumbent); }
  // Searches the subtree of node as plan says; what it leaves goes to out.
  void RunTask(const OpenNode& node, const TaskPlan& plan, TaskOutput* out);
  // The work of the task in hand so far, roughly in multiply-adds, a
  // measure of time that does not depend on the machine: the LP solves'
  // and, per node, the evaluations and propagation.
  long long work() const { return relaxation_.work() - lpWorkAtStart_ + NodeWork(nodes_); }
  long long NodeWork(long long nodes) const { return nodes * 4 * K_ * kAlt * m_; }
  double errNpv() const { return problem_.errNpv(); }
  // The highest total on the grid every binary32 total lies on that is at
  // most bound: no selection totals more than bound, so none totals more
  // than that.
  // Whether ties are from now on searched apart (kIgnore, then kOnly)
  // rather than alongside, given the bound and the incumbent: once a step
  // of the grid of the totals is a good part of the gap between them
  // (whole numbers with small totals, say), ties are many, and searched
  // beside the better totals they keep the bound from falling. While it is
  // small, ties are rare, and a search of them apart would go over much of
  // the tree again.
  bool TiesApart(double bound, const Incumbent& incumbent) const;
  double TotalAtMost(double bound) const {
    const double step = problem_.npvStep();
    if (!std::isfinite(bound) || !std::isfinite(step)) return bound;
    return std::floor(bound / step) * step;
  }
  // The least total above `total` that a selection can have.
  double NextTotalAbove(float total) const {
    return problem_.NextTotalAbove(total);
  }
  // The total a node must be able to reach to matter under the rule ties.
  double Level(TieRule ties, const Incumbent& incumbent) const {
    if (!incumbent.have) return -kInf;
    return ties == TieRule::kIgnore ? NextTotalAbove(incumbent.best)
                                    : static_cast<double>(incumbent.best);
  }

 private:
  static constexpr int kAlt = kMaxAlternatives;
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  // A child of a node: its candidate keeps only the alternatives in mask
  // (one, a, when it is fixed; else a is the one of least loss).
  struct Child {
    double bound;
    int a;
    std::uint32_t mask;
  };
  // Gives the node at `depth` only the alternatives of k in mask: fixes k
  // to a when mask holds one, a.
  void Apply(int depth, int k, int a, std::uint32_t mask);

  // No selection of a node with this bound totals more than the incumbent
  // (as much, among ties only), or, in a pass, the bound is below the
  // pass's threshold (the node is left for a later pass).
  bool Prunes(double bound, double err) {
    if (primal_.have() &&
        bound + err < (ties_ == TieRule::kIgnore ? primal_.nextUp() : primal_.best()))
      return true;
    if (!(bound < threshold_)) return false;
    deferred_ = std::max(deferred_, bound);
    deferredTop_ = std::max(deferredTop_, bound + err);
    return true;
  }
  // None totals more (among ties only, none ever does): only an equal
  // total that the enumeration visits before the incumbent could still
  // replace it.
  bool NoBetter(double bound, double err) const {
    return primal_.have() && (ties_ == TieRule::kOnly || bound + err < primal_.nextUp());
  }

  // exact_search.cpp: a node's domain and basis from its snapshot,
  // and a node's snapshot.
  void Restore(const std::shared_ptr<const NodeSnapshot>& parent);
  std::shared_ptr<const NodeSnapshot> Snapshot(int d);

  // fixing.cpp
  int RestrictToEarlierTies(int d);
  int ReducedCostFix(int d, double bound);

  // tree_search.cpp
  void Search(int d);
  void LeaveOpen(int d, int k, const Child* children, int n);

  // branching_rule.cpp
  int Branch(int d, double bound, int* k, Child* children, bool* byBound);
  double ChildBound(int d, int k, const Child& child);
  // The two children of a split of k: the alternative the LP gives most
  // of it fixed, and every other; n = 1 when k has no other.
  int SplitInTwo(int d, double bound, int k, Child* children);
  int StrongBranch(int d, double bound, int* k, Child* children);

  // tree_search.cpp: the limits and the stop.
  bool CheckStop(int d);
  // Whether the flag, the driver or the time limit asks for a stop (the
  // strong branching of one node can take long enough to look).
  bool StopRequested() const;
  double OpenBound(int d) const;

  const ExactProblem& problem_;
  // The candidates, and the rows the bounds work on.
  const int K_, m_;
  const ExactOptions& options_;
  SearchControl* const control_;
  // The allowed alternatives, their trail and the fixed sums per depth.
  Domain domain_;
  // The LP relaxation, its basis and multipliers per depth, and the
  // Lagrangian bound's scratch.
  Relaxation relaxation_;
  // Per depth, for the stopping bound: the best unexplored sibling and the
  // node's own bound.
  std::vector<double> nextSibling_, nodeBound_;
  // Per depth: how far a binary32 total of the node's selections can lie
  // above the exact one.
  std::vector<double> errAt_;

  // The incumbent and the heuristics that find it.
  PrimalHeuristics primal_;
  std::vector<std::int32_t> scratchChoice_;

  // The task in hand: its nodes so far, where its node lies in the tree
  // and the allowance it inherits, whether it dives, what it does with
  // ties, where it leaves nodes.
  long long nodes_ = 0;
  int depthBase_ = 0;
  double baseErr_ = 0.0;
  int dive_ = -1;
  TieRule ties_ = TieRule::kIgnore;
  TaskOutput* out_ = nullptr;
  bool stopped_ = false;
  double stopBound_ = -kInf;
  // The snapshot the task started from and its LP keys; per depth of the
  // path, the snapshot made there (null where none is) and the trail's
  // length then: a new snapshot holds only what changed since the nearest.
  std::shared_ptr<const NodeSnapshot> base_;
  std::vector<int> baseKeys_;
  std::vector<std::shared_ptr<const NodeSnapshot>> snapAt_;
  std::vector<std::size_t> snapMark_;
  std::vector<std::uint32_t> seen_;  // per candidate: the last snapshot that took it
  std::uint32_t snapshots_ = 0;

  // In a pass task: it explores only nodes bounded at or above
  // threshold_ and keeps the highest bound it left out, so the early
  // passes reach good selections with little work and the reduced-cost
  // fixing of every pass is as strong as an incumbent at the threshold
  // would make it. -infinity in the rounds.
  bool pass_ = false;
  double threshold_ = -kInf;
  double deferred_ = -kInf;
  double deferredTop_ = -kInf;  // the same with the binary32 allowance
  // The caps: the task stops at the first node at or past workEnd_ or
  // nodeEnd_, unwinds, and leaves open what it has not searched
  // (splitting_); a node stopped as it was entered (splitAtEntry_) is left
  // open by its parent with its later siblings.
  long long workEnd_ = 0;
  long long nodeEnd_ = 0;
  long long nextRepair_ = 0;  // the task's work at which it repairs next
  long long lpWorkAtStart_ = 0;
  bool splitting_ = false;
  bool splitAtEntry_ = false;
  // The node in hand branches in two (Branch).
  bool split_ = false;
};

}  // namespace qor
