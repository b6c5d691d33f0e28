// The odometer loop of the total enumeration, written once for every budget
// kernel. Included by the translation units that instantiate it (the vector
// one compiles it for its own instruction set), so it uses nothing but the
// kernel and raw arrays.
//
// A kernel K provides:
//   K::Step(prev, use, threshold, out, budgets): out = prev + use lane by
//     lane (binary32); true when no lane exceeds its threshold;
//   K::Vector, K::Load(p): a row of lanes held for the last wheel;
//   K::Fits(prefix, threshold, use): true when no lane of prefix + use
//     exceeds threshold.
#pragma once

#include <cstdint>

#include "optimise/enumeration_core.h"

namespace qor {
namespace odometer {

struct Frame {
  const EnumerationTables* t;
  std::int64_t* dataPointCount;
  float* bestNpv;
  std::int32_t* bestPosition;
  std::int32_t* position;
  std::int64_t checkpointEvery;
  CheckpointFn checkpoint;
  void* context;
  EnumerationProgress* progress;  // handed to checkpoint
};

template <class K>
void Run(const Frame& f) {
  const EnumerationTables& t = *f.t;
  const int levels = t.levels;
  const int last = levels - 1;
  const int budgets = t.budgets;
  std::int32_t* pos = f.position;
  std::int32_t* bestPos = f.bestPosition;
  float bestNpv = *f.bestNpv;
  std::int64_t count = *f.dataPointCount;
  std::int64_t untilCheckpoint = f.checkpointEvery > 0 ? f.checkpointEvery : INT64_MAX;

  // Row j + 1 holds the partial sums of levels 0..j; row 0 is zero.
  alignas(64) float partialUse[kMaxEnumerationLevels + 1][kEnumerationLanes] = {};
  float partialNpv[kMaxEnumerationLevels + 1] = {};

  auto store = [&] {
    *f.bestNpv = bestNpv;
    *f.dataPointCount = count;
  };

  int j = 0;
  for (;;) {
    bool cut = false;
    for (; j < last; ++j) {
      const int a = pos[j] - 1;
      partialNpv[j + 1] = partialNpv[j] + t.npv[j][a];
      if (!K::Step(partialUse[j], t.use[j][a], t.threshold[j], partialUse[j + 1], budgets)) {
        cut = true;
        break;
      }
    }
    if (!cut) {
      // The last wheel turns through all its remaining alternatives.
      const typename K::Vector prefix = K::Load(partialUse[last], budgets);
      const typename K::Vector limit = K::Load(t.threshold[last], budgets);
      const float prefixNpv = partialNpv[last];
      const float* npvRow = t.npv[last];
      for (int a = pos[last]; a >= 1; --a) {
        if (!K::Fits(prefix, limit, t.use[last][a - 1], budgets)) continue;
        const float total = prefixNpv + npvRow[a - 1];
        if (total > bestNpv) {
          bestNpv = total;
          for (int k = 0; k < last; ++k) bestPos[k] = pos[k];
          bestPos[last] = a;
        }
        ++count;
        if (--untilCheckpoint == 0) {
          untilCheckpoint = f.checkpointEvery;
          pos[last] = a;
          store();
          f.checkpoint(f.context, *f.progress);
        }
      }
      pos[last] = t.alternatives[last];
      if (last == 0) break;
      j = last - 1;
    }
    // Advance at level j.
    for (;;) {
      if (--pos[j] >= 1) break;
      pos[j] = t.alternatives[j];
      if (j == 0) {
        store();
        return;
      }
      --j;
    }
  }
  store();
}

}  // namespace odometer
}  // namespace qor
