// Solving the problem at many sets of limits at once, on the tables that
// BuildScenarioTables made: each set on its own copy of them, the sets
// spread over the cores. Each set is solved by the method OPTI would run
// and gives what OPTI would record, without writing or recording anything.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "optimise/run_control.h"
#include "optimise/scenario_tables.h"

namespace qor {

class ThreadStarter;

enum class ScenarioMethod { kHeuristic, kEnumeration, kExact };

// The method for a resolved methodState (2, 3 or 4) and the candidates:
// the heuristic unless methodState is 3 (TOTE); then the total
// enumeration where it holds the candidates and has fewer combinations
// than OPTI enumerates by itself, and otherwise the exact search, which
// chooses the programme the enumeration would choose but, unlike it, knows
// how far from the best it is when its time runs out.
ScenarioMethod MethodFor(std::int32_t methodState, const OptimiserState& candidates);

// The run control: threads in all (the sets share them out), the stop flag
// that ends the searches early, and the time limit of each set's search
// (not the heuristic's; 0: until proved). No progress calls are made.
struct ScenarioOptions : RunControl {
  ScenarioMethod method = ScenarioMethod::kHeuristic;
  bool lpBound = false;  // the heuristic: also bound its sets by the LP relaxation
};

struct ScenarioResult {
  LimitCheck check = LimitCheck::kPasses;
  bool firstSolution = true;  // false: the heuristic found none (error 4.4)
  bool finite = true;         // false: the exact search met a figure that is not a number
  bool fits = false;          // the candidates' choice fits every budget
  bool proved = false;        // no fitting choice has a higher total
  bool stopped = false;       // the search was stopped (time or signal)
  bool interrupted = false;   // stopped by the stop flag, not by its time
  bool made = true;           // false: the stop flag was up before it began
  // No fitting choice of the candidates totals more than this: the exact
  // search's bound, the LP bound for the heuristic (when asked for) and for
  // a search stopped without a bound of its own.
  bool haveBound = false;
  double bound = 0.0;
  // The same for the network NPV (the fixed projects' NPVs added), never
  // below networkNpv; equal to it when proved.
  bool haveNetworkBound = false;
  double networkBound = 0.0;
  float candidateNpv = 0.0f;   // the candidates' total, in candidate order
  std::int64_t fitting = 0;    // the enumeration: combinations that fit
  // Per project p at index p - 1: its alternative as OPTI would record it;
  // 0 for none.
  std::vector<std::int32_t> choice;
  float networkNpv = 0.0f;  // the solution report's total of that choice

  // A programme that OPTI would report.
  bool Solved() const { return check == LimitCheck::kPasses && firstSolution && finite; }
};

// One result per set of limits, in their order.
std::vector<ScenarioResult> SolveScenarios(const ScenarioTables& t,
                                           const std::vector<BudgetLimits>& limits,
                                           const ScenarioOptions& options);

// The candidates' LP relaxation at the slack of o: its value (a bound on
// any fitting choice's total) and the multiplier of each budget (NPV per
// unit of it), index i - 1 for budget i. ok false when it could not be
// solved or a figure is not finite.
struct LpRelaxation {
  bool ok = false;
  double bound = 0.0;
  std::vector<double> multiplier;
};
LpRelaxation SolveLpRelaxation(const OptimiserState& o, int budgets);

}  // namespace qor
