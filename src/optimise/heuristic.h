// The greedy heuristic: every candidate's highest-NPV alternative if that
// fits; otherwise start from every candidate's best ratio of NPV to weighted
// budget use, repair over-committed budgets by stepping single candidates
// down their ratio order, then make the best single switch that stays within
// every budget until none raises the NPV. Fast, and not always the best.
#pragma once

#include <cstdint>
#include <vector>

#include "base/word.h"
#include "optimise/run_control.h"

namespace qor {

struct Session;
struct OptimiserState;

// Writes "Velko ...", chooses and records every candidate's alternative;
// error 4.4 and optimisationFailed when no first solution can be found.
void HeuristicSelection(Session& s);

// The method on the candidate tables alone. On success *current holds the
// chosen alternative of candidates 1..candidateCount (index k - 1) and the
// result is true; false when the repair finds no candidate to step down.
bool SelectByHeuristic(const OptimiserState& o, int budgets, std::vector<std::int32_t>* current);

// The heuristic as a method of the run control, as the enumeration and the
// exact search are. It is quick and runs to its end on the calling thread,
// so it heeds neither the threads nor the stop flag nor the time limit.
// feasible when it found a selection within every limit (choice, with
// bestNpv the binary32 sum of its NPVs in the candidates' order); never
// proved, except with no candidates; it bounds nothing (bound infinite).
RunOutcome SolveByHeuristic(const OptimiserState& o, int budgets, const RunControl& control);

}  // namespace qor
