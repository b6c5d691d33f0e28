#include "optimise/exact/exact_search.h"

#include <algorithm>
#include <cmath>

namespace qor {

// Sizes the worker's search state for the problem.
void ExactSearch::Prepare() {
  const std::size_t levels = static_cast<std::size_t>(K_) + 2;
  nextSibling_.assign(levels, -kInf);
  nodeBound_.assign(levels, -kInf);
  errAt_.assign(levels, 0.0);
  scratchChoice_.assign(K_ + 1, 0);
  snapAt_.assign(levels, nullptr);
  snapMark_.assign(levels, 0);
  seen_.assign(K_, 0);
}

bool ExactSearch::TiesApart(double bound, const Incumbent& incumbent) const {
  switch (options_.ties) {
    case ExactOptions::Ties::kApart: return true;
    case ExactOptions::Ties::kAlongside: return false;
    default: break;
  }
  return incumbent.have &&
         problem_.npvStep() >= options_.tuning.coarseStep * (bound - incumbent.best);
}

// Sets the allowed alternatives, the fixed sums at depth 0 and the basis
// of depth 0 to a snapshot's (the root's when parent is null): the masks
// and keys of its chain of bases, oldest first.
void ExactSearch::Restore(const std::shared_ptr<const NodeSnapshot>& parent) {
  domain_.Restore(parent.get());
  base_ = parent;
  baseKeys_.assign(K_, 0);
  std::vector<const NodeSnapshot*> chain;
  for (const NodeSnapshot* s = parent.get(); s != nullptr; s = s->base.get()) chain.push_back(s);
  for (auto s = chain.rbegin(); s != chain.rend(); ++s)
    for (std::uint32_t v : (*s)->keys) baseKeys_[v >> 8] = static_cast<int>(v & 0xFFu);
  if (parent == nullptr) return;
  LpBasis& basis = relaxation_.basis(0);
  basis.key = baseKeys_;
  basis.slot.assign(parent->slots.begin(), parent->slots.end());
  basis.rhs.clear();  // the solve computes it from the keys
}

// The snapshot of depth d's node: what changed since the nearest snapshot
// on the path to it, or since the task's own base.
std::shared_ptr<const NodeSnapshot> ExactSearch::Snapshot(int d) {
  auto s = std::make_shared<NodeSnapshot>();
  s->depth = depthBase_ + d;
  s->err = errAt_[d];
  int from = d - 1;
  while (from >= 0 && snapAt_[from] == nullptr) --from;
  s->base = from >= 0 ? snapAt_[from] : base_;
  const std::size_t mark = from >= 0 ? snapMark_[from] : 0;
  const std::vector<int>& keysThen = from >= 0 ? relaxation_.basis(from).key : baseKeys_;
  ++snapshots_;
  for (std::size_t t = mark; t < domain_.mark(); ++t) {
    const int k = domain_.changedAt(t);
    if (seen_[k] == snapshots_) continue;
    seen_[k] = snapshots_;
    s->masks.push_back(static_cast<std::uint32_t>(k) << 17 | domain_.allowed(k) |
                       (domain_.fixed(k) >= 0 ? NodeSnapshot::kFixed : 0u));
  }
  const LpBasis& basis = relaxation_.basis(d);
  for (int k = 0; k < K_; ++k)
    if (basis.key[k] != keysThen[k])
      s->keys.push_back(static_cast<std::uint32_t>(k) << 8 | basis.key[k]);
  s->masks.shrink_to_fit();
  s->keys.shrink_to_fit();
  s->slots.assign(basis.slot.begin(), basis.slot.end());
  s->Count(&control_->snapshotBytes);
  snapAt_[d] = s;
  snapMark_[d] = domain_.mark();
  return s;
}

}  // namespace qor
