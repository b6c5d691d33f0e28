// The subtree fit test lets the odometer turn the wheels below a prefix on
// NPVs alone when every completion of that prefix fits. Switching it off
// (fitTest false) leaves the general loop, so every run here is compared
// with that one: the same count, best, checkpoints and looks of the watch.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "optimise/enumeration_core.h"
#include "optimise/optimiser_state.h"

namespace qor {
namespace {

struct Snapshot {
  std::int64_t count;
  float bestNpv;
  std::array<std::int32_t, kMaxEnumerationLevels> bestPosition;
  std::array<std::int32_t, kMaxEnumerationLevels> position;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(const EnumerationProgress& p) {
  return {p.dataPointCount, p.bestNpv, p.bestPosition, p.position};
}

struct Trace {
  std::vector<Snapshot> checkpoints;
  std::vector<std::vector<std::int32_t>> looks;
  Snapshot end{};
  int levels = 0;
};

void Checkpoint(void* context, const EnumerationProgress& p) {
  static_cast<Trace*>(context)->checkpoints.push_back(Snap(p));
}

void Look(void* context, const std::int32_t* position) {
  auto* run = static_cast<Trace*>(context);
  run->looks.emplace_back(position, position + run->levels);
}

Trace Enumerate(const EnumerationTables& t, std::int64_t every, EnumerationKernel kernel,
              const EnumerationProgress& from) {
  Trace run;
  run.levels = t.levels;
  EnumerationWatch watch;
  watch.look = &Look;
  watch.context = &run;
  EnumerationProgress p = from;
  RunEnumeration(t, &p, every, &Checkpoint, &run, kernel, &watch);
  run.end = Snap(p);
  return run;
}

void ExpectSame(const Trace& fast, const Trace& general, int trial) {
  ASSERT_EQ(fast.end, general.end) << "trial " << trial;
  ASSERT_EQ(fast.checkpoints, general.checkpoints) << "trial " << trial;
  ASSERT_EQ(fast.looks, general.looks) << "trial " << trial;
}

// Random problems whose slacks lie near the sums of random combinations (one
// float either side, or with room to spare), so that the fit test passes at
// every depth, fails by a hair, and meets negative needs and ties.
TEST(EnumerationFit, VisitsCountsAndChoosesAsTheGeneralLoop) {
  std::mt19937 rng(31);
  auto o = std::make_unique<OptimiserState>();
  int fastRuns = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 9);
    const int budgets = trial % 5 == 0 ? 24 : 1 + static_cast<int>(rng() % 8);
    const bool negatives = trial % 3 == 1;
    const bool ties = trial % 4 == 0;
    o->candidateCount = n;
    for (int k = 1; k <= n; ++k) {
      o->candidateAlternatives(k) = 1 + static_cast<int>(rng() % 4);
      for (int a = 1; a <= o->candidateAlternatives(k); ++a) {
        o->Candidate(k, a, 0) = ties ? static_cast<float>(rng() % 3)
                                     : std::uniform_real_distribution<float>(-50, 200)(rng);
        for (int i = 1; i <= budgets; ++i) {
          float u = std::uniform_real_distribution<float>(0, 10)(rng);
          if (negatives && rng() % 3 == 0) u = -u * 0.7f;
          o->Candidate(k, a, i) = u;
        }
      }
    }
    for (int i = 1; i <= budgets; ++i) {
      float sum = 0.0f;
      for (int k = 1; k <= n; ++k)
        sum = sum + o->Candidate(k, 1 + static_cast<int>(rng() % o->candidateAlternatives(k)), i);
      switch (rng() % 4) {
        case 0: o->slack(i) = std::nextafter(sum, -INFINITY); break;
        case 1: o->slack(i) = sum; break;
        case 2: o->slack(i) = sum + 10.0f; break;
        default: o->slack(i) = 1000.0f; break;
      }
    }
    auto t = std::make_unique<EnumerationTables>();
    BuildEnumerationTables(*o, budgets, t.get());
    auto general = std::make_unique<EnumerationTables>(*t);
    general->fitTest = false;
    bool allFit = true;
    for (int i = 0; i < budgets; ++i) allFit = allFit && 0.0f <= t->fitLimit[0][i];
    fastRuns += allFit;

    const std::int64_t every = 1 + static_cast<std::int64_t>(rng() % 40);
    for (EnumerationKernel kernel : {EnumerationKernel::kPlain, EnumerationKernel::kVector}) {
      const EnumerationProgress fresh = FreshProgress(*t);
      const Trace expected = Enumerate(*general, every, kernel, fresh);
      ExpectSame(Enumerate(*t, every, kernel, fresh), expected, trial);
      // Resumed from a checkpoint, part way through some subtree.
      if (!expected.checkpoints.empty()) {
        const Snapshot& c = expected.checkpoints[rng() % expected.checkpoints.size()];
        EnumerationProgress from;
        from.dataPointCount = c.count;
        from.bestNpv = c.bestNpv;
        from.bestPosition = c.bestPosition;
        from.position = c.position;
        // The checkpoint's own combination is counted again on resumption,
        // by both alike.
        ExpectSame(Enumerate(*t, every, kernel, from), Enumerate(*general, every, kernel, from),
                   trial);
      }
    }
  }
  EXPECT_GT(fastRuns, 8);   // the fit test took over the whole run in many problems
}

// Twelve wheels of three alternatives: 19,683 upper steps, enough for the
// watch to look. Every combination fits below some prefixes and not below
// others; the looks and checkpoints fall where the general loop has them.
TEST(EnumerationFit, WatchAndCheckpointsFallAsInTheGeneralLoop) {
  std::mt19937 rng(5);
  auto o = std::make_unique<OptimiserState>();
  o->candidateCount = 12;
  for (int k = 1; k <= 12; ++k) {
    o->candidateAlternatives(k) = 3;
    for (int a = 1; a <= 3; ++a) {
      o->Candidate(k, a, 0) = std::uniform_real_distribution<float>(-20, 100)(rng);
      for (int i = 1; i <= 4; ++i)
        o->Candidate(k, a, i) = std::uniform_real_distribution<float>(0, 10)(rng);
    }
  }
  for (float slack : {1000.0f, 90.0f, 60.0f}) {
    for (int i = 1; i <= 4; ++i) o->slack(i) = slack;
    auto t = std::make_unique<EnumerationTables>();
    BuildEnumerationTables(*o, 4, t.get());
    auto general = std::make_unique<EnumerationTables>(*t);
    general->fitTest = false;
    for (EnumerationKernel kernel : {EnumerationKernel::kPlain, EnumerationKernel::kVector}) {
      const EnumerationProgress fresh = FreshProgress(*t);
      const Trace expected = Enumerate(*general, 1000, kernel, fresh);
      if (slack == 1000.0f) {
        EXPECT_EQ(expected.looks.size(), 19683u / kWatchSteps);
      }
      ExpectSame(Enumerate(*t, 1000, kernel, fresh), expected, static_cast<int>(slack));
    }
  }
}

// Budgets that no combination can exceed are left out of the tables; what
// fits, the count and the winner are those of every budget judged.
TEST(EnumerationFit, LeavesOutBudgetsNoCombinationCanExceed) {
  struct Case {
    std::array<float, 4> slack;
    int kept;
  };
  const Case cases[] = {{{1000, 1000, 1000, 1000}, 1}, {{1000, 20, 1000, 1000}, 1},
                        {{20, 1000, 25, 1000}, 2}, {{20, 22, 25, 30}, 4}};
  auto o = std::make_unique<OptimiserState>();
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> value(0.0f, 10.0f);
  o->candidateCount = 6;
  for (int k = 1; k <= 6; ++k) {
    o->candidateAlternatives(k) = 3;
    for (int a = 1; a <= 3; ++a)
      for (int i = 0; i <= 4; ++i) o->Candidate(k, a, i) = value(rng);
  }
  for (const Case& c : cases) {
    for (int i = 1; i <= 4; ++i) o->slack(i) = c.slack[i - 1];
    auto t = std::make_unique<EnumerationTables>();
    BuildEnumerationTables(*o, 4, t.get());
    EXPECT_EQ(t->budgets, c.kept) << c.slack[1];
    // Every combination judged on all four budgets, in visit order.
    std::int64_t count = 0;
    float best = EnumerationProgress().bestNpv;
    std::array<std::int32_t, kMaxEnumerationLevels> bestPosition{};
    std::array<std::int32_t, kMaxEnumerationLevels> pos{};
    for (int k = 0; k < 6; ++k) pos[k] = 3;
    for (;;) {
      float npv = 0.0f, use[4] = {};
      for (int k = 0; k < 6; ++k) {
        npv = npv + o->Candidate(k + 1, pos[k], 0);
        for (int i = 0; i < 4; ++i) use[i] = use[i] + o->Candidate(k + 1, pos[k], i + 1);
      }
      bool fits = true;
      for (int i = 0; i < 4; ++i) fits = fits && !(use[i] > c.slack[i]);
      if (fits && ++count > 0 && npv > best) best = npv, bestPosition = pos;
      int k = 5;
      while (k >= 0 && --pos[k] < 1) pos[k] = 3, --k;
      if (k < 0) break;
    }
    for (EnumerationKernel kernel : {EnumerationKernel::kPlain, EnumerationKernel::kVector}) {
      EnumerationProgress p = FreshProgress(*t);
      RunEnumeration(*t, &p, 0, nullptr, nullptr, kernel);
      EXPECT_EQ(p.dataPointCount, count) << c.slack[1];
      EXPECT_EQ(p.bestNpv, best) << c.slack[1];
      EXPECT_EQ(p.bestPosition, bestPosition) << c.slack[1];
    }
  }
}

// A use that is not finite turns the fit test off rather than let a NaN
// partial sum pass it.
TEST(EnumerationFit, IsOffWhenAUseIsNotFinite) {
  auto o = std::make_unique<OptimiserState>();
  o->candidateCount = 2;
  for (int k = 1; k <= 2; ++k) {
    o->candidateAlternatives(k) = 2;
    for (int a = 1; a <= 2; ++a) o->Candidate(k, a, 0) = 1.0f, o->Candidate(k, a, 1) = 1.0f;
  }
  o->slack(1) = 100.0f;
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(*o, 1, t.get());
  EXPECT_TRUE(t->fitTest);
  o->Candidate(2, 1, 1) = NAN;
  BuildEnumerationTables(*o, 1, t.get());
  EXPECT_FALSE(t->fitTest);
  EnumerationProgress p = FreshProgress(*t);
  RunEnumeration(*t, &p, 0, nullptr, nullptr);
  EXPECT_EQ(p.dataPointCount, 4);  // a NaN sum never exceeds the slack
}

}  // namespace
}  // namespace qor
