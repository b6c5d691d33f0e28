// The primal side of the exact search: the incumbent, and the selections
// one worker tries as the incumbent, from the heuristic, from the
// relaxation (as it stands and repaired) and by single switches. Only Try
// changes the incumbent, and only after the binary32 test of the
// enumeration. A new heuristic goes here as one more member that hands its
// selections to Try.
#pragma once

#include <cstdint>
#include <vector>

#include "optimise/exact/domain.h"
#include "optimise/exact/exact_problem.h"
#include "optimise/exact/relaxation.h"

namespace qor {

// The best selection found: the highest binary32 total, and among equal
// totals the one the enumeration visits first.
struct Incumbent {
  bool have = false;
  float best = 0.0f;
  std::vector<std::int32_t> choice;  // 1-based alternatives at 1..K

  // Takes (total, choice) when it comes before the incumbent in that order;
  // true when it did. REQUIRES: choice fits every budget in binary32.
  bool Take(float total, const std::int32_t* choice, int K);
};

class PrimalHeuristics {
 public:
  explicit PrimalHeuristics(const ExactProblem& problem);

  const Incumbent& incumbent() const { return incumbent_; }
  void Set(const Incumbent& incumbent);
  bool have() const { return incumbent_.have; }
  float best() const { return incumbent_.best; }
  // The least total above best() a selection can have.
  double nextUp() const { return nextUp_; }
  const std::vector<std::int32_t>& choice() const { return incumbent_.choice; }

  // Takes choice (1-based at 1..K) as the incumbent when it fits in
  // binary32 and totals more, or as much and the enumeration visits it
  // first.
  void Try(const std::int32_t* choice);
  // The first incumbent: the heuristic's selection, improved by switches.
  void Seed();
  // The relaxation's own selection at its last evaluated multipliers over
  // the domain (the fixed candidates as fixed), improved when it is taken.
  void TryRelaxed(const Domain& domain, const Relaxation& relaxation);
  // The same selection, which usually exceeds a few budgets a little,
  // repaired by single steps within the domain until it fits.
  void Repair(const Domain& domain, const Relaxation& relaxation);
  // Single switches of the incumbent that raise its total and still fit.
  void ImproveBySwitches();
  // Switches of two candidates at once, one that raises the total and
  // exceeds a budget, one that makes room for it, the best pair first,
  // each followed by single switches; at most `pairs` of them.
  void ImproveByPairs(int pairs);

 private:
  const ExactProblem& problem_;
  const int K_, m_;
  Incumbent incumbent_;
  double nextUp_ = 0.0;
  std::vector<std::int32_t> scratch_;
};

}  // namespace qor
