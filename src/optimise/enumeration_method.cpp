/*
 * Runs the total enumeration under a run control and turns its final progress into an outcome.
 * SolveByEnumeration settles the case of no candidates, refuses too many, then builds the tables
 * and a fresh progress for EnumerateByControl. That function passes the odometer a watch on a
 * Deadline, whose stop flag the workers poll while the calling thread alone looks at clock and
 * control.
 */
#include "optimise/enumeration_method.h"

#include <atomic>
#include <limits>
#include <memory>

#include "optimise/enumeration_core.h"
#include "optimise/enumeration_parallel.h"

namespace qor {
namespace {

// Stops the enumeration on the stop flag or at its time limit: the
// odometer shows its position to look every few thousand steps and then
// reads stop, so the clock is read there and never in the inner loop.
struct Deadline {
  const RunControl* control = nullptr;
  void (*look)(void* context, const std::int32_t* position) = nullptr;
  void* lookContext = nullptr;
  bool limited = false;
  double end = 0.0;  // on the control's clock
  std::atomic<int> stop{0};
  bool timedOut = false;

  static void Look(void* context, const std::int32_t* position) {
    auto* c = static_cast<Deadline*>(context);
    if (c->look != nullptr) c->look(c->lookContext, position);
    // Looks may still come while workers wind down; returning here keeps the first reason for
    // stopping, so a late clock reading cannot set timedOut.
    if (c->stop.load(std::memory_order_relaxed) != 0) return;
    if (c->control->stop != nullptr && c->control->stop->load(std::memory_order_relaxed) != 0) {
      c->stop.store(1, std::memory_order_relaxed);
    } else if (c->limited && c->control->Seconds() >= c->end) {
      c->timedOut = true;
      c->stop.store(1, std::memory_order_relaxed);
    }
  }
};

}  // namespace

EnumerationOutcome SolveByEnumeration(const OptimiserState& o, int budgets,
                                      const RunControl& control) {
  EnumerationOutcome r;
  r.bound = std::numeric_limits<double>::infinity();
  const int K = o.candidateCount;
  if (K == 0) {
    r.feasible = r.proved = true;
    r.bound = 0.0;
    return r;
  }
  if (K > kMaxEnumerationLevels) return r;
  auto tables = std::make_unique<EnumerationTables>();  // about 33 KB
  BuildEnumerationTables(o, budgets, tables.get());
  EnumerationProgress progress = FreshProgress(*tables);
  return EnumerateByControl(*tables, &progress, control, EnumerationRun());
}

EnumerationOutcome EnumerateByControl(const EnumerationTables& t, EnumerationProgress* p,
                                      const RunControl& control, EnumerationRun run,
                                      void (*look)(void* context, const std::int32_t* position),
                                      void* lookContext) {
  EnumerationOutcome r;
  r.bound = std::numeric_limits<double>::infinity();
  Deadline deadline;
  deadline.control = &control;
  deadline.look = look;
  deadline.lookContext = lookContext;
  deadline.limited = control.timeLimitSeconds > 0.0;
  // The limit counts from this call: at 5 s on the clock, a limit of 2 gives an end of 7.
  if (deadline.limited) deadline.end = control.Seconds() + control.timeLimitSeconds;
  EnumerationWatch watch;
  watch.look = &Deadline::Look;
  watch.context = &deadline;
  watch.stop = &deadline.stop;
  run.threads = control.threads;
  run.threadStarter = control.threadStarter;
  // The watch and deadline are locals, which is enough because the workers have ended when
  // RunEnumerationOn returns.
  run.watch = &watch;
  RunEnumerationOn(t, p, run);
  r.fitting = p->dataPointCount;
  r.proved = !p->stopped;
  // The limit may pass while the last chunks finish; such a run is complete, hence proved and not
  // timed out.
  r.timedOut = p->stopped && deadline.timedOut;
  // Wheels stand at 1 or higher, so 0 means no best was recorded.
  if (p->bestPosition[0] != 0) {
    r.feasible = true;
    r.bestNpv = p->bestNpv;
    // Levels count from 0 but choice from 1: level 0 goes to choice[1].
    for (int k = 0; k < t.levels; ++k) r.choice[k + 1] = p->bestPosition[k];
  }
  // A complete search without a fitting combination gives minus infinity.
  if (r.proved) r.bound = r.feasible ? static_cast<double>(r.bestNpv)
                                     : -std::numeric_limits<double>::infinity();
  return r;
}

}  // namespace qor
