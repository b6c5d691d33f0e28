// The primal side of the exact search: the selections it tries as the
// incumbent, from the heuristic, from the relaxation and by single switches.
// Only TrySelection changes the incumbent, and only after the binary32 test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "optimise/exact_search_state.h"
#include "optimise/heuristic.h"

namespace qor {
namespace {

// The binary32 test of the enumeration: sums in candidate order, the
// complete sums against the slack. choice[k] is 1-based for k = 1..K.
bool FitsExactly(const OptimiserState& o, int K, int m, const std::int32_t* choice,
                 float* total) {
  float npv = 0.0f;
  float use[kMaxBudgets] = {};
  for (int k = 0; k < K; ++k) {
    const float* row = o.candidateTable[k][choice[k + 1] - 1];
    npv = npv + row[0];
    for (int i = 0; i < m; ++i) use[i] = use[i] + row[i + 1];
  }
  for (int i = 0; i < m; ++i)
    if (use[i] > o.slack(i + 1)) return false;
  *total = npv;
  return true;
}

// The enumeration visits the lexicographically greatest of equal totals
// first.
bool LexGreater(const std::int32_t* a, const std::int32_t* b, int K) {
  for (int k = 1; k <= K; ++k)
    if (a[k] != b[k]) return a[k] > b[k];
  return false;
}

}  // namespace

bool Incumbent::Take(float total, const std::int32_t* c, int K) {
  if (have && !(total > best || (total == best && LexGreater(c, choice.data(), K)))) return false;
  have = true;
  best = total;
  choice.assign(c, c + K + 1);
  return true;
}

Incumbent ExactSearch::incumbent() const {
  Incumbent i;
  i.have = haveBest_;
  i.best = best_;
  i.choice = bestChoice_;
  return i;
}

void ExactSearch::SetIncumbent(const Incumbent& i) {
  haveBest_ = i.have;
  best_ = i.best;
  bestNextUp_ = NextTotalAbove(i.best);
  if (i.have) std::copy(i.choice.begin(), i.choice.end(), bestChoice_.begin());
}

// First incumbent: the heuristic's selection, improved by single switches.
void ExactSearch::SeedIncumbent() {
  std::vector<std::int32_t> greedy;
  if (SelectByHeuristic(o_, mAll_, &greedy) && static_cast<int>(greedy.size()) == K_) {
    scratchChoice_[0] = 0;
    bool valid = true;
    for (int k = 0; k < K_; ++k) {
      scratchChoice_[k + 1] = greedy[k];
      valid = valid && greedy[k] >= 1 && greedy[k] <= problem_.count()[k];
    }
    if (valid) TrySelection(scratchChoice_.data());
    ImproveBySwitches();
  }
}

// Takes choice as the incumbent when it fits in binary32 and totals more,
// or as much and the enumeration visits it first.
void ExactSearch::TrySelection(const std::int32_t* choice) {
  float total;
  if (!FitsExactly(o_, K_, mAll_, choice, &total)) return;
  if (haveBest_ &&
      !(total > best_ || (total == best_ && LexGreater(choice, bestChoice_.data(), K_))))
    return;
  haveBest_ = true;
  best_ = total;
  bestNextUp_ = NextTotalAbove(total);
  std::copy(choice, choice + K_ + 1, bestChoice_.begin());
}

// The relaxation's own selection at the last evaluated multipliers.
void ExactSearch::TryLagrangianSelection() {
  scratchChoice_[0] = 0;
  double total = 0.0;
  for (int k = 0; k < K_; ++k) {
    const int a = domain_.fixed(k) >= 0 ? domain_.fixed(k) : relaxation_.argmax(k);
    scratchChoice_[k + 1] = a + 1;
    total += P(k, a);
  }
  // Only a selection that could beat the incumbent needs the binary32 test.
  if (haveBest_ && total + problem_.errNpv() < best_) return;
  const float before = best_;
  const bool had = haveBest_;
  TrySelection(scratchChoice_.data());
  if (haveBest_ && (!had || best_ != before)) ImproveBySwitches();
}

// The relaxation's selection at the root multipliers usually exceeds a few
// budgets a little: step single candidates to the alternative that frees
// most of the excess per NPV given up, until everything fits, then improve.
void ExactSearch::RepairLagrangianSelection() {
  std::vector<std::int32_t> choice(K_ + 1, 0);
  for (int k = 0; k < K_; ++k) choice[k + 1] = (domain_.fixed(k) >= 0 ? domain_.fixed(k) : relaxation_.argmax(k)) + 1;
  double use[kMaxBudgets] = {};
  for (int k = 0; k < K_; ++k) {
    const double* wa = W(k, choice[k + 1] - 1);
    for (int i = 0; i < m_; ++i) use[i] += wa[i];
  }
  double scale[kMaxBudgets];
  for (int i = 0; i < m_; ++i) scale[i] = 1.0 / std::max(std::fabs(problem_.safe()[i]), 1e-9);
  auto excess = [&](const double* u) {
    double e = 0.0;
    for (int i = 0; i < m_; ++i) e += std::max(0.0, u[i] - problem_.safe()[i]) * scale[i];
    return e;
  };
  int breakouts = 0;
  for (int step = 0; step < 8 * K_ + 8; ++step) {
    const double now = excess(use);
    if (now == 0.0) break;
    double bestScore = 0.0;
    int bestK = -1, bestA = -1;
    for (int k = 0; k < K_; ++k) {
      const int cur = choice[k + 1] - 1;
      const double* wc = W(k, cur);
      for (std::uint32_t bits = domain_.allowed(k) & ~(1u << cur); bits != 0; bits &= bits - 1) {
        const int a = __builtin_ctz(bits);
        const double* wa = W(k, a);
        double after[kMaxBudgets];
        for (int i = 0; i < m_; ++i) after[i] = use[i] - wc[i] + wa[i];
        const double freed = now - excess(after);
        if (freed <= 0.0) continue;
        const double loss = std::max(P(k, cur) - P(k, a), 0.0);
        const double score = freed / (loss + 1e-9 * (std::fabs(P(k, cur)) + 1.0));
        if (score > bestScore) bestScore = score, bestK = k, bestA = a;
      }
    }
    if (bestK < 0) {
      // Stuck where every single switch adds as much excess elsewhere:
      // weigh the budgets still exceeded more heavily and go on.
      if (++breakouts > 200) return;
      for (int i = 0; i < m_; ++i)
        if (use[i] > problem_.safe()[i]) scale[i] *= 2.0;
      continue;
    }
    const double* wc = W(bestK, choice[bestK + 1] - 1);
    const double* wa = W(bestK, bestA);
    for (int i = 0; i < m_; ++i) use[i] += wa[i] - wc[i];
    choice[bestK + 1] = bestA + 1;
  }
  const float before = best_;
  const bool had = haveBest_;
  TrySelection(choice.data());
  if (haveBest_ && (!had || best_ != before)) ImproveBySwitches();
}

// Single switches of the incumbent that raise its total and still fit,
// the best first, until none does. Candidates are screened in double; the
// incumbent changes only through the binary32 test.
void ExactSearch::ImproveBySwitches() {
  if (!haveBest_) return;
  std::vector<std::int32_t> choice(bestChoice_);
  for (int round = 0; round < 10 * K_ + 10; ++round) {
    double use[kMaxBudgets] = {};
    for (int k = 0; k < K_; ++k) {
      const double* wa = W(k, choice[k + 1] - 1);
      for (int i = 0; i < m_; ++i) use[i] += wa[i];
    }
    double bestGain = 0.0;
    int bestK = -1, bestA = -1;
    for (int k = 0; k < K_; ++k) {
      const int cur = choice[k + 1] - 1;
      const double* wc = W(k, cur);
      for (int a = 0; a < problem_.count()[k]; ++a) {
        const double gain = P(k, a) - P(k, cur);
        if (!(gain > bestGain)) continue;
        const double* wa = W(k, a);
        bool fits = true;
        for (int i = 0; i < m_ && fits; ++i) fits = use[i] - wc[i] + wa[i] <= problem_.safe()[i];
        if (fits) bestGain = gain, bestK = k, bestA = a;
      }
    }
    if (bestK < 0) return;
    const std::int32_t old = choice[bestK + 1];
    choice[bestK + 1] = bestA + 1;
    const float before = best_;
    TrySelection(choice.data());
    if (best_ == before) {
      // The switch gains nothing in binary32: stop rather than loop.
      choice[bestK + 1] = old;
      return;
    }
  }
}

}  // namespace qor
