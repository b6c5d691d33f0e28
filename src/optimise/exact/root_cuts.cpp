#include "optimise/exact/root_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "optimise/exact/domain.h"
#include "optimise/exact/gomory_separator.h"
#include "optimise/exact/relaxation.h"
#include "optimise/exact/separator.h"

namespace qor {
namespace {

// The LP's point in terms of the alternatives: the keys' values and the
// basic alternatives', per alternative code.
std::vector<double> LpPoint(const ExactProblem& problem, const Relaxation& relaxation) {
  const int K = problem.K(), m = problem.m();
  constexpr int kAlt = ExactProblem::kAlt;
  const LpBasis& basis = relaxation.basis(0);
  std::vector<double> x(static_cast<std::size_t>(K) * kAlt, 0.0);
  for (int k = 0; k < K; ++k) x[static_cast<std::size_t>(k) * kAlt + basis.key[k]] = 1.0;
  for (int j = 0; j < m; ++j) {
    const int code = basis.slot[j];
    if (code < 0) continue;
    const double v = relaxation.lp().basicValue(j);
    x[code] += v;
    x[static_cast<std::size_t>(code / kAlt) * kAlt + basis.key[code / kAlt]] -= v;
  }
  return x;
}

struct Scored {
  double efficacy;
  std::size_t index;
};

}  // namespace

// Takes out of the problem every alternative that the reduced cost at the
// relaxation's multipliers puts below the incumbent, with the allowance
// of a binary32 total; returns how many.
int RemoveBelowIncumbent(ExactProblem* problem, const Relaxation& relaxation, double bound,
                         const Incumbent& incumbent) {
  if (!incumbent.have || !(bound + problem->errNpv() >= incumbent.best)) return 0;
  int removed = 0;
  for (int k = 0; k < problem->K(); ++k) {
    std::uint32_t keep = 0;
    const std::uint32_t allowed = problem->rootAllowed(k);
    for (std::uint32_t bits = allowed; bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      if (bound - relaxation.Loss(k, a) + problem->errNpv() >= incumbent.best) keep |= 1u << a;
    }
    if (keep == 0 || keep == allowed) continue;
    removed += __builtin_popcount(allowed & ~keep);
    problem->RemoveAtRoot(k, keep);
  }
  return removed;
}

RootCutsOutcome AddRootCuts(ExactProblem* problem, const SearchTuning& tuning,
                            Incumbent* incumbent, const std::function<bool()>& stopping) {
  RootCutsOutcome outcome;
  Separation separation;
  separation.Add(std::make_unique<GomorySeparator>());
  const int K = problem->K();
  std::vector<std::int32_t> keys;  // the last basis's keys, 1-based
  double last = 0.0;
  bool cutLast = false;  // the last round added cuts
  for (int round = 0;; ++round) {
    if (round > 0 && stopping()) break;
    Domain domain(*problem);
    domain.Restore(nullptr);
    Relaxation relaxation(*problem);
    relaxation.Start(keys.empty() ? nullptr : keys.data());
    const double bound = relaxation.Bound(domain, 0, tuning.rootPivots);
    keys.assign(K + 1, 0);
    for (int k = 0; k < K; ++k) keys[k + 1] = relaxation.basis(0).key[k] + 1;
    if (round == 0) outcome.boundBefore = bound;
    outcome.boundAfter = bound;
    PrimalHeuristics primal(*problem);
    primal.Set(*incumbent);
    primal.TryRelaxed(domain, relaxation);
    primal.Repair(domain, relaxation);
    primal.ImproveByPairs(tuning.pairSwitches);
    *incumbent = primal.incumbent();
    // With alternatives taken out the LP is solved again before its point
    // is cut.
    const int removed = RemoveBelowIncumbent(problem, relaxation, bound, *incumbent);
    outcome.removed += removed;
    if (removed > 0 && round < tuning.cutRounds) {
      cutLast = false;
      continue;
    }
    // Cut rows the LP does not hold tight (multiplier zero) make room for
    // new ones; the LP's point is the same without them.
    if (round < tuning.cutRounds) {
      std::vector<char> keep(static_cast<std::size_t>(problem->m() - problem->budgetRows()));
      for (std::size_t j = 0; j < keep.size(); ++j)
        keep[j] = relaxation.lambda(0)[problem->budgetRows() + j] > 0.0;
      if (std::count(keep.begin(), keep.end(), 0) > 0) {
        problem->KeepCutRows(keep);
        keys.assign(K + 1, 0);
        for (int k = 0; k < K; ++k) keys[k + 1] = relaxation.basis(0).key[k] + 1;
        cutLast = false;
        continue;
      }
    }
    const int room = ExactProblem::kMaxRows - problem->m();
    if (round >= tuning.cutRounds || problem->m() - problem->budgetRows() >= tuning.cutRows ||
        room <= 0)
      break;
    // A round that moved the bound by next to nothing ends them.
    if (cutLast && !(last - bound > tuning.cutRoundGain * std::fabs(bound))) break;
    last = bound;

    std::vector<Cut> found;
    const SeparationContext node{*problem, domain, relaxation, 0};
    if (separation.Separate(node, &found) == 0) break;
    const std::vector<double> x = LpPoint(*problem, relaxation);
    std::vector<Scored> scored;
    for (std::size_t c = 0; c < found.size(); ++c) {
      double lhs = 0.0, norm = 0.0;
      for (const Cut::Term& t : found[c].terms) {
        lhs += t.coefficient * x[static_cast<std::size_t>(t.k) * ExactProblem::kAlt + t.a];
        norm += t.coefficient * t.coefficient;
      }
      const double violation = lhs - found[c].rhs;
      if (violation > 1e-7 * (1.0 + std::fabs(found[c].rhs)) && norm > 0.0)
        scored.push_back({violation / std::sqrt(norm), c});
    }
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
      return a.efficacy != b.efficacy ? a.efficacy > b.efficacy : a.index < b.index;
    });
    const int wanted = std::min<int>(
        {tuning.cutsPerRound, room,
         tuning.cutRows - (problem->m() - problem->budgetRows())});
    std::vector<Cut> chosen;
    for (const Scored& s : scored) {
      if (static_cast<int>(chosen.size()) >= wanted) break;
      chosen.push_back(std::move(found[s.index]));
    }
    if (chosen.empty() || !problem->AddRows(chosen)) break;
    outcome.cuts += static_cast<int>(chosen.size());
    cutLast = true;
    outcome.rounds = round + 1;
  }
  if (!tuning.keepCutRows) problem->DropCutRows();
  return outcome;
}

}  // namespace qor
