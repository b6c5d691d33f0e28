#include "optimise/exact_search_state.h"

#include <algorithm>
#include <cmath>

#include "optimise/rounding_allowance.h"

namespace qor {

// Builds the problem in double and sizes the search state; false when a
// figure or a slack is not a finite number.
bool ExactSearch::Prepare() {
  count_.assign(K_, 0);
  std::vector<double> largestNpv(K_, 0.0);
  std::vector<std::vector<double>> largestUse(mAll_, std::vector<double>(K_, 0.0));
  // Rows without a negative need: their partial sums only grow, so in a
  // selection that fits none exceeds the slack.
  std::vector<char> rising(mAll_, 1);
  // Per row: the most any selection can use, each candidate at its
  // heaviest alternative.
  std::vector<double> heaviest(mAll_, 0.0);
  constexpr int kNoBit = 100000;  // no figure but zero: every sum exact
  int lowest[kMaxBudgets + 1];
  std::fill(lowest, lowest + mAll_ + 1, kNoBit);
  for (int k = 0; k < K_; ++k) {
    count_[k] = std::clamp<int>(o_.candidateAlternatives(k + 1), 0, kAlt);
    std::vector<double> most(mAll_, -kInf);
    for (int a = 0; a < count_[k]; ++a) {
      const float* row = o_.candidateTable[k][a];
      for (int i = 0; i <= mAll_; ++i) {
        if (!std::isfinite(row[i])) return false;
        if (row[i] != 0.0f) lowest[i] = std::min(lowest[i], LowestBit(row[i]));
      }
      largestNpv[k] = std::max(largestNpv[k], std::fabs(static_cast<double>(row[0])));
      for (int i = 0; i < mAll_; ++i) {
        largestUse[i][k] = std::max(largestUse[i][k], std::fabs(static_cast<double>(row[i + 1])));
        most[i] = std::max(most[i], static_cast<double>(row[i + 1]));
        if (row[i + 1] < 0.0f) rising[i] = 0;
      }
    }
    for (int i = 0; i < mAll_ && count_[k] > 0; ++i) heaviest[i] += most[i];
  }
  // A row that no selection can exceed, even after binary32 rounding, is
  // left out of the bounds; the final test still sums every row.
  bool exact = true;
  std::vector<double> capAll(mAll_), safeAll(mAll_);
  rows_.clear();
  for (int i = 0; i < mAll_; ++i) {
    if (!std::isfinite(o_.slack(i + 1))) return false;
    const double ceiling = rising[i] ? std::fabs(static_cast<double>(o_.slack(i + 1))) : kInf;
    const double error = SumErrorBound(largestUse[i], lowest[i + 1], ceiling, &exact);
    capAll[i] = static_cast<double>(o_.slack(i + 1)) + error;
    safeAll[i] = static_cast<double>(o_.slack(i + 1)) - error;
    if (!(heaviest[i] <= safeAll[i])) rows_.push_back(i);
  }
  if (rows_.empty()) rows_.push_back(0);  // the bounds want one row
  m_ = static_cast<int>(rows_.size());
  cap_.assign(m_, 0.0);
  safe_.assign(m_, 0.0);
  for (int r = 0; r < m_; ++r) cap_[r] = capAll[rows_[r]], safe_[r] = safeAll[rows_[r]];
  p_.assign(static_cast<std::size_t>(K_) * kAlt, 0.0);
  w_.assign(static_cast<std::size_t>(K_) * kAlt * m_, 0.0);
  for (int k = 0; k < K_; ++k) {
    for (int a = 0; a < count_[k]; ++a) {
      const float* row = o_.candidateTable[k][a];
      p_[k * kAlt + a] = row[0];
      for (int r = 0; r < m_; ++r) W(k, a)[r] = row[rows_[r] + 1];
    }
  }
  nextSame_.assign(K_, -1);
  npvExact_ = true;
  errNpv_ = SumErrorBound(largestNpv, lowest[0], kInf, &npvExact_);
  exact = exact && npvExact_;
  npvStep_ = lowest[0] == kNoBit ? kInf : std::ldexp(1.0, lowest[0]);
  if (exact) LinkIdenticalCandidates();

  allowed_.assign(K_, 0);
  fixed_.assign(K_, -1);
  for (int k = 0; k < K_; ++k) allowed_[k] = (1u << count_[k]) - 1u;
  freeCount_ = K_;
  const std::size_t levels = static_cast<std::size_t>(K_) + 2;
  fixedUse_.assign(levels * m_, 0.0);
  fixedNpv_.assign(levels, 0.0);
  lambda_.assign(levels * m_, 0.0);
  nextSibling_.assign(levels, -kInf);
  nodeBound_.assign(levels, -kInf);
  errAt_.assign(levels, 0.0);
  rp_.assign(static_cast<std::size_t>(K_) * kAlt, 0.0);
  bestRp_.assign(K_, 0.0);
  npvLargest_.assign(K_, 0.0);
  npvLeast_.assign(K_, 0.0);
  argmax_.assign(K_, 0);
  minUse_.assign(static_cast<std::size_t>(K_) * m_, 0.0);
  spread_.assign(static_cast<std::size_t>(K_) * m_, 0.0);
  minUseMask_.assign(K_, 0);
  bestChoice_.assign(K_ + 1, 0);
  scratchChoice_.assign(K_ + 1, 0);
  lp_ = std::make_unique<MckpLp>(K_, m_, kAlt, count_.data(), p_.data(), w_.data(), cap_.data());
  basis_.resize(levels);
  snapAt_.assign(levels, nullptr);
  snapMark_.assign(levels, 0);
  seen_.assign(K_, 0);
  return true;
}

bool ExactSearch::TiesApart(double bound, const Incumbent& incumbent) const {
  switch (options_.ties) {
    case ExactOptions::Ties::kApart: return true;
    case ExactOptions::Ties::kAlongside: return false;
    default: break;
  }
  // Measured on road problems of whole figures: with a gap of two or three
  // units, two searches proved in a fifth of the time of one; with the
  // figures ten times as large, one search took half the time of two.
  constexpr double kCoarseStep = 0.1;
  return incumbent.have && npvStep_ >= kCoarseStep * (bound - incumbent.best);
}

void ExactSearch::LinkIdenticalCandidates() {
  std::vector<int> order(K_);
  for (int k = 0; k < K_; ++k) order[k] = k;
  const std::size_t row = static_cast<std::size_t>(mAll_ + 1);
  auto compare = [&](int x, int y) {  // -1, 0, 1 on the figures, then by index
    if (count_[x] != count_[y]) return count_[x] < count_[y] ? -1 : 1;
    for (int a = 0; a < count_[x]; ++a) {
      const float* fx = o_.candidateTable[x][a];
      const float* fy = o_.candidateTable[y][a];
      for (std::size_t i = 0; i < row; ++i)
        if (fx[i] != fy[i]) return fx[i] < fy[i] ? -1 : 1;
    }
    return 0;
  };
  std::sort(order.begin(), order.end(), [&](int x, int y) {
    const int c = compare(x, y);
    return c != 0 ? c < 0 : x < y;
  });
  for (int j = 0; j + 1 < K_; ++j)
    if (compare(order[j], order[j + 1]) == 0) nextSame_[order[j]] = order[j + 1];
}

void ExactSearch::Fix(int d, int k, int a) {
  trail_.push_back({k, allowed_[k], fixed_[k]});
  allowed_[k] = 1u << a;
  fixed_[k] = a;
  --freeCount_;
  double* use = &fixedUse_[static_cast<std::size_t>(d) * m_];
  const double* wa = W(k, a);
  for (int i = 0; i < m_; ++i) use[i] += wa[i];
  fixedNpv_[d] += P(k, a);
}

// Keeps only the alternatives of k in mask; false when none is left.
bool ExactSearch::Restrict(int d, int k, std::uint32_t mask, bool* changed) {
  if ((allowed_[k] & ~mask) == 0) return true;
  if ((allowed_[k] & mask) == 0) return false;
  trail_.push_back({k, allowed_[k], fixed_[k]});
  allowed_[k] &= mask;
  if ((allowed_[k] & (allowed_[k] - 1)) == 0) Fix(d, k, __builtin_ctz(allowed_[k]));
  *changed = true;
  return true;
}

void ExactSearch::Remove(int k, int a) {
  trail_.push_back({k, allowed_[k], fixed_[k]});
  allowed_[k] &= ~(1u << a);
}

// Sets the allowed alternatives, the fixed sums at depth 0 and the basis
// of depth 0 to a snapshot's (the root's when parent is null): the masks
// and keys of its chain of bases, oldest first.
void ExactSearch::Restore(const std::shared_ptr<const NodeSnapshot>& parent) {
  trail_.clear();
  base_ = parent;
  for (int k = 0; k < K_; ++k) allowed_[k] = (1u << count_[k]) - 1u, fixed_[k] = -1;
  baseKeys_.assign(K_, 0);
  std::vector<const NodeSnapshot*> chain;
  for (const NodeSnapshot* s = parent.get(); s != nullptr; s = s->base.get()) chain.push_back(s);
  for (auto s = chain.rbegin(); s != chain.rend(); ++s) {
    for (std::uint32_t v : (*s)->masks) {
      const int k = static_cast<int>((v & ~NodeSnapshot::kFixed) >> 17);
      allowed_[k] = v & NodeSnapshot::kMask;
      fixed_[k] = (v & NodeSnapshot::kFixed) != 0 ? __builtin_ctz(allowed_[k]) : -1;
    }
    for (std::uint32_t v : (*s)->keys) baseKeys_[v >> 8] = static_cast<int>(v & 0xFFu);
  }
  std::fill(fixedUse_.begin(), fixedUse_.begin() + m_, 0.0);
  fixedNpv_[0] = 0.0;
  freeCount_ = 0;
  for (int k = 0; k < K_; ++k) {
    const int a = fixed_[k];
    if (a < 0) {
      ++freeCount_;
      continue;
    }
    const double* wa = W(k, a);
    for (int i = 0; i < m_; ++i) fixedUse_[i] += wa[i];
    fixedNpv_[0] += P(k, a);
  }
  if (parent == nullptr) return;
  LpBasis& basis = basis_[0];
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
  const std::vector<int>& keysThen = from >= 0 ? basis_[from].key : baseKeys_;
  ++snapshots_;
  for (std::size_t t = mark; t < trail_.size(); ++t) {
    const int k = trail_[t].k;
    if (seen_[k] == snapshots_) continue;
    seen_[k] = snapshots_;
    s->masks.push_back(static_cast<std::uint32_t>(k) << 17 | allowed_[k] |
                       (fixed_[k] >= 0 ? NodeSnapshot::kFixed : 0u));
  }
  const LpBasis& basis = basis_[d];
  for (int k = 0; k < K_; ++k)
    if (basis.key[k] != keysThen[k]) s->keys.push_back(static_cast<std::uint32_t>(k) << 8 | basis.key[k]);
  s->masks.shrink_to_fit();
  s->keys.shrink_to_fit();
  s->slots.assign(basis.slot.begin(), basis.slot.end());
  s->Count(&control_->snapshotBytes);
  snapAt_[d] = s;
  snapMark_[d] = trail_.size();
  return s;
}

// The fixed sums live per depth, so undoing only restores the masks.
void ExactSearch::Undo(std::size_t mark) {
  while (trail_.size() > mark) {
    const TrailEntry& e = trail_.back();
    if (fixed_[e.k] >= 0 && e.fixed < 0) ++freeCount_;
    allowed_[e.k] = e.mask;
    fixed_[e.k] = e.fixed;
    trail_.pop_back();
  }
}

}  // namespace qor
