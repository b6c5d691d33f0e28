/*
 * Keeps the alternatives that each candidate may still take and narrows them to those that can fit
 * the rows. Restore sets up depth 0; below it a node calls Descend for its own copy of the sums,
 * changes masks, and runs Propagate until nothing more goes. Fix, Restrict and Remove push the old
 * state on one shared trail, which Undo pops back to a mark.
 */
#include "optimise/exact/domain.h"

#include <algorithm>
#include <limits>

#include "optimise/exact/open_nodes.h"

namespace qor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

Domain::Domain(const ExactProblem& problem)
    : problem_(problem), K_(problem.K()), m_(problem.m()) {
  const std::size_t levels = static_cast<std::size_t>(K_) + 2;
  allowed_.assign(K_, 0);
  fixed_.assign(K_, -1);
  for (int k = 0; k < K_; ++k) allowed_[k] = problem.rootAllowed(k);
  freeCount_ = K_;
  fixedUse_.assign(levels * m_, 0.0);
  fixedNpv_.assign(levels, 0.0);
  minUse_.assign(static_cast<std::size_t>(K_) * m_, 0.0);
  spread_.assign(static_cast<std::size_t>(K_) * m_, 0.0);
  minUseMask_.assign(K_, 0);
}

void Domain::Restore(const NodeSnapshot* parent) {
  trail_.clear();
  for (int k = 0; k < K_; ++k) allowed_[k] = problem_.rootAllowed(k), fixed_[k] = -1;
  std::vector<const NodeSnapshot*> chain;
  for (const NodeSnapshot* s = parent; s != nullptr; s = s->base.get()) chain.push_back(s);
  // The chain was collected from the newest snapshot back, so it is replayed in reverse: a newer
  // mask must overwrite an older one of the same candidate.
  for (auto s = chain.rbegin(); s != chain.rend(); ++s) {
    for (std::uint32_t v : (*s)->masks) {
      // The candidate's index sits from bit 17 up, with its mask below; the fixed flag is cleared
      // first, or it would end up in the index.
      const int k = static_cast<int>((v & ~NodeSnapshot::kFixed) >> 17);
      allowed_[k] = v & NodeSnapshot::kMask;
      fixed_[k] = (v & NodeSnapshot::kFixed) != 0 ? __builtin_ctz(allowed_[k]) : -1;
    }
  }
  // A candidate left with one alternative is fixed to it.
  for (int k = 0; k < K_; ++k)
    if (fixed_[k] < 0 && (allowed_[k] & (allowed_[k] - 1)) == 0 && allowed_[k] != 0)
      fixed_[k] = __builtin_ctz(allowed_[k]);
  std::fill(fixedUse_.begin(), fixedUse_.begin() + m_, 0.0);
  fixedNpv_[0] = 0.0;
  freeCount_ = 0;
  for (int k = 0; k < K_; ++k) {
    const int a = fixed_[k];
    if (a < 0) {
      ++freeCount_;
      continue;
    }
    const double* wa = problem_.W(k, a);
    for (int i = 0; i < m_; ++i) fixedUse_[i] += wa[i];
    fixedNpv_[0] += problem_.P(k, a);
  }
}

void Domain::Descend(int d) {
  const std::size_t here = static_cast<std::size_t>(d) * m_;
  std::copy(&fixedUse_[here], &fixedUse_[here] + m_, &fixedUse_[here + m_]);
  fixedNpv_[d + 1] = fixedNpv_[d];
}

// k must still be free: fixing it twice would add its use and NPV twice and lower freeCount_
// twice.
void Domain::Fix(int d, int k, int a) {
  trail_.push_back({k, allowed_[k], fixed_[k]});
  allowed_[k] = 1u << a;
  fixed_[k] = a;
  --freeCount_;
  double* use = &fixedUse_[static_cast<std::size_t>(d) * m_];
  const double* wa = problem_.W(k, a);
  for (int i = 0; i < m_; ++i) use[i] += wa[i];
  fixedNpv_[d] += problem_.P(k, a);
}

bool Domain::Restrict(int d, int k, std::uint32_t mask, bool* changed) {
  // A fixed candidate has one bit left, so it leaves by one of these two returns and never reaches
  // Fix again.
  if ((allowed_[k] & ~mask) == 0) return true;
  if ((allowed_[k] & mask) == 0) return false;
  trail_.push_back({k, allowed_[k], fixed_[k]});
  allowed_[k] &= mask;
  // Clearing the lowest set bit leaves zero when a single alternative remains: 0100 & 0011 is 0,
  // but 0110 & 0101 is 0100. Fix then adds a second trail entry, and Undo takes both back, newest
  // first.
  if ((allowed_[k] & (allowed_[k] - 1)) == 0) Fix(d, k, __builtin_ctz(allowed_[k]));
  *changed = true;
  return true;
}

void Domain::Remove(int k, int a) {
  trail_.push_back({k, allowed_[k], fixed_[k]});
  allowed_[k] &= ~(1u << a);
}

void Domain::Undo(std::size_t mark) {
  while (trail_.size() > mark) {
    const TrailEntry& e = trail_.back();
    // Only the entry that turned a free candidate into a fixed one raises the count again. The
    // sums are left as they are, since the next Descend into that depth overwrites them.
    if (fixed_[e.k] >= 0 && e.fixed < 0) ++freeCount_;
    allowed_[e.k] = e.mask;
    fixed_[e.k] = e.fixed;
    trail_.pop_back();
  }
}

// Each round that does not end the loop removes or fixes something, so the loop ends. On false the
// changes made so far stay on the trail, for the caller to undo. No mask may be empty on entry, as
// the bit builtins are undefined for zero.
bool Domain::Propagate(int d, bool* changed) {
  double* use = &fixedUse_[static_cast<std::size_t>(d) * m_];
  for (;;) {
    for (int k = 0; k < K_; ++k) {
      const int next = problem_.nextSame()[k];
      if (next < 0) continue;
      // allowed(next) <= highest of k, allowed(k) >= lowest of next.
      const std::uint32_t upTo = ~0u >> __builtin_clz(allowed_[k]);
      // If k's highest alternative is 2, next keeps 0 to 2; if next's lowest is 1, k keeps 1 and
      // up. Narrowing next afterwards takes only high bits, so the lowest one read here still
      // holds.
      const std::uint32_t from = ~((1u << __builtin_ctz(allowed_[next])) - 1u);
      if (!Restrict(d, next, upTo, changed) || !Restrict(d, k, from, changed)) return false;
    }
    double residual[ExactProblem::kMaxRows];
    for (int i = 0; i < m_; ++i) residual[i] = problem_.cap()[i] - use[i];
    for (int k = 0; k < K_; ++k) {
      if (fixed_[k] >= 0) continue;
      double* mn = &minUse_[static_cast<std::size_t>(k) * m_];
      if (minUseMask_[k] != allowed_[k]) {
        // The least use and the widest spread above it depend only on the
        // allowed alternatives: kept until those change.
        double* spread = &spread_[static_cast<std::size_t>(k) * m_];
        for (int i = 0; i < m_; ++i) mn[i] = kInf, spread[i] = -kInf;
        for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
          const double* wa = problem_.W(k, __builtin_ctz(bits));
          for (int i = 0; i < m_; ++i) mn[i] = std::min(mn[i], wa[i]);
        }
        // A second pass, because the spread is measured from the finished least uses.
        for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
          const double* wa = problem_.W(k, __builtin_ctz(bits));
          for (int i = 0; i < m_; ++i) spread[i] = std::max(spread[i], wa[i] - mn[i]);
        }
        minUseMask_[k] = allowed_[k];
      }
      for (int i = 0; i < m_; ++i) residual[i] -= mn[i];
    }
    // What is left once each free candidate takes its least use; below zero, not even the lightest
    // selection fits.
    for (int i = 0; i < m_; ++i)
      if (residual[i] < 0.0) return false;
    bool again = false;
    for (int k = 0; k < K_; ++k) {
      if (fixed_[k] >= 0) continue;
      const double* mn = &minUse_[static_cast<std::size_t>(k) * m_];
      const double* spread = &spread_[static_cast<std::size_t>(k) * m_];
      bool room = true;
      for (int i = 0; i < m_ && room; ++i) room = !(spread[i] > residual[i]);
      // With room for the widest, every alternative fits.
      for (std::uint32_t bits = room ? 0u : allowed_[k]; bits != 0; bits &= bits - 1) {
        const int a = __builtin_ctz(bits);
        const double* wa = problem_.W(k, a);
        for (int i = 0; i < m_; ++i) {
          // With 3 left in a row and a least use of 1, an alternative using 5 needs 4 more and
          // goes, while one using 4 needs 3 and stays. The least uses are not renewed within the
          // round, which only makes the test milder; the next round uses the new ones.
          if (wa[i] - mn[i] > residual[i]) {
            Remove(k, a);
            again = true;
            break;
          }
        }
      }
      if (allowed_[k] == 0) return false;
      if ((allowed_[k] & (allowed_[k] - 1)) == 0) {
        Fix(d, k, __builtin_ctz(allowed_[k]));
        again = true;
      }
    }
    if (!again) return true;
    *changed = true;
  }
}

}  // namespace qor
