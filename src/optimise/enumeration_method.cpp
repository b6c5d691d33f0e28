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
  bool limited = false;
  double end = 0.0;  // on the control's clock
  std::atomic<int> stop{0};
  bool timedOut = false;

  static void Look(void* context, const std::int32_t*) {
    auto* c = static_cast<Deadline*>(context);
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
  Deadline deadline;
  deadline.control = &control;
  deadline.limited = control.timeLimitSeconds > 0.0;
  if (deadline.limited) deadline.end = control.Seconds() + control.timeLimitSeconds;
  EnumerationWatch watch;
  watch.look = &Deadline::Look;
  watch.context = &deadline;
  watch.stop = &deadline.stop;
  EnumerationRun run;
  run.threads = control.threads;
  run.threadStarter = control.threadStarter;
  run.watch = &watch;
  RunEnumerationOn(*tables, &progress, run);
  r.fitting = progress.dataPointCount;
  r.proved = !progress.stopped;
  r.timedOut = progress.stopped && deadline.timedOut;
  if (progress.bestPosition[0] != 0) {
    r.feasible = true;
    r.bestNpv = progress.bestNpv;
    for (int k = 0; k < K; ++k) r.choice[k + 1] = progress.bestPosition[k];
  }
  if (r.proved) r.bound = r.feasible ? static_cast<double>(r.bestNpv)
                                     : -std::numeric_limits<double>::infinity();
  return r;
}

}  // namespace qor
