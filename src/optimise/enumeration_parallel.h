// The total enumeration spread over worker threads. The odometer's space is
// cut by its leading wheels into many more chunks than workers, each a few
// milliseconds of work; the workers take chunks in odometer order as they
// go, and the calling thread merges the finished ones in that order. A
// chunk yields its count of fitting combinations and its first-visited best,
// so the merged count and winner are those of the single-thread run, for
// any number of workers.
//
// The merged chunks form the frontier: a prefix of the odometer in which
// every combination has been counted. Checkpoints, the watch and a stop all
// work from it, on the calling thread:
//   - a checkpoint falls after the same counted combination as in the
//     single-thread run (every checkpointEvery fitting combinations of this
//     run); the chunk that holds it is run once more up to it, so the
//     checkpoint is exactly the one a single thread would hand over;
//   - the watch's look sees the frontier's next position;
//   - on a stop, every worker ends within its chunk; the result holds the
//     frontier plus every chunk finished beyond it, and frontier the prefix
//     alone, ready to be stored as a checkpoint.
#pragma once

#include <cstdint>

#include "optimise/enumeration_core.h"

namespace qor {

class ThreadStarter;

// Below this many combinations a run stays on the calling thread: starting
// the workers would cost more than they save (bench/optimiser_bench.cpp).
inline constexpr double kParallelCombinations = 2.0e6;

struct EnumerationRun {
  int threads = 1;  // workers; 1 runs on the calling thread
  // Makes the workers (nullptr: the system's); the run goes on with those
  // it could make, or on the calling thread when it made none.
  const ThreadStarter* threadStarter = nullptr;
  // Fewer combinations from the start than this run on the calling thread.
  double parallelFrom = kParallelCombinations;
  EnumerationKernel kernel = EnumerationKernel::kAuto;
  // look is called with the frontier's next position; stop ends the run.
  const EnumerationWatch* watch = nullptr;

  // checkpoint is handed the progress after every checkpointEvery-th fitting
  // combination of this run (0: never). When checkpointWanted is given, it
  // is asked first and a checkpoint it declines is held back: only the
  // latest one held back is handed over, when checkpointWanted next agrees
  // or at the end of a run that was not stopped.
  std::int64_t checkpointEvery = 0;
  CheckpointFn checkpoint = nullptr;
  bool (*checkpointWanted)(void* context) = nullptr;
  void* context = nullptr;

  // When the run stops, receives the frontier as a checkpoint holds it: the
  // last combination dealt with and the count and best of exactly the
  // combinations up to it (the start of the run, as it was given, when none
  // has been dealt with yet).
  EnumerationProgress* frontier = nullptr;
};

// Runs the odometer from p->position (that combination included) to its end,
// as RunEnumeration does. After a stop p holds the count and best of
// everything counted and stopped is set.
void RunEnumerationOn(const EnumerationTables& t, EnumerationProgress* p, const EnumerationRun& run);

// The combination that the odometer visits just before position; false when
// position is the first of all.
bool PreviousPosition(const EnumerationTables& t, std::int32_t* position);

}  // namespace qor
