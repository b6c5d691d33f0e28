// The last budget sweep (SWEE) of the session, kept for the reports that
// draw it after the sweep's own table: the HTML report's curve of the
// network NPV against the budget and the tidy tables' sweep table. Plain
// figures, so that the report layer can read them without the optimiser.
//
// A sweep belongs to the problem and the solution it was made for: the
// Session sets it aside (empties it) at every change of the problem and at
// every OPTI, so a report never shows the sweep of an earlier problem.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// How one solve of SWEE or EXPL ended. A programme found by a solve that
// was not proved is a programme that exists, but not the best one known to
// be: the bound says how much better one might be.
enum class SolveEnd : std::int32_t {
  kProved,              // no programme within the limits has a higher NPV
  kProvedNoneFits,      // searched to the end: no programme fits every budget
  kNoProgramme,         // the checks before solving failed (4.1, 4.2), or 4.4,
                        // or figures that are not numbers: status says which
  kHeuristic,           // the heuristic's programme: nothing is proved
  kStoppedByTime,       // stopped at the time limit
  kStoppedByInterrupt,  // stopped by Ctrl-C or a signal
};

struct BudgetSweepLevel {
  float level = 0.0f;       // percent of the limits
  // The swept limits at this level, summed over the periods; infinite
  // where that sum is beyond binary32 (totalLimitWide then holds it).
  float totalLimit = 0.0f;
  double totalLimitWide = 0.0;
  bool solved = false;      // false: no programme at this level (status says why)
  float networkNpv = 0.0f;  // as the solution report would show it
  // Projects whose alternative differs from the level before; -1 for the
  // first level and after a level without a programme.
  std::int32_t changed = -1;
  std::string status;       // "PROVED", "STOPPED AT THE TIME LIMIT, GAP 0.12%", ...

  SolveEnd end = SolveEnd::kNoProgramme;
  // No programme at this level has a network NPV above bound (when
  // haveBound); equal to networkNpv when proved. gapPercent is the
  // programme's distance below it in percent of its NPV (0 for an NPV of
  // 0), meaningful when solved and haveBound.
  bool haveBound = false;
  float bound = 0.0f;
  float gapPercent = 0.0f;

  bool proved() const { return end == SolveEnd::kProved || end == SolveEnd::kProvedNoneFits; }
  bool stopped() const {
    return end == SolveEnd::kStoppedByTime || end == SolveEnd::kStoppedByInterrupt;
  }
};

struct BudgetSweep {
  std::string resource;  // the name of the swept resource, or "ALL RESOURCES"
  std::string method;    // the method word of the levels, "TOTE" or "VELK"
  std::vector<BudgetSweepLevel> levels;  // empty: no sweep yet
  double timeLimitSeconds = 0.0;  // of each level's search
  bool interrupted = false;       // Ctrl-C (or a signal) stopped the sweep
  // The sweep held the predetermined choices of the last OPTI (made after
  // it, on its problem); its level 100 % is then that OPTI's programme
  // when both are proved.
  bool ofLastSolution = false;

  bool empty() const { return levels.empty(); }
};

}  // namespace qor
