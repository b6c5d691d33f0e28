// The candidate tables of the problem as it stands, made once for solving
// it at many sets of limits (the budget sweep, the explanation of a
// solution). The tables and the fixed projects do not depend on the
// limits; only the slacks and the two feasibility checks do.
//
// Unlike PrepareCandidates, this writes nothing, records nothing and
// leaves the solution, the project store and the workspace as they were:
// the workspace is saved first when it holds edits (as before any
// command that does not enter data) and put back at the end.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "optimise/optimiser_state.h"

namespace qor {

struct Session;

// Limits by combined index i = (r - 1) * periods + t, 1..budgets.
using BudgetLimits = std::array<float, kMaxBudgets + 1>;

struct ScenarioTables {
  int resources = 0;
  int periods = 0;
  int budgets = 0;
  int projects = 0;
  // The candidate tables (candidateCount, candidateProject,
  // candidateAlternatives, candidateTable, lowestUseSum); slack unset.
  std::unique_ptr<OptimiserState> tables = std::make_unique<OptimiserState>();
  // Per project p at index p - 1: the fixed alternative, 0 for candidates
  // and empty projects, and its NPV.
  std::vector<std::int32_t> fixedAlternative;
  std::vector<float> fixedNpv;
  // The projects fixed by a predetermined choice (not those of one
  // alternative), with every alternative's figures as a candidate's are
  // kept: row heldRow[p - 1] of held (0 for the others).
  std::unique_ptr<OptimiserState> held = std::make_unique<OptimiserState>();
  std::vector<int> heldRow;
  // The sum of the fixed projects' NPVs (in double), which a bound on the
  // candidates' total needs to become a bound on the network NPV.
  double fixedNpvSum = 0.0;
  // Whether the predetermined choices are those that held for the last
  // OPTI (the problem is as it was then).
  bool ofLastSolution = false;
  // The fixed projects' use, summed in project order as RecordChoice does.
  BudgetLimits fixedUse{};
  // The limits of the problem as it stands.
  BudgetLimits limits{};
};

// Whether the last OPTI gave a programme and the problem has not changed
// since: its predetermined choices then still hold.
bool SolutionIsCurrent(const Session& s);

// Builds the tables of the problem as it stands. A project is fixed by its
// predetermined choice, or while the solution is current by the one that
// held for its OPTI (which cleared them), so that SWEE and EXPL vary that
// OPTI's problem. REQUIRES: the checks of OptimisationProblemComplete pass.
// Throws StoreFault.
void BuildScenarioTables(Session& s, ScenarioTables* t);

// What the preparation's checks say of a set of limits.
enum class LimitCheck {
  kPasses,
  kFixedOverLimit,   // error 4.1
  kLowestOverLimit,  // error 4.2
};

// Sets slack in *o from limits as PrepareCandidates does and makes its two
// checks, index by index.
LimitCheck SetSlack(const ScenarioTables& t, const BudgetLimits& limits, OptimiserState* o);

// The limit at level percent: the limit times the level, divided by 100,
// each one binary32 operation, so a whole level gives the limit one would
// type (60 % of 6000 is 3600 exactly). Where that product would overflow,
// the quotient is taken in double, and a limit beyond the largest binary32
// number is that number: no use of finite binary32 figures exceeds either.
float ScaledLimit(float limit, float level);

}  // namespace qor
