// A run may start at any combination: a resumed checkpoint, the frontier of
// a stopped run, a chunk of the workers. From any start it must count
// exactly the fitting combinations that the odometer visits from there on,
// including when the start lies in a block that a budget cuts off.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "optimise/enumeration_core.h"
#include "optimise/optimiser_state.h"

namespace qor {
namespace {

constexpr EnumerationKernel kKernels[] = {EnumerationKernel::kPlain, EnumerationKernel::kVector};

struct Visit {
  std::vector<std::array<std::int32_t, kMaxEnumerationLevels>> positions;
  std::vector<bool> fits;
};

// Every combination in visit order and whether its complete sums fit.
Visit Everything(const EnumerationTables& t) {
  Visit v;
  EnumerationProgress p = FreshProgress(t);
  std::array<std::int32_t, kMaxEnumerationLevels> pos = p.position;
  for (;;) {
    float use[kEnumerationLanes] = {};
    for (int j = 0; j < t.levels; ++j)
      for (int i = 0; i < t.budgets; ++i) use[i] = use[i] + t.use[j][pos[j] - 1][i];
    bool fits = true;
    for (int i = 0; i < t.budgets; ++i) fits = fits && !(use[i] > t.slack[i]);
    v.positions.push_back(pos);
    v.fits.push_back(fits);
    int j = t.levels - 1;
    while (j >= 0 && --pos[j] < 1) pos[j] = t.alternatives[j], --j;
    if (j < 0) return v;
  }
}

TEST(EnumerationStart, AnyStartCountsEveryLaterFittingCombination) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 12; ++trial) {
    auto o = std::make_unique<OptimiserState>();
    const int levels = 5 + trial % 3;  // upper wheels above the nested three
    const int budgets = 1 + trial % 4;
    o->candidateCount = levels;
    for (int k = 1; k <= levels; ++k) {
      o->candidateAlternatives(k) = 2 + static_cast<int>(rng() % 3);
      for (int a = 1; a <= o->candidateAlternatives(k); ++a) {
        o->Candidate(k, a, 0) = static_cast<float>(rng() % 5);
        for (int i = 1; i <= budgets; ++i) {
          float u = std::uniform_real_distribution<float>(0.0f, 10.0f)(rng);
          if (trial % 2 == 1 && rng() % 3 == 0) u = -u;
          o->Candidate(k, a, i) = u;
        }
      }
    }
    for (int i = 1; i <= budgets; ++i) o->slack(i) = 2.0f * levels;
    auto t = std::make_unique<EnumerationTables>();
    BuildEnumerationTables(*o, budgets, t.get());
    const Visit v = Everything(*t);
    std::int64_t later = 0;
    for (std::size_t m = v.positions.size(); m-- > 0;) {
      later += v.fits[m] ? 1 : 0;
      for (EnumerationKernel kernel : kKernels) {
        EnumerationProgress p = FreshProgress(*t);
        p.position = v.positions[m];
        RunEnumeration(*t, &p, 0, nullptr, nullptr, kernel);
        ASSERT_EQ(p.dataPointCount, later) << "trial " << trial << ", start " << m;
      }
    }
  }
}

}  // namespace
}  // namespace qor
