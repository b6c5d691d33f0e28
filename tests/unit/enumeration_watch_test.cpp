// The watch of a running enumeration (the progress line's source): it must
// see the odometer move forwards, and watching must not change what the
// enumeration counts or chooses.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

#include "optimise/enumeration_core.h"
#include "optimise/optimiser_state.h"

namespace qor {
namespace {

constexpr int kBudgets = 4;
constexpr int kCandidates = 12;
constexpr int kAlternatives = 3;  // 531,441 combinations, 19,683 upper steps

std::unique_ptr<EnumerationTables> Tables(float slack) {
  auto o = std::make_unique<OptimiserState>();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> npv(-20.0f, 100.0f), use(0.0f, 10.0f);
  o->candidateCount = kCandidates;
  for (int k = 1; k <= kCandidates; ++k) {
    o->candidateAlternatives(k) = kAlternatives;
    for (int a = 1; a <= kAlternatives; ++a) {
      o->Candidate(k, a, 0) = npv(rng);
      for (int i = 1; i <= kBudgets; ++i) o->Candidate(k, a, i) = use(rng);
    }
  }
  for (int i = 1; i <= kBudgets; ++i) o->slack(i) = slack;
  auto t = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(*o, kBudgets, t.get());
  return t;
}

// The combinations visited before the positions, as the progress line counts.
double Done(const std::vector<std::int32_t>& position) {
  double done = 0.0;
  for (std::int32_t p : position) done = done * kAlternatives + (kAlternatives - p);
  return done;
}

struct Looks {
  std::vector<std::vector<std::int32_t>> positions;
};

void Look(void* context, const std::int32_t* position) {
  static_cast<Looks*>(context)->positions.emplace_back(position, position + kCandidates);
}

TEST(EnumerationWatch, SeesTheOdometerMoveForwardAndChangesNothing) {
  // Every combination fitting, and a budget that cuts most of them off.
  for (float slack : {1000.0f, 40.0f}) {
    for (EnumerationKernel kernel : {EnumerationKernel::kPlain, EnumerationKernel::kAuto}) {
      auto t = Tables(slack);
      EnumerationProgress plain = FreshProgress(*t);
      RunEnumeration(*t, &plain, 0, nullptr, nullptr, kernel);

      Looks looks;
      EnumerationWatch watch;
      watch.look = &Look;
      watch.context = &looks;
      EnumerationProgress watched = FreshProgress(*t);
      RunEnumeration(*t, &watched, 0, nullptr, nullptr, kernel, &watch);

      EXPECT_EQ(watched.dataPointCount, plain.dataPointCount) << slack;
      EXPECT_EQ(watched.bestNpv, plain.bestNpv) << slack;
      EXPECT_EQ(watched.bestPosition, plain.bestPosition) << slack;

      // 19,683 steps of the upper nine wheels when all fit, one look per
      // 4096; cut-offs skip steps, and with them looks.
      if (slack == 1000.0f) {
        EXPECT_EQ(looks.positions.size(), 19683u / kWatchSteps);
      }
      EXPECT_LE(looks.positions.size(), 19683u / kWatchSteps) << slack;
      double before = -1.0;
      for (const auto& p : looks.positions) {
        for (std::int32_t a : p) {
          EXPECT_GE(a, 1);
          EXPECT_LE(a, kAlternatives);
        }
        // The innermost three wheels are back at their highest alternative.
        for (int k = kCandidates - 3; k < kCandidates; ++k) EXPECT_EQ(p[k], kAlternatives);
        EXPECT_GT(Done(p), before);
        before = Done(p);
      }
      EXPECT_LT(before, 531441.0);
    }
  }
}

// Raises the stop at the given look, as a signal handler would.
struct StopAt {
  int looksLeft;
  std::atomic<int>* stop;
};

void CountDownToStop(void* context, const std::int32_t*) {
  auto* c = static_cast<StopAt*>(context);
  if (--c->looksLeft == 0) c->stop->store(1);
}

TEST(EnumerationWatch, StopsWhereAResumedRunEndsAsAnUnstoppedOne) {
  for (float slack : {1000.0f, 60.0f}) {
    for (EnumerationKernel kernel : {EnumerationKernel::kPlain, EnumerationKernel::kAuto}) {
      auto t = Tables(slack);
      EnumerationProgress plain = FreshProgress(*t);
      RunEnumeration(*t, &plain, 0, nullptr, nullptr, kernel);

      std::atomic<int> stop{0};
      StopAt stopAt{1, &stop};
      EnumerationWatch watch;
      watch.look = &CountDownToStop;
      watch.context = &stopAt;
      watch.stop = &stop;
      EnumerationProgress p = FreshProgress(*t);
      RunEnumeration(*t, &p, 0, nullptr, nullptr, kernel, &watch);
      ASSERT_TRUE(p.stopped) << slack;
      EXPECT_LT(p.dataPointCount, plain.dataPointCount) << slack;
      EXPECT_TRUE(ProgressFits(*t, p)) << slack;

      // Resumed from where it stopped, every combination is counted once.
      stop.store(0);
      p.stopped = false;
      RunEnumeration(*t, &p, 0, nullptr, nullptr, kernel, &watch);
      EXPECT_FALSE(p.stopped);
      EXPECT_EQ(p.dataPointCount, plain.dataPointCount) << slack;
      EXPECT_EQ(p.bestNpv, plain.bestNpv) << slack;
      EXPECT_EQ(p.bestPosition, plain.bestPosition) << slack;
    }
  }
}

TEST(EnumerationWatch, IsNotCalledForSmallRuns) {
  // Four wheels: the upper one steps three times, far below one look.
  auto t = Tables(1000.0f);
  t->levels = 4;
  Looks looks;
  EnumerationWatch watch;
  watch.look = &Look;
  watch.context = &looks;
  EnumerationProgress p = FreshProgress(*t);
  RunEnumeration(*t, &p, 0, nullptr, nullptr, EnumerationKernel::kAuto, &watch);
  EXPECT_EQ(p.dataPointCount, 81);
  EXPECT_TRUE(looks.positions.empty());
}

}  // namespace
}  // namespace qor
