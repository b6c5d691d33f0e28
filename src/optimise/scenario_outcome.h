// How one solve of SWEE or EXPL ended, in the figures the reports keep
// (base/budget_sweep.h) and in the words their tables show: proved, the
// heuristic's programme, or stopped (at the time limit or by Ctrl-C) with
// what the bound still allows. The two commands say it alike.
#pragma once

#include <string>

#include "base/budget_sweep.h"
#include "optimise/scenario_solver.h"

namespace qor {

struct ScenarioOutcome {
  SolveEnd end = SolveEnd::kNoProgramme;
  bool solved = false;  // a programme that fits every budget
  float networkNpv = 0.0f;
  bool haveBound = false;  // no programme has a network NPV above bound
  float bound = 0.0f;
  float gapPercent = 0.0f;  // networkNpv below bound, in percent of |networkNpv|
};

ScenarioOutcome OutcomeOf(const ScenarioResult& r, ScenarioMethod method);

// "TIME LIMIT" or "CTRL-C": what stopped a solve that was stopped.
const char* StopCause(SolveEnd end);

// A figure as the tables show it: two decimals, no leading zero before the
// point, as wide as it needs.
std::string Figure(double value);

// The gap in percent, two decimals: "0.12%".
std::string Percent(double value);

// The seconds of a time limit as typed: "10", "2.5".
std::string Seconds(double seconds);

}  // namespace qor
