#include "optimise/rounding_allowance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace qor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A fixed sequence of numbers, the same on every platform.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  double Uniform(double lo, double hi) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<double>(state_ >> 11) * 0x1p-53;
  }

 private:
  std::uint64_t state_;
};

// The binary32 sum in order and its exact value (long double holds every
// partial sum of these figures exactly).
struct Sums {
  float rounded = 0.0f;
  long double exact = 0.0L;
};

Sums Add(const std::vector<float>& figures) {
  Sums s;
  for (float v : figures) {
    s.rounded = s.rounded + v;
    s.exact += v;
  }
  return s;
}

TEST(RoundingAllowance, LowestBitOfWholeAndFractionalFigures) {
  EXPECT_EQ(LowestBit(1.0f), 0);
  EXPECT_EQ(LowestBit(12.0f), 2);
  EXPECT_EQ(LowestBit(-0.75f), -2);
  EXPECT_EQ(LowestBit(0x1p-140f), -140);  // subnormal
}

TEST(RoundingAllowance, WholeNumbersBelowTwoToTheTwentyFourthAreExact) {
  std::vector<double> largest(400, 40000.0);  // 1.6e7 < 2^24
  bool exact = true;
  const double error = SumErrorBound(largest, 0, kInf, &exact);
  EXPECT_TRUE(exact);
  EXPECT_LT(error, 1.0);  // only the margin for the bounds' own arithmetic

  largest.assign(500, 40000.0);  // 2e7: the last additions may round
  EXPECT_GE(SumErrorBound(largest, 0, kInf, &exact), 1.0);
  EXPECT_FALSE(exact);
}

// The allowance must cover the rounding that binary32 sums really make:
// a bound smaller than that would let the search cut off a selection the
// binary32 test accepts.
TEST(RoundingAllowance, CoversTheRoundingOfRandomSums) {
  Draws draws(7);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 50 + trial;
    std::vector<float> figures(n);
    std::vector<double> largest(n), least(n);
    int lowest = 1000;
    for (int k = 0; k < n; ++k) {
      figures[k] = static_cast<float>(draws.Uniform(trial % 2 ? -500.0 : 0.0, 1000.0));
      largest[k] = std::fabs(figures[k]);
      least[k] = figures[k];
      if (figures[k] != 0.0f) lowest = std::min(lowest, LowestBit(figures[k]));
    }
    const Sums s = Add(figures);
    const double error = std::fabs(static_cast<double>(s.rounded - s.exact));
    bool exact = true;
    EXPECT_GE(SumErrorBound(largest, lowest, kInf, &exact), error) << "trial " << trial;
    // One selection: each candidate's only figure is the one it adds.
    const double total = static_cast<double>(s.exact);
    EXPECT_GE(SelectionErrorBound(largest.data(), least.data(), n, total), error)
        << "trial " << trial;
  }
}

}  // namespace
}  // namespace qor
