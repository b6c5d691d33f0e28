// The branching rule: which candidate a node splits on and the order its
// children are searched in. A different rule goes here, in Branch, with
// what it needs of the domain, the relaxation and the incumbent; the tree
// search only searches the children Branch returns in the order given.
#include <algorithm>
#include <cstddef>

#include "optimise/exact/exact_search.h"

namespace qor {

// Chooses the candidate *chosenK that depth d's node (of LP bound `bound`)
// branches on, and fills children with its allowed alternatives and their
// bounds in the order they are to be searched: by bound, highest first
// (*byBound), or in the enumeration's order. Returns the number of
// children.
int ExactSearch::Branch(int d, double bound, int* chosenK, Child* children, bool* byBound) {
  // Where only ties remain, branch where the incumbent's order is decided
  // (the first candidate whose highest allowed alternative is above the
  // incumbent's); else on the candidate the LP splits most evenly; else on
  // the most ambiguous one: whose second-best alternative is nearest the
  // best in reduced profit.
  int k = -1;
  const int depth = depthBase_ + d;
  if (NoBetter(bound, errAt_[d])) {
    int j = 0;
    while (j < K_ && 32 - __builtin_clz(domain_.allowed(j)) == primal_.choice()[j + 1]) ++j;
    if (j < K_ && domain_.fixed(j) < 0) k = j;
  }
  // Where the incumbent's order is decided and only ties remain, the
  // children go in the enumeration's order: a tie found in one rules out
  // every later sibling. Elsewhere the highest bound goes first.
  *byBound = !(k >= 0 && ties_ == TieRule::kOnly);
  if (k < 0) {
    k = relaxation_.MostFractional(d);
    if (k >= 0 && domain_.fixed(k) >= 0) k = -1;
  }
  const bool chosen = k >= 0;
  double nearest = kInf;
  for (int j = 0; j < K_ && !chosen; ++j) {
    if (domain_.fixed(j) >= 0) continue;
    double second = kInf;
    for (std::uint32_t bits = domain_.allowed(j); bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      if (a != relaxation_.argmax(j)) second = std::min(second, relaxation_.Loss(j, a));
    }
    if (second < nearest) nearest = second, k = j;
  }
  int n = 0;
  // Only the search for the best total branches strongly: among ties it
  // cost more than it saved.
  const int strongDepth =
      pass_ ? options_.tuning.passStrongBranchDepth : options_.tuning.strongBranchDepth;
  // Where a better total can be, a candidate the LP splits is split in
  // two (its largest share fixed, or every other alternative): a child per
  // alternative makes a node of each alternative whose reduced cost is
  // near zero, and the LP of the one child of the others bounds them all
  // together. Where only ties remain, a child per alternative, in the
  // enumeration's order.
  const bool better = ties_ != TieRule::kOnly && !NoBetter(bound, errAt_[d]);
  split_ = chosen && better && options_.tuning.splitInTwo;
  if (chosen && depth < strongDepth && better) {
    n = StrongBranch(d, bound, &k, children);
  } else if (split_) {
    n = SplitInTwo(d, bound, k, children);
  } else {
    for (std::uint32_t bits = domain_.allowed(k); bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      children[n++] = {bound - relaxation_.Loss(k, a), a, 1u << a};
    }
  }
  if (!*byBound) {
    std::sort(children, children + n, [](const Child& x, const Child& y) { return x.a > y.a; });
  } else {
    std::sort(children, children + n, [](const Child& x, const Child& y) {
      return x.bound != y.bound ? x.bound > y.bound : x.a > y.a;
    });
  }
  *chosenK = k;
  return n;
}

int ExactSearch::SplitInTwo(int d, double bound, int k, Child* children) {
  const int share = relaxation_.LargestShare(d, k);
  const std::uint32_t others = domain_.allowed(k) & ~(1u << share);
  int n = 0;
  children[n++] = {bound - relaxation_.Loss(k, share), share, 1u << share};
  if (others == 0) return n;
  double least = kInf;
  int arg = -1;
  for (std::uint32_t bits = others; bits != 0; bits &= bits - 1) {
    const int a = __builtin_ctz(bits);
    if (relaxation_.Loss(k, a) < least) least = relaxation_.Loss(k, a), arg = a;
  }
  children[n++] = {bound - least, arg, others};
  return n;
}

// The LP bound of the child of depth d's node that gives candidate k the
// child's alternatives (-inf when it holds no selection that can fit).
double ExactSearch::ChildBound(int d, int k, const Child& child) {
  domain_.Descend(d);
  relaxation_.Descend(d);
  const std::size_t mark = domain_.mark();
  Apply(d + 1, k, child.a, child.mask);
  bool changed = false;
  const double bound = domain_.Propagate(d + 1, &changed)
                           ? relaxation_.Bound(domain_, d + 1, options_.tuning.nodePivots)
                           : -kInf;
  domain_.Undo(mark);
  return bound;
}

// Near the root, where a poor choice costs most: of the free candidates
// that the LP splits (at most one per budget), branches on the one whose
// children's LP bounds, solved for each, leave the least room above the
// level that prunes; children get those bounds. Falls back to k when the
// LP splits none. Returns the number of children.
int ExactSearch::StrongBranch(int d, double bound, int* k, Child* children) {
  const double level =
      std::max(primal_.have() ? primal_.best() - errAt_[d] : -kInf, threshold_);
  int split[ExactProblem::kMaxRows];
  int n = 0;
  for (int j = 0; j < m_; ++j) {
    const int code = relaxation_.basis(d).slot[j];
    if (code < 0 || domain_.fixed(code / kAlt) >= 0) continue;
    if (std::find(split, split + n, code / kAlt) == split + n) split[n++] = code / kAlt;
  }
  // The children's solves overwrite the node's evaluation: its estimates
  // are taken first, and the evaluation is made again at the end.
  Child candidateChildren[ExactProblem::kMaxRows][kAlt];
  int childCount[ExactProblem::kMaxRows];
  for (int s = 0; s < n; ++s) {
    const int c = split[s];
    childCount[s] = 0;
    if (split_) {
      childCount[s] = SplitInTwo(d, bound, c, candidateChildren[s]);
      continue;
    }
    for (std::uint32_t bits = domain_.allowed(c); bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      candidateChildren[s][childCount[s]++] = {bound - relaxation_.Loss(c, a), a, 1u << a};
    }
  }
  double bestRoom = kInf;
  int chosen = -1;
  for (int s = 0; s < n; ++s) {
    // A stop ends the search at the next node: the bounds solved so far
    // serve.
    if (s > 0 && StopRequested()) break;
    double room = 0.0;
    for (int j = 0; j < childCount[s]; ++j) {
      Child& child = candidateChildren[s][j];
      if (child.bound >= level)
        child.bound = std::min(child.bound, ChildBound(d, split[s], child));
      if (child.bound >= level) room += child.bound - level + 1e-3;
    }
    if (room < bestRoom) bestRoom = room, chosen = s;
  }
  relaxation_.Evaluate(domain_, d, relaxation_.lambda(d));
  if (chosen < 0) {
    if (split_) return SplitInTwo(d, bound, *k, children);
    int count = 0;
    for (std::uint32_t bits = domain_.allowed(*k); bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      children[count++] = {bound - relaxation_.Loss(*k, a), a, 1u << a};
    }
    return count;
  }
  *k = split[chosen];
  std::copy(candidateChildren[chosen], candidateChildren[chosen] + childCount[chosen], children);
  return childCount[chosen];
}

}  // namespace qor
