// The exact search's problem, built once from the candidate tables and
// read by every worker through a const reference: the figures in double,
// the budget rows the bounds work on with their capacities widened for
// binary32 rounding, the grid every total lies on, and the links between
// identical candidates. Nothing in it changes once Build has returned.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "optimise/optimiser_state.h"

namespace qor {

struct Cut;

class ExactProblem {
 public:
  static constexpr int kAlt = kMaxAlternatives;
  // The most rows the relaxation's LP takes: the budget rows, then cuts.
  static constexpr int kMaxRows = 64;

  // Builds the problem from the first `budgets` budgets; false when a
  // figure or a slack is not a finite number (the rest is then
  // meaningless). REQUIRES: 1 <= budgets <= kMaxBudgets.
  bool Build(const OptimiserState& o, int budgets);

  const OptimiserState& state() const { return *o_; }
  int K() const { return K_; }  // candidates
  int mAll() const { return mAll_; }  // every budget
  int m() const { return m_; }  // the rows the bounds work on
  // Of those, the budget rows come first; cut rows (AddRows) follow.
  int budgetRows() const { return static_cast<int>(rows_.size()); }
  // Row r's use and limit are whole numbers, so its slack in any selection
  // is one too (the limit is cap()[r], rounded down to a whole number).
  bool wholeRow(int r) const { return whole_[r] != 0; }

  // The alternatives of candidate k that a node may take at all (bit a):
  // every one, less those that no selection totalling at least an
  // incumbent's total can take (RemoveAtRoot).
  std::uint32_t rootAllowed(int k) const { return rootAllowed_[k]; }
  // Takes the alternatives outside mask out of every node. REQUIRES: no
  // selection that takes one of them totals as much as the incumbent the
  // search starts from, and mask keeps one alternative at least.
  void RemoveAtRoot(int k, std::uint32_t mask) { rootAllowed_[k] &= mask; }

  // Appends each cut as a row after the rows there are (its coefficients
  // as uses, its right-hand side as the limit); false, adding none, when
  // they would pass kMaxRows. REQUIRES: every cut holds for every
  // selection that fits the budgets in binary32.
  bool AddRows(const std::vector<Cut>& cuts);
  // Takes the cut rows out again: only the budget rows are left; or only
  // the cut rows j (0-based among them) with keep[j].
  void DropCutRows();
  void KeepCutRows(const std::vector<char>& keep);

  // Budget of row r (0-based), a budget some selection can exceed; the
  // bounds leave out the others (the final test still sums every budget).
  const std::vector<int>& rows() const { return rows_; }
  const std::vector<int>& count() const { return count_; }  // alternatives per candidate
  // NPV of alternative a of candidate k, and its use of row r at W(k, a)[r].
  double P(int k, int a) const { return p_[static_cast<std::size_t>(k) * kAlt + a]; }
  const double* W(int k, int a) const {
    return &w_[(static_cast<std::size_t>(k) * kAlt + a) * m_];
  }
  const std::vector<double>& p() const { return p_; }
  const std::vector<double>& w() const { return w_; }
  // Per row: the slack widened by the largest rounding of a use sum, and
  // narrowed by it (a selection within safe surely fits in binary32, so
  // the primal heuristics aim at it).
  const std::vector<double>& cap() const { return cap_; }
  const std::vector<double>& safe() const { return safe_; }
  // How far a binary32 total of any selection can lie above the exact one.
  double errNpv() const { return errNpv_; }
  // No binary32 total rounds (whole numbers, say): errNpv is then only
  // the margin for the bounds' own double arithmetic, and serves every
  // node.
  bool npvExact() const { return npvExact_; }
  // Every NPV figure is a multiple of this power of two, and so is every
  // binary32 total: a sum of multiples either is exact or rounds to a
  // float whose spacing is a larger power of two. With whole numbers it
  // is 1, and a node can beat an incumbent only by a whole unit.
  // Infinity when every figure is zero.
  double npvStep() const { return npvStep_; }
  // The least total above `total` that a selection can have.
  double NextTotalAbove(float total) const {
    const float up = std::nextafter(total, std::numeric_limits<float>::infinity());
    return std::max(static_cast<double>(up), static_cast<double>(total) + npvStep_);
  }
  // When every binary32 sum is exact, candidates with identical figures
  // can trade their alternatives without changing any total, and the
  // enumeration's first optimum gives the earlier of them alternatives at
  // least as high: nextSame()[k] is the next candidate identical to k, or
  // -1.
  const std::vector<int>& nextSame() const { return nextSame_; }

  // The memory the problem holds, in bytes.
  std::size_t Bytes() const;

 private:
  void LinkIdenticalCandidates();

  const OptimiserState* o_ = nullptr;
  int K_ = 0, mAll_ = 0, m_ = 0;
  std::vector<int> rows_, count_;
  std::vector<double> p_, w_, cap_, safe_;
  std::vector<char> whole_;
  std::vector<std::uint32_t> rootAllowed_;
  double errNpv_ = 0.0;
  bool npvExact_ = false;
  double npvStep_ = 0.0;
  std::vector<int> nextSame_;
};

}  // namespace qor
