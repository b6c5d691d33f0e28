// The last explanation (EXPL) of the session, kept for the reports that
// show it after EXPL's own text: the budgets that bind and what 1 % more of
// each is worth, the runner-up of every project and the NPV given up for
// the choice, and what would bring in the projects left at doing nothing.
// Plain figures, so that the report layer can read them without the
// optimiser. Like the sweep it is set aside (emptied) at every change of
// the problem and at every OPTI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/budget_sweep.h"

namespace qor {

// One solve of the problem with EXPL's method.
struct ExplainedSolve {
  bool made = false;    // false: not made, EXPL was stopped before it
  SolveEnd end = SolveEnd::kNoProgramme;
  bool solved = false;  // a programme that fits every budget was found
  float networkNpv = 0.0f;
  // No programme within these limits has a network NPV above bound; equal
  // to networkNpv when proved.
  bool haveBound = false;
  float bound = 0.0f;
  float gapPercent = 0.0f;  // of a programme below its bound, as the sweep's

  bool proved() const { return end == SolveEnd::kProved || end == SolveEnd::kProvedNoneFits; }
  bool stopped() const {
    return end == SolveEnd::kStoppedByTime || end == SolveEnd::kStoppedByInterrupt;
  }
};

struct ExplainedBudget {
  std::string resource;  // the resource's name, trailing blanks removed
  std::int32_t resourceIndex = 0, period = 0, firstYear = 0, lastYear = 0;
  float limit = 0.0f, used = 0.0f, slack = 0.0f;  // of the explained solution
  bool binding = false;                          // slack at most 1 % of the limit
  ExplainedSolve raised;  // solved again with this one limit 1 % higher
  // The NPV that raise gains against the solve at the limits as they stand:
  // measured (gainLow == gainHigh) when both solves were proved; otherwise
  // the interval their bounds allow, never below 0 (more budget cannot
  // lose), and without an upper end where no bound caps it.
  bool gainMeasured = false;
  float gainLow = 0.0f, gainHigh = 0.0f;
  bool haveGainHigh = false;
  bool haveEstimate = false;  // the LP multiplier times the same raise
  float lpEstimate = 0.0f;
};

// How a project left at doing nothing comes in.
enum class BroughtIn : std::int32_t {
  kNotIdle,          // the project is not left at doing nothing
  kHeld,             // a predetermined choice holds it there
  kAsLimitsStand,    // solving again at the limits as they stand takes another alternative
  kByRaise,          // the raise below brings it in
  kNotByRaise,       // no raise of one limit by up to 50 % brings it in
  kNotTried,         // EXPL was stopped before the raises that might were solved
};

struct ExplainedProject {
  std::int32_t project = 0;
  std::string name;
  std::string chosen;    // the alternative of the explained solution
  bool held = false;     // by a predetermined choice that held for the OPTI
  std::string runnerUp;  // the best other alternative by NPV; empty: none
  float givenUp = 0.0f;  // the runner-up's NPV less the choice's; <= 0: the choice is the best
  // Per resource: what more the runner-up would need beyond the slack the
  // solution leaves, summed over the periods.
  std::vector<float> need;

  BroughtIn broughtIn = BroughtIn::kNotIdle;
  // kByRaise: the limit raised, by how many percent and how much, and the
  // alternative then taken (also for kAsLimitsStand); raiseProved tells
  // whether that solve was proved.
  std::string raisedResource;
  std::int32_t raisedPeriod = 0, raisePercent = 0;
  float raiseAmount = 0.0f;
  std::string takenAlternative;
  bool raiseProved = false;
};

// A project whose alternative differs between the explained solution and
// the solve at the limits as they stand.
struct ProjectChange {
  std::int32_t project = 0;
  std::string name, from, to;  // to is empty where the solve chose none
};

struct SolutionExplanation {
  std::string solutionMethod;  // the method word of the OPTI explained
  std::string method;          // of EXPL's solves: "TOTE" or "VELK"
  double timeLimitSeconds = 0.0;  // of each solve's search
  float solutionNpv = 0.0f;
  ExplainedSolve again;  // the problem solved again at the limits as they stand
  // again's programme against the solution (when again.solved): how much
  // more it finds (negative: less) and which projects change.
  float moreNpv = 0.0f;
  std::vector<ProjectChange> changes;
  std::vector<ExplainedBudget> budgets;    // resource by resource, period by period
  std::vector<ExplainedProject> projects;  // those with a choice and another alternative
  bool interrupted = false;  // Ctrl-C (or a signal) stopped EXPL: it shows what it had

  bool empty() const { return budgets.empty(); }
};

}  // namespace qor
