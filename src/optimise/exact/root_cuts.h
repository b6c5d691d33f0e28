// Rounds of cuts at the root, before the search: the root's LP solved,
// the relaxation's selection tried and repaired as the incumbent, the
// alternatives whose reduced cost puts them below the incumbent taken out
// of the problem, the separators asked for the cuts the LP's point
// violates, the best of them added to the problem as rows, and the LP
// solved again, while the bound falls. The problem is then shared by the
// workers with its cut rows and without the alternatives taken out.
//
// What is taken out can only be in selections that total less than the
// incumbent, and the cuts hold for every selection of the problem left,
// so no selection that totals as much as the incumbent is lost: ties
// included, the search finds what it would have found without them.
#pragma once

#include <functional>

#include "optimise/exact/exact_problem.h"
#include "optimise/exact/primal_heuristics.h"
#include "optimise/exact/search_tuning.h"

namespace qor {

struct RootCutsOutcome {
  int rounds = 0;
  int cuts = 0;
  int removed = 0;  // alternatives taken out
  double boundBefore = 0.0;  // the root's LP bound without cuts
  double boundAfter = 0.0;   // and with them
};

// Adds the cuts to *problem and improves *incumbent. Deterministic: the
// same problem and incumbent give the same cuts on any machine and any
// number of threads.
// The rounds end early once stopping() is true.
RootCutsOutcome AddRootCuts(ExactProblem* problem, const SearchTuning& tuning,
                            Incumbent* incumbent, const std::function<bool()>& stopping);

}  // namespace qor
