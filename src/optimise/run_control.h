// What a method of optimisation is given to run by, and what it gives
// back, the same for every method (the heuristic, the total enumeration,
// the exact search, and the scenario solver of SWEE and EXPL that drives
// them): the threads, the stop flag, the time limit, the clock and the
// progress calls in; whether a fitting selection was found and proved
// best, its total, the bound and the selection out.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "base/env.h"
#include "optimise/optimiser_state.h"

namespace qor {

class ThreadStarter;

// What a method reports while it runs (the caller decides where it goes).
struct RunProgress {
  long long nodes = 0;
  bool haveBest = false;
  float bestNpv = 0.0f;
  double bound = 0.0;  // no fitting selection totals more
  double seconds = 0.0;
};
using RunProgressFn = void (*)(void* context, const RunProgress& progress);

struct RunControl {
  // Worker threads; a proved answer is the same for any number.
  int threads = 1;
  // Makes the worker threads (nullptr: the system's); the method goes on
  // with those it could make.
  const ThreadStarter* threadStarter = nullptr;
  // The method stops soon once *stop is non-zero.
  const std::atomic<int>* stop = nullptr;
  double timeLimitSeconds = 0.0;  // 0: no limit
  // What the time limit and the progress are measured by: the session's
  // Env's (nullptr: the system's steady clock).
  const SteadyClock* clock = nullptr;
  RunProgressFn progress = nullptr;  // called about every progressSeconds
  void* context = nullptr;
  double progressSeconds = 0.25;

  // Seconds on the clock, from a moment of its own.
  double Seconds() const { return (clock != nullptr ? *clock : SystemSteadyClock()).Seconds(); }
};

struct RunOutcome {
  // choice holds a selection that fits every budget.
  bool feasible = false;
  // The method ran to its end: choice is the best selection (the
  // enumeration's among ties), or no selection fits when feasible is false.
  bool proved = false;
  float bestNpv = 0.0f;  // binary32 total of choice, when feasible
  // No fitting selection totals more than this; equals bestNpv when proved.
  double bound = 0.0;
  // Alternative of candidate k at index k (1-based); 0 when !feasible.
  std::array<std::int32_t, kMaxProjects + 1> choice{};
};

}  // namespace qor
