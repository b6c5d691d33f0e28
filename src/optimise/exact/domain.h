// The domain of one worker's search: the alternatives each candidate may
// still take, the trail that undoes a node's changes to them, the sums of
// the fixed candidates' figures per depth, and the narrowing by the
// budgets (propagation) that keeps every selection that can fit.
//
// A node at depth d changes the domain only through Fix, Restrict and
// Remove, each recorded on the trail; Undo(mark) goes back to the state at
// mark. The fixed sums live per depth (a child starts from a copy of its
// parent's, Descend), so undoing only restores the masks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "optimise/exact/exact_problem.h"

namespace qor {

struct NodeSnapshot;

class Domain {
 public:
  explicit Domain(const ExactProblem& problem);

  // The alternatives the problem allows at the root, only candidates left
  // with one fixed, the trail empty; then the masks of parent's chain of
  // snapshots (oldest first) and the fixed sums of depth 0 from them. Null
  // parent: the root.
  void Restore(const NodeSnapshot* parent);

  // Bit a set while alternative a of candidate k may be taken.
  std::uint32_t allowed(int k) const { return allowed_[k]; }
  const std::uint32_t* allowedMasks() const { return allowed_.data(); }
  // The alternative k is fixed to, or -1 while it is free.
  int fixed(int k) const { return fixed_[k]; }
  int freeCount() const { return freeCount_; }
  // The use per row and the NPV of the fixed candidates at depth d.
  const double* fixedUse(int d) const { return &fixedUse_[static_cast<std::size_t>(d) * m_]; }
  double fixedNpv(int d) const { return fixedNpv_[d]; }

  std::size_t mark() const { return trail_.size(); }
  // The candidate the trail's entry t changed. REQUIRES: t < mark().
  int changedAt(std::size_t t) const { return trail_[t].k; }

  // The fixed sums of depth d + 1 start as depth d's.
  void Descend(int d);
  // Fixes k to a at depth d. REQUIRES: a allowed.
  void Fix(int d, int k, int a);
  // Keeps only the alternatives of k in mask (fixing k when one is left,
  // and setting *changed when any went); false when none is left.
  bool Restrict(int d, int k, std::uint32_t mask, bool* changed);
  // Removes alternative a of k (the caller fixes k when one is left).
  void Remove(int k, int a);
  void Undo(std::size_t mark);

  // Removes every alternative that cannot fit even with every other free
  // candidate at its least use, fixes candidates left with one, and keeps
  // identical candidates in the order the enumeration's first optimum has
  // them (ExactProblem::nextSame). False when the node at depth d holds no
  // selection that can fit; sets *changed when it narrowed anything.
  bool Propagate(int d, bool* changed);

 private:
  struct TrailEntry {
    int k;
    std::uint32_t mask;
    int fixed;
  };

  const ExactProblem& problem_;
  const int K_, m_;
  std::vector<std::uint32_t> allowed_;
  std::vector<int> fixed_;
  std::vector<TrailEntry> trail_;
  int freeCount_ = 0;
  std::vector<double> fixedUse_, fixedNpv_;
  // Per candidate for Propagate: the least use of its allowed alternatives
  // and the most any of them uses above that, per row, as of the mask
  // minUseMask_[k] (0: not yet made).
  std::vector<double> minUse_, spread_;
  std::vector<std::uint32_t> minUseMask_;
};

}  // namespace qor
