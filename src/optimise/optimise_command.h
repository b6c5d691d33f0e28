// The OPTI command: options, checks, the choice of method, the preparation,
// one method, and the report of the solution.
#pragma once

#include <cstdint>
#include <string>

#include "base/word.h"

namespace qor {

struct Session;
struct ProblemData;
struct ProjectDirectory;

void Optimise(Session& s);

// The checks OPTI makes before it prepares (errors 2.4, 2.5, 2.6, 2.7 and
// 1.5, in this order); reports the first that fails and returns false.
bool OptimisationProblemComplete(Session& s);

// The product of the projects' alternative counts, in project order, that
// the method choice and the enumeration's closing line use: it stops once
// it has reached 50,000,000, so that a float holds it. *whole (when given)
// tells whether that stop left out no project with more than one
// alternative, so that the product is every project's.
float CombinationCount(const ProjectDirectory& dir, bool* whole);

// The method OPTI runs for a methodState as its options leave it (1
// automatic, 2 heuristic by keyword, 3 enumeration): 2, 3 or 4; 0 where
// error 4.3 is due (not reported here). Sets *combinationCount unless the
// heuristic was asked for by keyword.
std::int32_t ResolvedMethodState(const ProblemData& pd, std::int32_t methodState,
                                 std::int32_t incrementCount, float* combinationCount);

// Why the heuristic cannot run (error 4.3), in words: too many budgets, or
// too many combinations of incrementCount increments over them.
std::string HeuristicLimitText(const ProblemData& pd, std::int32_t incrementCount);

}  // namespace qor
