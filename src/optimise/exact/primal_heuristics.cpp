#include "optimise/exact/primal_heuristics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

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

PrimalHeuristics::PrimalHeuristics(const ExactProblem& problem)
    : problem_(problem), K_(problem.K()), m_(problem.m()) {
  incumbent_.choice.assign(K_ + 1, 0);
  scratch_.assign(K_ + 1, 0);
}

void PrimalHeuristics::Set(const Incumbent& i) {
  incumbent_.have = i.have;
  incumbent_.best = i.best;
  nextUp_ = problem_.NextTotalAbove(i.best);
  if (i.have) std::copy(i.choice.begin(), i.choice.end(), incumbent_.choice.begin());
}

// First incumbent: the heuristic's selection, improved by single switches.
void PrimalHeuristics::Seed() {
  std::vector<std::int32_t> greedy;
  if (SelectByHeuristic(problem_.state(), problem_.mAll(), &greedy) &&
      static_cast<int>(greedy.size()) == K_) {
    scratch_[0] = 0;
    bool valid = true;
    for (int k = 0; k < K_; ++k) {
      scratch_[k + 1] = greedy[k];
      valid = valid && greedy[k] >= 1 && greedy[k] <= problem_.count()[k];
    }
    if (valid) Try(scratch_.data());
    ImproveBySwitches();
  }
}

void PrimalHeuristics::Try(const std::int32_t* choice) {
  float total;
  if (!FitsExactly(problem_.state(), K_, problem_.mAll(), choice, &total)) return;
  if (incumbent_.Take(total, choice, K_)) nextUp_ = problem_.NextTotalAbove(total);
}

// The relaxation's own selection at the last evaluated multipliers.
void PrimalHeuristics::TryRelaxed(const Domain& domain, const Relaxation& relaxation) {
  scratch_[0] = 0;
  double total = 0.0;
  for (int k = 0; k < K_; ++k) {
    const int a = domain.fixed(k) >= 0 ? domain.fixed(k) : relaxation.argmax(k);
    scratch_[k + 1] = a + 1;
    total += problem_.P(k, a);
  }
  // Only a selection that could beat the incumbent needs the binary32 test.
  if (incumbent_.have && total + problem_.errNpv() < incumbent_.best) return;
  const float before = incumbent_.best;
  const bool had = incumbent_.have;
  Try(scratch_.data());
  if (incumbent_.have && (!had || incumbent_.best != before)) ImproveBySwitches();
}

// The relaxation's selection at the root multipliers usually exceeds a few
// budgets a little: step single candidates to the alternative that frees
// most of the excess per NPV given up, until everything fits, then improve.
void PrimalHeuristics::Repair(const Domain& domain, const Relaxation& relaxation) {
  std::vector<std::int32_t> choice(K_ + 1, 0);
  for (int k = 0; k < K_; ++k)
    choice[k + 1] = (domain.fixed(k) >= 0 ? domain.fixed(k) : relaxation.argmax(k)) + 1;
  double use[ExactProblem::kMaxRows] = {};
  for (int k = 0; k < K_; ++k) {
    const double* wa = problem_.W(k, choice[k + 1] - 1);
    for (int i = 0; i < m_; ++i) use[i] += wa[i];
  }
  double scale[ExactProblem::kMaxRows];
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
      const double* wc = problem_.W(k, cur);
      for (std::uint32_t bits = domain.allowed(k) & ~(1u << cur); bits != 0; bits &= bits - 1) {
        const int a = __builtin_ctz(bits);
        const double* wa = problem_.W(k, a);
        double after[ExactProblem::kMaxRows];
        for (int i = 0; i < m_; ++i) after[i] = use[i] - wc[i] + wa[i];
        const double freed = now - excess(after);
        if (freed <= 0.0) continue;
        const double loss = std::max(problem_.P(k, cur) - problem_.P(k, a), 0.0);
        const double score = freed / (loss + 1e-9 * (std::fabs(problem_.P(k, cur)) + 1.0));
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
    const double* wc = problem_.W(bestK, choice[bestK + 1] - 1);
    const double* wa = problem_.W(bestK, bestA);
    for (int i = 0; i < m_; ++i) use[i] += wa[i] - wc[i];
    choice[bestK + 1] = bestA + 1;
  }
  const float before = incumbent_.best;
  const bool had = incumbent_.have;
  Try(choice.data());
  if (incumbent_.have && (!had || incumbent_.best != before)) ImproveBySwitches();
}

// Single switches of the incumbent that raise its total and still fit,
// the best first, until none does. Candidates are screened in double; the
// incumbent changes only through the binary32 test.
void PrimalHeuristics::ImproveBySwitches() {
  if (!incumbent_.have) return;
  std::vector<std::int32_t> choice(incumbent_.choice);
  for (int round = 0; round < 10 * K_ + 10; ++round) {
    double use[ExactProblem::kMaxRows] = {};
    for (int k = 0; k < K_; ++k) {
      const double* wa = problem_.W(k, choice[k + 1] - 1);
      for (int i = 0; i < m_; ++i) use[i] += wa[i];
    }
    double bestGain = 0.0;
    int bestK = -1, bestA = -1;
    for (int k = 0; k < K_; ++k) {
      const int cur = choice[k + 1] - 1;
      const double* wc = problem_.W(k, cur);
      for (int a = 0; a < problem_.count()[k]; ++a) {
        const double gain = problem_.P(k, a) - problem_.P(k, cur);
        if (!(gain > bestGain)) continue;
        const double* wa = problem_.W(k, a);
        bool fits = true;
        for (int i = 0; i < m_ && fits; ++i) fits = use[i] - wc[i] + wa[i] <= problem_.safe()[i];
        if (fits) bestGain = gain, bestK = k, bestA = a;
      }
    }
    if (bestK < 0) return;
    const std::int32_t old = choice[bestK + 1];
    choice[bestK + 1] = bestA + 1;
    const float before = incumbent_.best;
    Try(choice.data());
    if (incumbent_.best == before) {
      // The switch gains nothing in binary32: stop rather than loop.
      choice[bestK + 1] = old;
      return;
    }
  }
}

// Where the budgets bind, a single switch that raises the total exceeds
// one: a second switch of another candidate can make the room for it.
// Every pair of a raising switch and a freeing one is screened in double,
// row by row, the best taken through the binary32 test.
void PrimalHeuristics::ImproveByPairs(int pairs) {
  constexpr int kAlt = ExactProblem::kAlt;
  for (int step = 0; step < pairs && incumbent_.have; ++step) {
    const std::vector<std::int32_t>& choice = incumbent_.choice;
    // Screened against the limits of the exact sums; the binary32 test
    // of Try decides.
    double room[ExactProblem::kMaxRows];
    for (int i = 0; i < m_; ++i) room[i] = problem_.cap()[i];
    for (int k = 0; k < K_; ++k) {
      const double* wa = problem_.W(k, choice[k + 1] - 1);
      for (int i = 0; i < m_; ++i) room[i] -= wa[i];
    }
    // The switches of every candidate to an alternative it may take: the
    // raising ones and the others apart.
    struct Move {
      int k, a;
      double gain;
    };
    std::vector<Move> raising, freeing;
    double mostGain = 0.0;
    for (int k = 0; k < K_; ++k) {
      const int cur = choice[k + 1] - 1;
      for (std::uint32_t bits = problem_.rootAllowed(k) & ~(1u << cur); bits != 0;
           bits &= bits - 1) {
        const int a = __builtin_ctz(bits);
        const double gain = problem_.P(k, a) - problem_.P(k, cur);
        if (gain > 0.0) {
          raising.push_back({k, a, gain});
          mostGain = std::max(mostGain, gain);
        } else {
          freeing.push_back({k, a, gain});
        }
      }
    }
    std::erase_if(freeing, [&](const Move& f) { return !(f.gain + mostGain > 0.0); });
    std::vector<double> delta(static_cast<std::size_t>(K_) * kAlt * m_);
    auto deltaOf = [&](int k, int a) {
      return &delta[(static_cast<std::size_t>(k) * kAlt + a) * m_];
    };
    for (const std::vector<Move>* moves : {&raising, &freeing}) {
      for (const Move& mv : *moves) {
        const double* wa = problem_.W(mv.k, mv.a);
        const double* wc = problem_.W(mv.k, choice[mv.k + 1] - 1);
        double* d = deltaOf(mv.k, mv.a);
        for (int i = 0; i < m_; ++i) d[i] = wa[i] - wc[i];
      }
    }
    double bestGain = 0.0;
    const Move* first = nullptr;
    const Move* second = nullptr;
    double left[ExactProblem::kMaxRows];
    for (const Move& r : raising) {
      const double* dr = deltaOf(r.k, r.a);
      for (int i = 0; i < m_; ++i) left[i] = room[i] - dr[i];
      for (const Move& f : freeing) {
        if (f.k == r.k || !(r.gain + f.gain > bestGain)) continue;
        const double* df = deltaOf(f.k, f.a);
        int i = 0;
        while (i < m_ && df[i] <= left[i]) ++i;
        if (i < m_) continue;
        bestGain = r.gain + f.gain;
        first = &r;
        second = &f;
      }
    }
    if (first == nullptr) return;
    std::vector<std::int32_t> next(choice);
    next[first->k + 1] = first->a + 1;
    next[second->k + 1] = second->a + 1;
    const float before = incumbent_.best;
    Try(next.data());
    if (incumbent_.best == before) return;  // nothing gained in binary32
    ImproveBySwitches();
  }
}

}  // namespace qor
