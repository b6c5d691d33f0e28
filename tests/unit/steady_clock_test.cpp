#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/memory_env.h"

namespace qor {
namespace {

TEST(TestClock, FollowsTheSystemUntilSetThenMovesOnlyAsTold) {
  MemoryEnv env;
  const SteadyClock& clock = env.Clock();
  const double a = clock.Seconds();
  const double b = clock.Seconds();
  EXPECT_LE(a, b);
  EXPECT_LE(std::abs(a - SystemSteadyClock().Seconds()), 60.0);

  env.clock().Set(100.0);
  EXPECT_DOUBLE_EQ(clock.Seconds(), 100.0);
  EXPECT_DOUBLE_EQ(clock.Seconds(), 100.0);
  env.clock().Advance(2.5);
  EXPECT_DOUBLE_EQ(clock.Seconds(), 102.5);

  env.clock().SetStep(0.25);  // shows the time, then moves on
  EXPECT_DOUBLE_EQ(clock.Seconds(), 102.5);
  EXPECT_DOUBLE_EQ(clock.Seconds(), 102.75);
  EXPECT_DOUBLE_EQ(clock.Seconds(), 103.0);
}

// Every read of a stepping clock from several threads at once sees a time
// of its own: no step is lost or shown twice.
TEST(TestClock, ReadsFromManyThreadsEachTakeOneStep) {
  MemoryEnv env;
  env.clock().Set(0.0);
  env.clock().SetStep(0.001);
  constexpr int kThreads = 4, kReads = 2000;
  std::vector<std::vector<double>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kReads; ++i) seen[t].push_back(env.Clock().Seconds());
    });
  for (std::thread& t : threads) t.join();
  std::vector<double> all;
  for (const auto& v : seen) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kReads));
  for (std::size_t i = 0; i < all.size(); ++i)
    ASSERT_NEAR(all[i], 0.001 * static_cast<double>(i), 1e-9) << i;
  EXPECT_NEAR(env.Clock().Seconds(), 0.001 * kThreads * kReads, 1e-9);
}

}  // namespace
}  // namespace qor
