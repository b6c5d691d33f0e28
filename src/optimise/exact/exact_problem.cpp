/*
 * Converts the binary32 candidate tables into the double arrays that the bounds work on. Build
 * scans the figures for their size and lowest bit, derives from these how far a sum can be
 * rounded, and sets each budget's limits by it, keeping the rows that can bind. AddRows and
 * KeepCutRows later change the set of cut rows behind the budget rows, and both lay out the uses
 * anew because the number of rows is the array's stride.
 */
#include "optimise/exact/exact_problem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "optimise/exact/separator.h"
#include "optimise/rounding_allowance.h"

namespace qor {

bool ExactProblem::Build(const OptimiserState& o, int budgets) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Only the pointer is kept, and state() hands it out later, so the optimiser state must outlive
  // this object.
  o_ = &o;
  K_ = o.candidateCount;
  mAll_ = budgets;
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
    count_[k] = std::clamp<int>(o.candidateAlternatives(k + 1), 0, kAlt);
    // Starts at minus infinity, not zero, so that a candidate whose uses are all negative counts
    // with its true, negative maximum.
    std::vector<double> most(mAll_, -kInf);
    for (int a = 0; a < count_[k]; ++a) {
      // Column 0 is the NPV and column i + 1 the use of budget i, which is why lowest has one
      // entry more than there are budgets.
      const float* row = o.candidateTable[k][a];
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
    // A candidate without alternatives is skipped: its minus infinity would make every row look
    // impossible to exceed.
    for (int i = 0; i < mAll_ && count_[k] > 0; ++i) heaviest[i] += most[i];
  }
  // A row that no selection can exceed, even after binary32 rounding, is
  // left out of the bounds; the final test still sums every row.
  bool exact = true;
  std::vector<double> capAll(mAll_), safeAll(mAll_);
  rows_.clear();
  for (int i = 0; i < mAll_; ++i) {
    if (!std::isfinite(o.slack(i + 1))) return false;
    const double ceiling = rising[i] ? std::fabs(static_cast<double>(o.slack(i + 1))) : kInf;
    const double error = SumErrorBound(largestUse[i], lowest[i + 1], ceiling, &exact);
    capAll[i] = static_cast<double>(o.slack(i + 1)) + error;
    safeAll[i] = static_cast<double>(o.slack(i + 1)) - error;
    // With a slack of 100 and an error of 0.01, a row is left out only if its heaviest selection
    // uses at most 99.99.
    if (!(heaviest[i] <= safeAll[i])) rows_.push_back(i);
  }
  if (rows_.empty()) rows_.push_back(0);  // the bounds want one row
  m_ = static_cast<int>(rows_.size());
  cap_.assign(m_, 0.0);
  safe_.assign(m_, 0.0);
  for (int r = 0; r < m_; ++r) cap_[r] = capAll[rows_[r]], safe_[r] = safeAll[rows_[r]];
  p_.assign(static_cast<std::size_t>(K_) * kAlt, 0.0);
  w_.assign(static_cast<std::size_t>(K_) * kAlt * m_, 0.0);
  whole_.assign(m_, 1);
  for (int k = 0; k < K_; ++k) {
    for (int a = 0; a < count_[k]; ++a) {
      const float* row = o.candidateTable[k][a];
      p_[k * kAlt + a] = row[0];
      // The uses of one alternative lie side by side, one per row: with 3 rows, alternative 2 of
      // candidate 0 starts at index 6.
      double* use = &w_[(static_cast<std::size_t>(k) * kAlt + a) * m_];
      for (int r = 0; r < m_; ++r) {
        use[r] = row[rows_[r] + 1];
        if (use[r] != std::floor(use[r])) whole_[r] = 0;
      }
    }
  }
  // Whole uses add up to whole numbers, exactly in double (every binary32
  // figure is below 2^128 but a whole one of this size sums exactly only
  // below 2^53): the exact use of a selection that fits is then at most
  // the widened limit rounded down.
  for (int r = 0; r < m_; ++r) {
    const std::vector<double>& largest = largestUse[rows_[r]];
    const double most = largest.empty() ? 0.0 : *std::max_element(largest.begin(), largest.end());
    // most * K_ bounds the size of any sum of uses, so below 2^52 each sum is exact. A slack of
    // 100.5 with error 0.01 gives a cap of 100.51, rounded down to 100, and safe drops from 100.49
    // to 100 so that it does not exceed cap.
    if (whole_[r] && std::fabs(cap_[r]) < 0x1p52 && most * K_ < 0x1p52) {
      cap_[r] = std::floor(cap_[r]);
      safe_[r] = std::min(safe_[r], cap_[r]);
    } else {
      whole_[r] = 0;
    }
  }
  rootAllowed_.assign(K_, 0);
  // One bit per alternative: a count of 3 gives 111 in binary, a count of 0 an empty mask.
  for (int k = 0; k < K_; ++k) rootAllowed_[k] = (1u << count_[k]) - 1u;
  nextSame_.assign(K_, -1);
  npvExact_ = true;
  errNpv_ = SumErrorBound(largestNpv, lowest[0], kInf, &npvExact_);
  // Identical candidates are linked only if both the budget sums and the NPV sums are free of
  // rounding; otherwise trading their alternatives could change a total.
  exact = exact && npvExact_;
  // The lowest bit over all NPV figures sets the step: with 1.5 and 2.25 it is 2^-2, or 0.25.
  npvStep_ = lowest[0] == kNoBit ? kInf : std::ldexp(1.0, lowest[0]);
  if (exact) LinkIdenticalCandidates();
  return true;
}

bool ExactProblem::AddRows(const std::vector<Cut>& cuts) {
  if (cuts.empty()) return true;
  const int added = static_cast<int>(cuts.size());
  // Tested before anything is changed, so a refusal leaves the problem as it was.
  if (m_ + added > kMaxRows) return false;
  const int m = m_ + added;
  // Starts at zero, so an alternative that a cut does not name uses nothing of its row.
  std::vector<double> w(static_cast<std::size_t>(K_) * kAlt * m, 0.0);
  for (std::size_t v = 0; v < static_cast<std::size_t>(K_) * kAlt; ++v)
    std::copy(&w_[v * m_], &w_[v * m_] + m_, &w[v * m]);
  for (int c = 0; c < added; ++c) {
    for (const Cut::Term& t : cuts[c].terms)
      w[(static_cast<std::size_t>(t.k) * kAlt + t.a) * m + m_ + c] = t.coefficient;
    cap_.push_back(cuts[c].rhs);
    // A cut's right-hand side serves as both limits, without a rounding margin.
    safe_.push_back(cuts[c].rhs);
    whole_.push_back(0);
  }
  // The array and m_ must change together, since W multiplies by m_. Pointers that W returned
  // earlier are invalid from here on, and a Domain built earlier still has the old number of rows.
  w_ = std::move(w);
  m_ = m;
  return true;
}

void ExactProblem::DropCutRows() {
  KeepCutRows(std::vector<char>(static_cast<std::size_t>(m_ - budgetRows()), 0));
}

// A cut beyond the end of keep is dropped. With 2 budget rows, 3 cuts and keep = 1, 0, 1, rows 0,
// 1, 2 and 4 remain and close up in that order.
void ExactProblem::KeepCutRows(const std::vector<char>& keep) {
  std::vector<int> rows;
  for (int r = 0; r < m_; ++r)
    if (r < budgetRows() || (static_cast<std::size_t>(r - budgetRows()) < keep.size() &&
                             keep[r - budgetRows()]))
      rows.push_back(r);
  const int m = static_cast<int>(rows.size());
  if (m == m_) return;
  std::vector<double> w(static_cast<std::size_t>(K_) * kAlt * m, 0.0);
  std::vector<double> cap(m), safe(m);
  std::vector<char> whole(m);
  for (std::size_t v = 0; v < static_cast<std::size_t>(K_) * kAlt; ++v)
    for (int j = 0; j < m; ++j) w[v * m + j] = w_[v * m_ + rows[j]];
  for (int j = 0; j < m; ++j) cap[j] = cap_[rows[j]], safe[j] = safe_[rows[j]], whole[j] = whole_[rows[j]];
  w_ = std::move(w);
  cap_ = std::move(cap);
  safe_ = std::move(safe);
  whole_ = std::move(whole);
  m_ = m;
}

void ExactProblem::LinkIdenticalCandidates() {
  std::vector<int> order(K_);
  for (int k = 0; k < K_; ++k) order[k] = k;
  const std::size_t row = static_cast<std::size_t>(mAll_ + 1);
  auto compare = [&](int x, int y) {  // -1, 0, 1 on the figures, then by index
    if (count_[x] != count_[y]) return count_[x] < count_[y] ? -1 : 1;
    for (int a = 0; a < count_[x]; ++a) {
      const float* fx = o_->candidateTable[x][a];
      const float* fy = o_->candidateTable[y][a];
      // Every budget is compared, including those left out of the bounds, because the final test
      // sums them all. Build has already refused NaN, which would break the ordering that the sort
      // relies on.
      for (std::size_t i = 0; i < row; ++i)
        if (fx[i] != fy[i]) return fx[i] < fy[i] ? -1 : 1;
    }
    return 0;
  };
  // Puts identical candidates next to each other by rising index, so linking neighbours is enough:
  // if 1, 4 and 6 are identical, 1 points to 4, 4 to 6, and 6 keeps -1.
  std::sort(order.begin(), order.end(), [&](int x, int y) {
    const int c = compare(x, y);
    return c != 0 ? c < 0 : x < y;
  });
  for (int j = 0; j + 1 < K_; ++j)
    if (compare(order[j], order[j + 1]) == 0) nextSame_[order[j]] = order[j + 1];
}

// Counts reserved capacity, not size, and leaves out the candidate tables, which belong to the
// optimiser state.
std::size_t ExactProblem::Bytes() const {
  return sizeof(*this) +
         (rows_.capacity() + count_.capacity() + nextSame_.capacity() + rootAllowed_.capacity()) *
             sizeof(int) +
         (p_.capacity() + w_.capacity() + cap_.capacity() + safe_.capacity()) * sizeof(double) +
         whole_.capacity();
}

}  // namespace qor
