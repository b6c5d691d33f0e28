// The odometer loop of the total enumeration, written once for every budget
// kernel. Included by the translation units that instantiate it (the vector
// one compiles it for its own instruction set), so it uses nothing but the
// kernel and raw arrays.
//
// A kernel K provides a row of lanes K::Vector and
//   K::Load(p, budgets)         the lanes at p;
//   K::Add(v, use, budgets)     v + use lane by lane, one binary32 rounding each;
//   K::Over(v, limit, budgets)  true when some lane of v exceeds limit[lane];
//   K::Store(p, v, budgets).
//
// The last wheels (NestedLevels) turn in nested loops with their partial sums
// held in the kernel's rows; the wheels above them step through a table of
// partial sums. Both follow one rule: a cut-off at a level advances that
// level, and a wheel that has run through starts again at its highest
// alternative and advances the one above it. Below a prefix within
// t.fitLimit every completion fits, so the wheels there turn in the same
// order adding NPVs only; each of their upper steps is still a step for the
// watch, and checkpoints fall after the same counted combinations.
//
// A part of the odometer holds its first fixedLevels wheels where they
// stand and ends when the wheel below them has run through (or at once,
// when those wheels' prefix is cut off): one chunk of a run spread over
// several workers.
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
  const EnumerationWatch* watch;  // nullptr or one with a look function
  int fixedLevels = 0;            // wheels held where they stand
  // Fitting combinations until the first checkpoint (then checkpointEvery).
  std::int64_t firstCheckpoint = 0;
};

// Shows the positions to the watch; true when the run is to stop there.
inline bool Watch(const Frame& f, const std::int32_t* pos) {
  if (f.watch->look != nullptr) f.watch->look(f.watch->context, pos);
  return f.watch->stop != nullptr && f.watch->stop->load(std::memory_order_relaxed) != 0;
}

struct State {
  const Frame* f;
  const EnumerationTables* t;
  int last;
  int budgets;
  std::int32_t* pos;
  std::int32_t* bestPos;
  float bestNpv;
  std::int64_t count;
  std::int64_t untilCheckpoint;

  // A complete fitting combination with the last wheel at a.
  [[gnu::always_inline]] inline void Counted(float total, int a) {
    if (total > bestNpv) {
      bestNpv = total;
      for (int k = 0; k < last; ++k) bestPos[k] = pos[k];
      bestPos[last] = a;
    }
    ++count;
    if (--untilCheckpoint == 0) {
      untilCheckpoint = f->checkpointEvery;
      pos[last] = a;
      *f->bestNpv = bestNpv;
      *f->dataPointCount = count;
      f->checkpoint(f->context, *f->progress);
    }
  }
};

// Turns the wheels level .. last, D of them, from their positions, below a
// prefix that fits as far as it goes.
template <class K, int D>
struct Nest {
  [[gnu::always_inline]] static inline void Turn(State& st, int level, const typename K::Vector& prefix, float prefixNpv) {
    const EnumerationTables& t = *st.t;
    for (int a = st.pos[level]; a >= 1; --a) {
      const typename K::Vector sum = K::Add(prefix, t.use[level][a - 1], st.budgets);
      if (K::Over(sum, t.threshold[level], st.budgets)) continue;
      st.pos[level] = a;
      Nest<K, D - 1>::Turn(st, level + 1, sum, prefixNpv + t.npv[level][a - 1]);
    }
    st.pos[level] = t.alternatives[level];
  }
};

template <class K>
struct Nest<K, 1> {
  [[gnu::always_inline]] static inline void Turn(State& st, int level, const typename K::Vector& prefix, float prefixNpv) {
    const EnumerationTables& t = *st.t;
    for (int a = st.pos[level]; a >= 1; --a) {
      if (K::Over(K::Add(prefix, t.use[level][a - 1], st.budgets), t.threshold[level], st.budgets))
        continue;
      st.Counted(prefixNpv + t.npv[level][a - 1], a);
    }
    st.pos[level] = t.alternatives[level];
  }
};

// Turns the wheels level .. last, D of them, from their positions, below a
// prefix whose every completion fits: nothing to add but the NPVs. Keyed on
// the kernel like the rest, so that each instruction set keeps its own copy.
template <class K, int D>
struct FitNest {
  [[gnu::always_inline]] static inline void Turn(State& st, int level, float prefixNpv) {
    const EnumerationTables& t = *st.t;
    for (int a = st.pos[level]; a >= 1; --a) {
      st.pos[level] = a;
      FitNest<K, D - 1>::Turn(st, level + 1, prefixNpv + t.npv[level][a - 1]);
    }
    st.pos[level] = t.alternatives[level];
  }
};

template <class K>
struct FitNest<K, 1> {
  [[gnu::always_inline]] static inline void Turn(State& st, int level, float prefixNpv) {
    const EnumerationTables& t = *st.t;
    const float* npv = t.npv[level];
    const int n = st.pos[level];
    if (st.untilCheckpoint > n) {
      // No checkpoint falls among these: count them at once.
      float best = st.bestNpv;
      int bestA = 0;
      for (int a = n; a >= 1; --a) {
        const float total = prefixNpv + npv[a - 1];
        if (total > best) best = total, bestA = a;
      }
      if (bestA != 0) {
        st.bestNpv = best;
        for (int k = 0; k < st.last; ++k) st.bestPos[k] = st.pos[k];
        st.bestPos[st.last] = bestA;
      }
      st.count += n;
      st.untilCheckpoint -= n;
    } else {
      for (int a = n; a >= 1; --a) st.Counted(prefixNpv + npv[a - 1], a);
    }
    st.pos[level] = t.alternatives[level];
  }
};

template <class K, int D>
void RunNested(const Frame& f) {
  const EnumerationTables& t = *f.t;
  State st{&f,
           &t,
           t.levels - 1,
           t.budgets,
           f.position,
           f.bestPosition,
           *f.bestNpv,
           *f.dataPointCount,
           f.checkpointEvery > 0 ? f.firstCheckpoint : INT64_MAX};
  const int nb = t.budgets;
  const int top = t.levels - D;  // the first of the nested wheels
  const int fixed = f.fixedLevels;  // REQUIRES: fixed <= top
  std::int32_t* pos = f.position;

  // Row j holds the partial sums of levels 0..j-1; row 0 is zero.
  alignas(64) float partialUse[kMaxEnumerationLevels + 1][kEnumerationLanes] = {};
  float partialNpv[kMaxEnumerationLevels + 1] = {};

  // One decrement per step of the upper wheels; never reaches 0 unwatched.
  std::int64_t untilWatch = f.watch != nullptr ? kWatchSteps : INT64_MAX;

  // A start inside a block of combinations that is cut off at some level
  // goes on with the wheels below that level at their highest, as when the
  // block is reached in the course of a run; otherwise they would start the
  // next block where the start left them.
  {
    typename K::Vector sum = K::Load(partialUse[0], nb);
    for (int k = 0; k < t.levels; ++k) {
      sum = K::Add(sum, t.use[k][pos[k] - 1], nb);
      if (K::Over(sum, t.threshold[k], nb)) {
        for (int m = k + 1 > fixed ? k + 1 : fixed; m < t.levels; ++m) pos[m] = t.alternatives[m];
        break;
      }
    }
  }

  int j = 0;
  for (;;) {
    if (--untilWatch == 0) {
      untilWatch = kWatchSteps;
      if (Watch(f, pos)) goto stopped;
    }
    bool cut = false;
    for (; j < top; ++j) {
      const int a = pos[j] - 1;
      partialNpv[j + 1] = partialNpv[j] + t.npv[j][a];
      const typename K::Vector sum = K::Add(K::Load(partialUse[j], nb), t.use[j][a], nb);
      K::Store(partialUse[j + 1], sum, nb);
      if (K::Over(sum, t.threshold[j], nb)) {
        cut = true;
        break;
      }
      if (j + 1 < top && j + 1 >= fixed && t.fitTest && !K::Over(sum, t.fitLimit[j + 1], nb)) {
        // Every completion fits: the upper wheels below j turn on NPVs
        // alone, each of their steps still one step for the watch (this
        // one already counted), and the odometer goes on by advancing j.
        const int lo = j + 1;
        int k = lo;
        for (;;) {
          for (; k < top; ++k) partialNpv[k + 1] = partialNpv[k] + t.npv[k][pos[k] - 1];
          FitNest<K, D>::Turn(st, top, partialNpv[top]);
          for (k = top - 1;; --k) {
            if (--pos[k] >= 1) break;
            pos[k] = t.alternatives[k];
            if (k == lo) goto subtreeDone;
          }
          if (--untilWatch == 0) {
            untilWatch = kWatchSteps;
            if (Watch(f, pos)) goto stopped;
          }
        }
      subtreeDone:
        cut = true;
        break;
      }
    }
    if (!cut) {
      const typename K::Vector prefix = K::Load(partialUse[top], nb);
      if (t.fitTest && !K::Over(prefix, t.fitLimit[top], nb))
        FitNest<K, D>::Turn(st, top, partialNpv[top]);
      else
        Nest<K, D>::Turn(st, top, prefix, partialNpv[top]);
      if (top == fixed) break;
      j = top - 1;
    }
    // Advance at level j; a held wheel ends the part instead.
    if (j < fixed) break;
    for (;;) {
      if (--pos[j] >= 1) break;
      pos[j] = t.alternatives[j];
      if (j == fixed) goto done;
      --j;
    }
  }
done:
  *f.bestNpv = st.bestNpv;
  *f.dataPointCount = st.count;
  return;
stopped:
  *f.bestNpv = st.bestNpv;
  *f.dataPointCount = st.count;
  f.progress->stopped = true;
}

template <class K>
void Run(const Frame& f) {
  switch (NestedLevels(*f.t)) {
    case 1: return RunNested<K, 1>(f);
    case 2: return RunNested<K, 2>(f);
    case 3: return RunNested<K, 3>(f);
    case 4: return RunNested<K, 4>(f);
    default: return RunNested<K, 5>(f);
  }
}

}  // namespace odometer
}  // namespace qor
