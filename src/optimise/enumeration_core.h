// The odometer of the total enumeration, on flat tables of its own so that
// the innermost loop touches nothing else. Combinations are visited with the
// last wheel (the last candidate) turning fastest and every wheel counting
// down from its highest alternative; NPVs and uses are summed in binary32,
// level by level in candidate order, and a combination fits when its
// complete sums stay within the slack at every budget. The first visited of
// equal totals stays the best.
//
// A combination is cut off at a level only when no completion of it can
// fit: when no later level can have a negative need at a budget, that is the
// plain test "partial sum > slack"; otherwise the partial sum must exceed
// the slack less the most the later levels can free, plus a margin for the
// rounding of the sums still to come. Which combinations fit, the order of
// the visit and the count of fitting combinations are the same either way.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "optimise/optimiser_state.h"

namespace qor {

inline constexpr int kMaxEnumerationLevels = 20;
inline constexpr int kEnumerationLanes = kMaxBudgets;  // 24, the unused ones padded

struct EnumerationTables {
  int levels = 0;   // candidates, 1..20
  // Budgets that may bind, 1..24, first: BuildEnumerationTables leaves out
  // those that no combination can exceed.
  int budgets = 0;
  std::array<int, kMaxEnumerationLevels> alternatives{};
  // Level j (0-based), alternative a (0-based). Lanes beyond budgets hold
  // use 0 and threshold +infinity.
  alignas(64) float npv[kMaxEnumerationLevels][kMaxAlternatives];
  alignas(64) float use[kMaxEnumerationLevels][kMaxAlternatives][kEnumerationLanes];
  // The partial use at level j is cut off when it exceeds this.
  alignas(64) float threshold[kMaxEnumerationLevels][kEnumerationLanes];
  alignas(64) float slack[kEnumerationLanes];
  // When the partial use of levels 0..j-1 stays within fitLimit[j] at every
  // lane, every completion of it fits: the later levels at their largest
  // use, with a margin for the rounding of the sums still to come, stay
  // within the slack. Only meaningful when fitTest, which needs every use
  // finite so that no partial sum can be NaN.
  alignas(64) float fitLimit[kMaxEnumerationLevels][kEnumerationLanes];
  bool fitTest = false;
};

struct EnumerationProgress {
  std::int64_t dataPointCount = 0;
  float bestNpv = -10000000000.0f;
  // Alternatives, 1-based; bestPosition 0 = no fitting combination yet.
  std::array<std::int32_t, kMaxEnumerationLevels> bestPosition{};
  std::array<std::int32_t, kMaxEnumerationLevels> position{};
  bool stopped = false;  // the watch's stop ended the run before its end
};

// Called with the progress after the counted combination that completes
// every checkpointEvery fitting combinations.
using CheckpointFn = void (*)(void* context, const EnumerationProgress& progress);

// REQUIRES: 1 <= s.candidateCount <= 20, every candidate with 1..17
// alternatives, 1 <= budgets <= 24.
void BuildEnumerationTables(const OptimiserState& s, int budgets, EnumerationTables* t);

// The start of a fresh run: every wheel at its highest alternative.
EnumerationProgress FreshProgress(const EnumerationTables& t);

// True when positions lie within the wheels and the best combination either
// is none (all 0, bestNpv at its start) or fits and sums exactly to bestNpv.
bool ProgressFits(const EnumerationTables& t, const EnumerationProgress& p);

// kAuto takes the vector kernel where the processor has one; tests force
// either to show that both visit and choose alike.
enum class EnumerationKernel { kAuto, kPlain, kVector };

// The innermost wheels turn in nested loops: three of them (fewer when there
// are fewer), and up to five while those turned hold fewer than 27
// combinations between them, so that each step of the wheels above does
// enough work.
inline int NestedLevels(const EnumerationTables& t) {
  int d = t.levels < 3 ? t.levels : 3;
  int inner = 1;
  for (int j = t.levels - d; j < t.levels; ++j) inner *= t.alternatives[j];
  while (d < 5 && d < t.levels && inner < 27) inner *= t.alternatives[t.levels - ++d];
  return d;
}

// Looks at a running enumeration, for a progress display: called once every
// kWatchSteps steps of the wheels above the nested ones, with the
// positions as they stand (those wheels at their current alternatives, the
// innermost ones back at their highest). Every combination that the odometer
// visits before these positions has then been dealt with. The calls are
// rare enough to cost nothing measurable; what they do is the caller's.
//
// At the same points the run stops when *stop is non-zero: the progress then
// holds these positions (the next combination to visit), the count and the
// best of everything visited before them, and stopped is set. A run resumed
// from that progress ends as an unstopped one would have.
inline constexpr std::int64_t kWatchSteps = 4096;
struct EnumerationWatch {
  void (*look)(void* context, const std::int32_t* position) = nullptr;
  void* context = nullptr;
  const std::atomic<int>* stop = nullptr;
};

// Runs the odometer from p->position (that combination included) to its
// end. checkpointEvery 0: no checkpoints. watch nullptr: nobody looks.
void RunEnumeration(const EnumerationTables& t, EnumerationProgress* p,
                    std::int64_t checkpointEvery, CheckpointFn checkpoint, void* context,
                    EnumerationKernel kernel = EnumerationKernel::kAuto,
                    const EnumerationWatch* watch = nullptr);

// A part may hold at most the wheels above the nested ones.
inline int MostFixedLevels(const EnumerationTables& t) { return t.levels - NestedLevels(t); }

// Runs one part of the odometer: from p->position (that combination
// included) until the wheel below the first fixedLevels has run through,
// those wheels staying where they stand (a prefix of them that is cut off
// ends the part at once). The first checkpoint falls after firstCheckpoint
// fitting combinations, the later ones every checkpointEvery. A stop leaves
// p as RunEnumeration's does.
// REQUIRES: 0 <= fixedLevels <= MostFixedLevels(t); firstCheckpoint >= 1
// when checkpointEvery > 0.
void RunEnumerationPart(const EnumerationTables& t, EnumerationProgress* p, int fixedLevels,
                        std::int64_t checkpointEvery, std::int64_t firstCheckpoint,
                        CheckpointFn checkpoint, void* context, EnumerationKernel kernel,
                        const EnumerationWatch* watch);

}  // namespace qor
