// The search of one subtree: each node bounded, narrowed and split, its
// children searched depth first or, when diving, the best of them followed
// and the others left open.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "optimise/exact/exact_search.h"

namespace qor {

// A task: the node's parent restored at depth 0, the node's own choice
// fixed on top, and its subtree searched.
void ExactSearch::RunTask(const OpenNode& node, const TaskPlan& plan, TaskOutput* out) {
  out_ = out;
  dive_ = plan.dive;
  pass_ = plan.pass;
  ties_ = plan.ties;
  threshold_ = plan.pass ? plan.threshold : -kInf;
  deferred_ = deferredTop_ = -kInf;
  nodes_ = 0;
  lpWorkAtStart_ = relaxation_.work();
  workEnd_ = plan.workCap > 0 ? plan.workCap : 0;
  nodeEnd_ = plan.nodeCap > 0 ? plan.nodeCap : 0;
  splitting_ = splitAtEntry_ = false;
  nextRepair_ = NodeWork(options_.tuning.repairNodes);
  stopped_ = false;
  stopBound_ = -kInf;
  const NodeSnapshot* parent = node.parent.get();
  Restore(node.parent);
  // The root's LP starts from the round's incumbent.
  if (parent == nullptr) relaxation_.Start(primal_.have() ? primal_.choice().data() : nullptr);
  depthBase_ = parent != nullptr ? parent->depth + 1 : 0;
  baseErr_ = parent != nullptr ? parent->err : problem_.errNpv();
  nodeBound_[0] = node.bound;
  if (node.k >= 0) Apply(0, node.k, node.a, node.mask != 0 ? node.mask : 1u << node.a);
  Search(0);
  if (plan.keepBasis) {
    out->basis.key = relaxation_.basis(0).key;
    out->basis.slot = relaxation_.basis(0).slot;
  }
  // Nothing of the task may keep a snapshot alive: the memory the driver
  // counts between rounds must not depend on which worker ran what.
  std::fill(snapAt_.begin(), snapAt_.end(), nullptr);
  base_ = nullptr;
  out->nodes = nodes_;
  out->stopped = stopped_ && !splitting_;
  out->stopTop = stopBound_;
  out->deferred = deferred_;
  out->deferredTop = deferredTop_;
  threshold_ = -kInf;
  pass_ = false;
}

// One node at depth d: the fixed sums at depth d already hold the
// branching choice; nodeBound_[d] holds the parent's bound for it.
void ExactSearch::Search(int d) {
  const bool pastCap = (workEnd_ > 0 && work() >= workEnd_) || (nodeEnd_ > 0 && nodes_ >= nodeEnd_);
  if (d > 0 && pastCap) {
    stopped_ = splitting_ = splitAtEntry_ = true;
    return;
  }
  ++nodes_;
  nextSibling_[d] = -kInf;
  snapAt_[d] = nullptr;
  const int depth = depthBase_ + d;
  // The root is stopped only once it has a bound, which every stop reports.
  if (depth > 0 && CheckStop(d)) return;
  const std::size_t mark = domain_.mark();
  bool changed = false;
  double bound = nodeBound_[d];
  errAt_[d] = d > 0 ? errAt_[d - 1] : baseErr_;
  if (NoBetter(bound, errAt_[d]) && (ties_ == TieRule::kIgnore || RestrictToEarlierTies(d) < 0))
    return domain_.Undo(mark);
  bool first = true;
  for (;;) {
    if (!domain_.Propagate(d, &changed)) return domain_.Undo(mark);
    bound = relaxation_.Bound(
        domain_, d, depth == 0 ? options_.tuning.rootPivots : options_.tuning.nodePivots);
    errAt_[d] = std::min(errAt_[d], relaxation_.lastError());
    nodeBound_[d] = std::min(nodeBound_[d], bound);
    if (d == 0) out_->nodeTop = nodeBound_[0] + errAt_[0];
    if (depth == 0 && first && CheckStop(d)) return domain_.Undo(mark);
    // A bound below the least total the node's selections can have proves
    // that none of them fits.
    if (Prunes(bound, errAt_[d]) || !(bound + problem_.errNpv() >= relaxation_.lowestTotal()))
      return domain_.Undo(mark);
    primal_.TryRelaxed(domain_, relaxation_);
    // The repair costs some hundred evaluations: at the root, and after
    // some nodes' worth of work (SearchTuning::repairNodes).
    if (first && (depth == 0 || work() >= nextRepair_)) {
      primal_.Repair(domain_, relaxation_);
      nextRepair_ = work() + NodeWork(options_.tuning.repairNodes);
    }
    first = false;
    if (Prunes(bound, errAt_[d])) return domain_.Undo(mark);
    bool restricted = false;
    if (NoBetter(bound, errAt_[d])) {
      const int r = RestrictToEarlierTies(d);
      if (r < 0) return domain_.Undo(mark);
      restricted = r > 0;
    }
    const int fixed = ReducedCostFix(d, bound);
    if (fixed < 0) return domain_.Undo(mark);
    if (fixed == 0 && !restricted) break;
  }
  if (domain_.freeCount() == 0) {
    scratchChoice_[0] = 0;
    for (int k = 0; k < K_; ++k) scratchChoice_[k + 1] = domain_.fixed(k) + 1;
    primal_.Try(scratchChoice_.data());
    return domain_.Undo(mark);
  }

  Child children[kAlt];
  bool byBound = true;
  int k = -1;
  int n = Branch(d, bound, &k, children, &byBound);
  if (dive_ >= 0) {
    const int followed = d < dive_ ? std::min(n, 1) : 0;
    LeaveOpen(d, k, children + followed, n - followed);
    n = followed;
  }
  for (int c = 0; c < n; ++c) {
    if (Prunes(children[c].bound, errAt_[d])) {
      if (byBound) break;  // the rest are lower still
      continue;
    }
    // The highest bound of the siblings not yet searched, for a stop.
    nextSibling_[d] = -kInf;
    for (int later = c + 1; later < n; ++later) {
      nextSibling_[d] = std::max(nextSibling_[d], children[later].bound);
      if (byBound) break;  // the next is the highest
    }
    domain_.Descend(d);
    relaxation_.Descend(d);
    nodeBound_[d + 1] = children[c].bound;
    const std::size_t childMark = domain_.mark();
    Apply(d + 1, k, children[c].a, children[c].mask);
    Search(d + 1);
    domain_.Undo(childMark);
    if (stopped_) {
      if (splitting_) {
        // Past the work cap: this child's subtree has left what it did not
        // search; its later siblings (and the child itself, when it was
        // stopped as it was entered) come after that.
        const int from = splitAtEntry_ ? c : c + 1;
        splitAtEntry_ = false;
        LeaveOpen(d, k, children + from, n - from);
      }
      break;
    }
  }
  nextSibling_[d] = -kInf;
  domain_.Undo(mark);
}

void ExactSearch::Apply(int depth, int k, int a, std::uint32_t mask) {
  if ((mask & (mask - 1)) == 0) {
    domain_.Fix(depth, k, a);
    return;
  }
  bool changed = false;
  domain_.Restrict(depth, k, mask, &changed);
}

// Leaves the children that may still hold a better selection open, all
// on one snapshot of depth d's node.
void ExactSearch::LeaveOpen(int d, int k, const Child* children, int n) {
  int open = 0;
  for (int c = 0; c < n; ++c) open += !Prunes(children[c].bound, errAt_[d]);
  if (open == 0) return;
  std::shared_ptr<const NodeSnapshot> parent = Snapshot(d);
  for (int c = 0; c < n; ++c) {
    if (Prunes(children[c].bound, errAt_[d])) continue;
    OpenNode node;
    node.top = children[c].bound + errAt_[d];
    node.bound = children[c].bound;
    node.parent = parent;
    node.k = k;
    node.a = children[c].a;
    node.mask = children[c].mask;
    out_->children.push_back(std::move(node));
  }
}


// The highest total a selection not yet searched in this task can have in
// binary32, as the search enters depth d: the node's own bound from its
// parent and every unexplored sibling on the way down, each with its
// node's allowance.
double ExactSearch::OpenBound(int d) const {
  double bound = nodeBound_[d] + (d > 0 ? errAt_[d - 1] : baseErr_);
  for (int j = 0; j < d; ++j) bound = std::max(bound, nextSibling_[j] + errAt_[j]);
  return bound;
}

bool ExactSearch::StopRequested() const {
  bool stop = control_->halt.load(std::memory_order_relaxed) ||
              (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed) != 0);
  if (!stop && options_.timeLimitSeconds > 0.0) {
    stop = options_.Seconds() - control_->start >= options_.timeLimitSeconds;
  }
  return stop;
}

bool ExactSearch::CheckStop(int d) {
  if (stopped_) return true;
  control_->nodes.fetch_add(1, std::memory_order_relaxed);
  if (!StopRequested()) return false;
  stopped_ = true;
  control_->halt.store(true, std::memory_order_relaxed);
  stopBound_ = OpenBound(d);
  return true;
}

}  // namespace qor
