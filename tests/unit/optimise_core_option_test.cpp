// The CORE option of OPTI: the most cores the total enumeration runs on. It
// is read like TIME, stays set for the later optimisations, changes no line
// of the output and is no part of a checkpoint's problem.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/session.h"
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"
#include "optimise/checkpoint_fingerprint.h"
#include "optimise/usable_cores.h"
#include "problem/problem_data.h"
#include "test_env.h"

namespace qor {
namespace {

struct OptiSession {
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);

  void Type(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) env.AddInput(line);
  }
  // One project per entry of counts, each with that many alternatives and
  // no yearly data: every combination fits and every total is 0, so the
  // first combination visited wins.
  void Problem(const std::vector<int>& counts) {
    Type({"TIME PERI 2000 2001", "CAPI 100"});
    for (std::size_t p = 0; p < counts.size(); ++p) {
      Type({"PROJ P" + std::to_string(p + 1) + " MAIN"});
      for (int a = 1; a <= counts[p]; ++a) Type({"ALTE A" + std::to_string(a)});
    }
  }
  const std::string& Finish() {
    Type({"BYE"});
    RunProgram(*s, 1);
    return env.output();
  }
};

TEST(OptimiseCoreOption, NeedsAWholeNumberFromOneTo256) {
  for (const char* line : {"OPTI CORE", "OPTI CORE 0", "OPTI CORE 257", "OPTI CORE 2.5",
                           "OPTI CORE -1", "OPTI CORE X", "OPTI TOTE CORE TIME 5"}) {
    OptiSession run;
    run.Problem({2});
    run.Type({line});
    const std::string& out = run.Finish();
    EXPECT_NE(out.find("*** ERROR (0. 4)"), std::string::npos) << line;
    EXPECT_EQ(out.find("SOLUTION (METHOD"), std::string::npos) << line;
    EXPECT_EQ(run.s->optimiser.threadLimit, 0) << line;
  }
  for (const char* line : {"OPTI CORE 1", "OPTI TOTE CORE 256 RECO", "OPTI CORE 3 VELK"}) {
    OptiSession run;
    run.Problem({2});
    run.Type({line});
    EXPECT_NE(run.Finish().find("SOLUTION (METHOD"), std::string::npos) << line;
  }
}

TEST(OptimiseCoreOption, StaysSetForTheNextOptimisation) {
  OptiSession run;
  run.Problem({2, 3});
  run.Type({"OPTI CORE 3", "OPTI TOTE"});
  run.Finish();
  EXPECT_EQ(run.s->optimiser.threadLimit, 3);
}

TEST(OptimiseCoreOption, WritesTheSameLinesOnAnyNumberOfCores) {
  // 8^7 = 2,097,152 combinations, enough to be spread over the cores.
  std::string single;
  for (const char* cores : {"1", "2", "3", "8"}) {
    OptiSession run;
    run.Problem({8, 8, 8, 8, 8, 8, 8});
    run.Type({std::string("OPTI TOTE CORE ") + cores, "DISP"});
    const std::string& out = run.Finish();
    EXPECT_NE(out.find("DATA POINTS CHECKED =     2097152 OUT OF        2097152."), std::string::npos)
        << cores;
    if (single.empty()) single = out;
    EXPECT_EQ(out, single) << cores;
  }
}

TEST(OptimiseCoreOption, IsNoPartOfTheCheckpointsProblem) {
  OptiSession run;
  run.Problem({2, 3});
  run.Type({"OPTI TOTE"});
  run.Finish();
  OptimiserState& o = run.s->optimiser;
  const CheckpointFingerprint before = SearchFingerprint(o, 1, run.s->problem.directory);
  o.threadLimit = 7;
  EXPECT_TRUE(SearchFingerprint(o, 1, run.s->problem.directory) == before);
}

// The cores come from the Env: a test's are the same on every machine, and
// CORE only lowers them.
TEST(OptimiseCoreOption, TakesTheCoresTheEnvGives) {
  TestEnv env;
  env.SetUsableCores(3);
  EXPECT_EQ(OptimiserThreads(env, 0), 3);
  EXPECT_EQ(OptimiserThreads(env, 2), 2);
  EXPECT_EQ(OptimiserThreads(env, 8), 3);
  env.SetUsableCores(0);  // an Env that knows of none still gives one
  EXPECT_EQ(OptimiserThreads(env, 0), 1);
}

}  // namespace
}  // namespace qor
