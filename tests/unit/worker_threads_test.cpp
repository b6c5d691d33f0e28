// Where the system refuses threads (or the memory for them), every threaded
// method goes on with the threads it could make and gives the answer it
// gives on any number of threads; what a thread's work throws reaches the
// calling thread instead of ending the process.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "../../bench/problem_generator.h"
#include "optimise/branch_and_bound.h"
#include "optimise/enumeration_core.h"
#include "optimise/enumeration_parallel.h"
#include "optimise/scenario_solver.h"
#include "optimise/scenario_tables.h"
#include "optimise/worker_threads.h"

namespace qor {
namespace {

// Makes `allowed` threads, then refuses every one as the system does when
// it has no more to give (or, with memory, as an exhausted address space).
class RefusingStarter : public ThreadStarter {
 public:
  RefusingStarter(int allowed, bool memory) : allowed_(allowed), memory_(memory) {}
  std::thread Start(std::function<void()> body) const override {
    ++asked_;
    if (made_.load() >= allowed_) {
      if (memory_) throw std::bad_alloc();
      throw std::system_error(EAGAIN, std::generic_category(), "thread");
    }
    ++made_;
    return std::thread(std::move(body));
  }
  int made() const { return made_.load(); }
  int asked() const { return asked_.load(); }

 private:
  int allowed_;
  bool memory_;
  mutable std::atomic<int> made_{0}, asked_{0};
};

struct Refusal {
  int allowed;
  bool memory;
};
constexpr Refusal kRefusals[] = {{0, false}, {1, false}, {3, false}, {0, true}, {2, true}};

TEST(WorkerThreads, RunTogetherRunsTheWorkOnTheThreadsItCouldMake) {
  for (const Refusal& refusal : kRefusals) {
    RefusingStarter starter(refusal.allowed, refusal.memory);
    std::atomic<int> next{0}, done{0};
    const int ran = RunTogether(
        8,
        [&](int) {
          while (next.fetch_add(1) < 1000) done.fetch_add(1);
        },
        &starter);
    EXPECT_EQ(ran, 1 + refusal.allowed);
    EXPECT_EQ(done.load(), 1000);
    EXPECT_EQ(starter.asked(), refusal.allowed + 1);  // none asked for after a refusal
  }
}

TEST(WorkerThreads, WhatAThreadThrowsReachesTheCallingThread) {
  for (int thrower : {0, 3}) {
    std::atomic<int> ended{0};
    EXPECT_THROW(RunTogether(6,
                             [&](int w) {
                               ended.fetch_add(1);
                               if (w == thrower) throw std::bad_alloc();
                             }),
                 std::bad_alloc);
    EXPECT_EQ(ended.load(), 6);  // the others ran to their end
  }
}

// The proof on the threads that could be made is the proof on one thread:
// the same programme, total and node count.
TEST(WorkerThreads, ExactSearchGoesOnWithTheThreadsItCouldMake) {
  const auto g = bench::UncorrelatedProblem(2, 40, 5, 4);
  ExactOptions options;
  options.threads = 1;
  options.taskWork = 50000;  // many tasks a round
  const ExactResult one = SolveExactly(*g.state, g.budgets, options);
  ASSERT_TRUE(one.proved);
  for (const Refusal& refusal : kRefusals) {
    RefusingStarter starter(refusal.allowed, refusal.memory);
    options.threads = 8;
    options.threadStarter = &starter;
    const ExactResult r = SolveExactly(*g.state, g.budgets, options);
    EXPECT_EQ(starter.made(), refusal.allowed);
    ASSERT_TRUE(r.proved);
    EXPECT_EQ(r.bestNpv, one.bestNpv);
    EXPECT_EQ(r.choice, one.choice);
    EXPECT_EQ(r.nodes, one.nodes);
  }
  // A stop still ends a search that runs on the calling thread alone.
  RefusingStarter none(0, false);
  std::atomic<int> stop{1};
  options.stop = &stop;
  options.threadStarter = &none;
  const ExactResult stopped = SolveExactly(*g.state, g.budgets, options);
  EXPECT_FALSE(stopped.proved);
  EXPECT_GE(stopped.bound, one.bestNpv);
}

TEST(WorkerThreads, EnumerationGoesOnWithTheThreadsItCouldMake) {
  const auto g = bench::UncorrelatedProblem(5, 9, 5, 3);
  auto tables = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(*g.state, g.budgets, tables.get());
  EnumerationProgress single = FreshProgress(*tables);
  RunEnumeration(*tables, &single, 0, nullptr, nullptr);
  ASSERT_GT(single.dataPointCount, 0);
  for (const Refusal& refusal : kRefusals) {
    RefusingStarter starter(refusal.allowed, refusal.memory);
    EnumerationRun run;
    run.threads = 8;
    run.parallelFrom = 0.0;
    run.threadStarter = &starter;
    EnumerationProgress p = FreshProgress(*tables);
    RunEnumerationOn(*tables, &p, run);
    EXPECT_EQ(starter.made(), refusal.allowed);
    EXPECT_FALSE(p.stopped);
    EXPECT_EQ(p.dataPointCount, single.dataPointCount);
    EXPECT_EQ(p.bestNpv, single.bestNpv);
    EXPECT_EQ(p.bestPosition, single.bestPosition);
  }
}

// The sets of limits of SWEE and EXPL: every set solved, as on threads enough.
TEST(WorkerThreads, ScenariosGoOnWithTheThreadsTheyCouldMake) {
  const auto g = bench::UncorrelatedProblem(3, 30, 4, 2);
  ScenarioTables t;
  t.resources = 1;
  t.periods = t.budgets = 2;
  t.projects = g.state->candidateCount;
  *t.tables = *g.state;
  t.fixedAlternative.assign(static_cast<std::size_t>(t.projects), 0);
  t.fixedNpv.assign(static_cast<std::size_t>(t.projects), 0.0f);
  std::vector<BudgetLimits> limits;
  for (float scale : {0.6f, 0.8f, 1.0f, 1.2f, 1.4f}) {
    BudgetLimits l{};
    for (int i = 1; i <= 2; ++i) l[static_cast<std::size_t>(i)] = g.state->slack(i) * scale;
    limits.push_back(l);
  }
  ScenarioOptions options;
  options.method = ScenarioMethod::kExact;
  options.threads = 1;
  const std::vector<ScenarioResult> one = SolveScenarios(t, limits, options);
  for (const Refusal& refusal : kRefusals) {
    RefusingStarter starter(refusal.allowed, refusal.memory);
    options.threads = 4;
    options.threadStarter = &starter;
    const std::vector<ScenarioResult> r = SolveScenarios(t, limits, options);
    ASSERT_EQ(r.size(), one.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      EXPECT_TRUE(r[i].proved) << i;
      EXPECT_EQ(r[i].choice, one[i].choice) << i;
      EXPECT_EQ(r[i].networkNpv, one[i].networkNpv) << i;
    }
  }
}

}  // namespace
}  // namespace qor
