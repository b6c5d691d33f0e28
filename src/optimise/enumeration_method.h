// The total enumeration as a method of the run control, as the exact search
// and the heuristic are: the candidates' combinations visited on the
// control's threads until the end, the stop flag or the time limit. The
// checkpoints and the progress line of OPTI TOTA are enumeration.h's.
#pragma once

#include <cstdint>

#include "optimise/enumeration_core.h"
#include "optimise/enumeration_parallel.h"
#include "optimise/run_control.h"

namespace qor {

struct OptimiserState;

struct EnumerationOutcome : RunOutcome {
  std::int64_t fitting = 0;  // fitting combinations counted
  bool timedOut = false;     // stopped by the time limit, not by the stop flag
};

// Visits every combination of o's candidates (at most kMaxEnumerationLevels
// of them; more are not searched and nothing is proved) with the control's
// threads, thread starter, stop flag, time limit and clock; progress is not
// called. When it ran to its end it is proved and choice holds the first
// best fitting combination in the odometer's order; a stopped run gives
// the best of those it counted, and bounds nothing (bound is infinite).
EnumerationOutcome SolveByEnumeration(const OptimiserState& o, int budgets,
                                      const RunControl& control);

// The same from *p on tables already built, with what OPTI TOTA adds
// taken from run: its checkpoints and frontier (run's threads, thread
// starter and watch are the control's). look, when given, is called at each
// look of the watch, before the stop is decided, with the next position
// (for the progress line). *p ends as RunEnumerationOn leaves it.
EnumerationOutcome EnumerateByControl(const EnumerationTables& t, EnumerationProgress* p,
                                      const RunControl& control, EnumerationRun run,
                                      void (*look)(void* context, const std::int32_t* position) =
                                          nullptr,
                                      void* lookContext = nullptr);

}  // namespace qor
