// SWEE: every level gives the programme that OPTI gives with those limits
// typed (the exact search unless VELK is given, each level proved or
// saying how it stopped), the problem and the last solution stay as they
// were, the sweep is set aside when the problem or the solution changes,
// and bad arguments are numbered errors that change nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../bench/problem_generator.h"
#include "base/memory_env.h"
#include "optimise/scenario_outcome.h"
#include "optimise/scenario_solver.h"
#include "optimise/scenario_tables.h"
#include "plan_fixture.h"

namespace qor {
namespace {

struct SweepCase {
  int projects;  // 0: the 22 projects on which the heuristic falls short
  std::vector<std::string> limits;  // empty: the fixture's
  const char* sweep;  // the SWEE line
  const char* opti;   // the OPTI line of the separate runs
  std::vector<std::vector<std::string>> levelLimits;  // the limits typed for each level
};

const SweepCase kSweepCases[] = {
    // 729 combinations: the total enumeration.
    {6, {}, "SWEE CAPI 60 140 20", "OPTI TOTE",
     {{"CAPI 60 48", "RECU 30 30"}, {"CAPI 80 64", "RECU 30 30"}, {"CAPI 100 80", "RECU 30 30"},
      {"CAPI 120 96", "RECU 30 30"}, {"CAPI 140 112", "RECU 30 30"}}},
    {6, {}, "SWEE ALL 75 125 25 VELK", "OPTI VELK",
     {{"CAPI 75 60", "RECU 22.5 22.5"}, {"CAPI 100 80", "RECU 30 30"},
      {"CAPI 125 100", "RECU 37.5 37.5"}}},
    {6, {}, "SWEE RECU 50 90 40 CORE 1", "OPTI TOTE",
     {{"CAPI 100 80", "RECU 15 15"}, {"CAPI 100 80", "RECU 27 27"}}},
    // 22 candidates with TOTE: the exact search.
    {22, {"CAPI 100 80", "RECU 80 80"}, "SWEE CAPI 50 150 50 TOTE", "OPTI TOTE",
     {{"CAPI 50 40", "RECU 80 80"}, {"CAPI 100 80", "RECU 80 80"},
      {"CAPI 150 120", "RECU 80 80"}}},
    // The recurrent budget too small for the least of every project: no
    // programme at any level (4.2), as OPTI says.
    {22, {}, "SWEE CAPI 200 300 50 TOTE", "OPTI TOTE",
     {{"CAPI 200 160", "RECU 30 30"}, {"CAPI 250 200", "RECU 30 30"},
      {"CAPI 300 240", "RECU 30 30"}}},
    // Without a method word the exact search too, where OPTI alone takes
    // the heuristic and finds less (312.00 against 315.00 at 100 %).
    {0, {"CAPI 60 60"}, "SWEE CAPI 50 150 25", "OPTI TOTE",
     {{"CAPI 30 30"}, {"CAPI 45 45"}, {"CAPI 60 60"}, {"CAPI 75 75"}, {"CAPI 90 90"}}},
};

void TypeProblem(PlanRun& run, const SweepCase& c, const std::vector<std::string>& limits) {
  if (c.projects == 0) {
    run.TwentyTwoProjects(limits.at(0));
  } else if (limits.empty()) {
    run.Problem(c.projects);
  } else {
    run.Problem(c.projects, limits);
  }
}

TEST(BudgetSweep, EveryLevelIsTheProgrammeOfOptiAtThoseLimits) {
  for (const SweepCase& c : kSweepCases) {
    PlanRun sweep;
    TypeProblem(sweep, c, c.limits);
    sweep.Type({c.sweep});
    sweep.Finish();
    const BudgetSweep& result = sweep.s->lastSweep;
    const bool exact = std::string(c.opti) == "OPTI TOTE";
    EXPECT_EQ(result.method, exact ? "TOTE" : "VELK") << c.sweep;
    ASSERT_EQ(result.levels.size(), c.levelLimits.size()) << c.sweep;
    for (std::size_t l = 0; l < c.levelLimits.size(); ++l) {
      const BudgetSweepLevel& level = result.levels[l];
      PlanRun opti;
      TypeProblem(opti, c, c.levelLimits[l]);
      opti.Type({c.opti});
      const std::string& out = opti.Finish();
      const bool reported = out.find("NETWORK NPV AT") != std::string::npos &&
                            out.find("NO PROGRAMME FITS") == std::string::npos;
      EXPECT_EQ(level.solved, reported) << c.sweep << " level " << l;
      if (reported) {
        EXPECT_EQ(level.networkNpv, opti.NetworkNpv()) << c.sweep << " level " << l;
      }
      if (exact) {
        // Proved levels, the bound on them their own NPV; or levels that
        // fail OPTI's checks as OPTI does.
        EXPECT_TRUE(level.proved() || (!reported && level.end == SolveEnd::kNoProgramme))
            << c.sweep << " level " << l << ": " << level.status;
        if (level.solved) {
          EXPECT_TRUE(level.haveBound);
          EXPECT_EQ(level.bound, level.networkNpv);
          EXPECT_EQ(level.gapPercent, 0.0f);
        }
      } else {
        EXPECT_EQ(level.end, SolveEnd::kHeuristic) << c.sweep << " level " << l;
        // The LP bound lies above the heuristic's programme.
        EXPECT_TRUE(level.haveBound);
        EXPECT_GE(level.bound, level.networkNpv);
      }
    }
  }
}

TEST(BudgetSweep, CountsTheProjectsThatChangeAgainstTheLevelBefore) {
  PlanRun run;
  run.Problem(6);
  run.Type({"SWEE CAPI 60 140 20"});
  run.Finish();
  const BudgetSweep& sweep = run.s->lastSweep;
  ASSERT_FALSE(sweep.empty());
  EXPECT_EQ(sweep.resource, "CAPITAL");
  EXPECT_EQ(sweep.method, "TOTE");
  EXPECT_EQ(sweep.levels[0].changed, -1);
  EXPECT_EQ(sweep.timeLimitSeconds, 10.0);
  for (std::size_t l = 1; l < sweep.levels.size(); ++l)
    if (sweep.levels[l].solved && sweep.levels[l - 1].solved) {
      EXPECT_GE(sweep.levels[l].changed, 0);
    }
  EXPECT_NE(run.env.output().find("BUDGET SWEEP OF CAPITAL (METHOD TOTE),   5 LEVELS"),
            std::string::npos);
}

// What a run shows after the marker line: the solution report and the
// problem listing, with or without a SWEE or EXPL before them.
std::string AfterMarker(const std::vector<std::string>& between) {
  PlanRun run;
  run.Problem(6);
  run.Type({"SEND OUTP PRIN", "PRES ALTE P2 A1", "OPTI"});
  run.Type(between);
  run.Type({"MARK", "DISP", "PRIN PROB ALL", "PRIN INPU ALL", "OPTI"});
  const std::string& out = run.Finish();
  return out.substr(out.rfind("INPUT  =MARK"));
}

TEST(BudgetSweep, LeavesTheProblemAndTheSolutionAsTheyWere) {
  const std::string plain = AfterMarker({});
  for (const char* line : {"SWEE CAPI 50 150 10", "SWEE ALL 90 110 10 VELK", "EXPL",
                           "SWEE RECU 10 20 10"}) {
    EXPECT_EQ(AfterMarker({line}), plain) << line;
  }
}

struct BadArgument {
  const char* line;
  const char* error;
};
const BadArgument kBadArguments[] = {
    {"SWEE", "ERROR (0. 4)"},
    {"SWEE CAPI", "ERROR (0. 4)"},
    {"SWEE CAPI 50 150", "ERROR (0. 4)"},
    {"SWEE 50 CAPI 150 10", "ERROR (0. 3)"},
    {"SWEE CAPI 50 X 10", "ERROR (0. 2)"},
    {"SWEE ROAD 50 150 10", "ERROR (1. 7)"},
    {"SWEE RES3 50 150 10", "ERROR (1. 6)"},
    {"SWEE CAPI 0 150 10", "ERROR (1. 5)"},
    {"SWEE CAPI 150 50 10", "ERROR (1. 5)"},
    {"SWEE CAPI 50 150 0", "ERROR (1. 5)"},
    {"SWEE CAPI 1 200 1", "ERROR (1. 5)"},  // 200 levels
    {"SWEE CAPI 50 150 10 RECO", "ERROR (0. 4)"},
    {"SWEE CAPI 50 150 10 5", "ERROR (0. 4)"},
    {"SWEE CAPI 50 150 10 CORE 0", "ERROR (0. 4)"},
    {"SWEE CAPI 50 150 10 TIME", "ERROR (0. 4)"},
};

TEST(BudgetSweep, RefusesBadArgumentsWithANumberedError) {
  for (const BadArgument& c : kBadArguments) {
    PlanRun run;
    run.Problem(3);
    run.Type({c.line});
    const std::string& out = run.Finish();
    EXPECT_NE(out.find(c.error), std::string::npos) << c.line;
    EXPECT_NE(out.find(std::string("INPUT  =") + c.line), std::string::npos) << c.line;
    EXPECT_EQ(out.find("BUDGET SWEEP"), std::string::npos) << c.line;
    EXPECT_TRUE(run.s->lastSweep.empty()) << c.line;
  }
}

TEST(BudgetSweep, MakesTheChecksOfOpti) {
  PlanRun run;
  run.Type({"SWEE CAPI 50 150 10"});
  EXPECT_NE(run.Finish().find("ERROR (2. 4)"), std::string::npos);
}

// A sweep belongs to the problem and the solution it was made for: every
// command that may change the problem, and every OPTI, sets it aside, and
// the reports then leave it out; commands that only look keep it.
TEST(BudgetSweep, IsSetAsideWhenTheProblemOrTheSolutionChanges) {
  struct Case {
    const char* line;
    bool kept;
  };
  const Case kCases[] = {
      {"CAPI 90 80", false},       {"RECU 30 25", false},   {"DISC RATE 6", false},
      {"TIME PERI 2001 2002 2003 2004", false},               {"PROJ P1", false},
      {"PRES ALTE P1 A2", false},  {"NPV", false},          {"OPTI", false},
      {"OPTI VELK", false},        {"DISP", true},          {"PRIN PROB", true},
      {"EXPL", true},              {"SEND OUTP PRIN", true}, {"PRIN INPU P1", true},
  };
  for (const Case& c : kCases) {
    PlanRun run;
    run.Problem(6);
    run.Type({"SEND OUTP PRIN", "OPTI", "SWEE CAPI 80 120 20", c.line, "TIDY", "PLAN"});
    run.Finish();
    EXPECT_EQ(run.s->lastSweep.empty(), !c.kept) << c.line;
    EXPECT_EQ(run.env.HasFile("PLAN_sweep.csv"), c.kept) << c.line;
    EXPECT_TRUE(run.env.HasFile("PLAN_programme.csv")) << c.line;
  }
}

// A predetermined choice holds for one OPTI; the sweep made after it, on
// its problem, holds it too, so that its 100 % level is that OPTI's
// programme, and every level is what OPTI gives with the choice typed
// again and those limits.
TEST(BudgetSweep, HoldsThePredeterminedChoicesOfTheLastOpti) {
  PlanRun run;
  run.Problem(6);
  run.Type({"PRES ALTE P2 A1 P5 A3", "OPTI", "SWEE CAPI 80 120 20"});
  run.Finish();
  const BudgetSweep& sweep = run.s->lastSweep;
  ASSERT_EQ(sweep.levels.size(), 3u);
  EXPECT_TRUE(sweep.ofLastSolution);
  EXPECT_EQ(sweep.levels[1].networkNpv, run.NetworkNpv());
  const std::vector<std::vector<std::string>> limits = {
      {"CAPI 80 64", "RECU 30 30"}, {"CAPI 100 80", "RECU 30 30"}, {"CAPI 120 96", "RECU 30 30"}};
  for (std::size_t l = 0; l < limits.size(); ++l) {
    PlanRun opti;
    opti.Problem(6, limits[l]);
    opti.Type({"PRES ALTE P2 A1 P5 A3", "OPTI TOTE"});
    opti.Finish();
    EXPECT_TRUE(sweep.levels[l].solved) << l;
    EXPECT_EQ(sweep.levels[l].networkNpv, opti.NetworkNpv()) << l;
  }
  // Without them the programme at 100 % is another one.
  PlanRun free;
  free.Problem(6);
  free.Type({"OPTI"});
  free.Finish();
  EXPECT_NE(free.NetworkNpv(), run.NetworkNpv());
}

TEST(BudgetSweep, ScalesLimitsAsTypedAndWithoutOverflow) {
  // As typed: the product, then the division, each in binary32.
  for (float limit : {6000.0f, 3900.0f, 80.8f, 1.0e-3f, 123456.7f})
    for (float level : {10.0f, 55.5f, 60.0f, 101.0f, 150.0f}) {
      EXPECT_EQ(ScaledLimit(limit, level), limit * level / 100.0f) << limit << " " << level;
    }
  EXPECT_EQ(ScaledLimit(6000.0f, 60.0f), 3600.0f);
  // Where the product overflows, the quotient of the exact product.
  EXPECT_EQ(ScaledLimit(3.0e38f, 50.0f), static_cast<float>(3.0e38f * 0.5));
  EXPECT_EQ(ScaledLimit(3.0e38f, 100.0f), 3.0e38f);
  EXPECT_EQ(ScaledLimit(3.0e38f, 101.0f), static_cast<float>(3.0e38f * 1.01));
  EXPECT_EQ(ScaledLimit(3.4e38f, 101.0f), std::numeric_limits<float>::max());
  EXPECT_EQ(ScaledLimit(3.0e38f, 200.0f), std::numeric_limits<float>::max());

  PlanRun run;
  run.Problem(6, {"CAPI 3E38 3E38", "RECU 30 30"});
  run.Type({"SWEE CAPI 50 200 50"});
  const std::string& out = run.Finish();
  const BudgetSweep& sweep = run.s->lastSweep;
  ASSERT_EQ(sweep.levels.size(), 4u);
  EXPECT_EQ(sweep.levels[0].totalLimit, 3.0e38f);
  EXPECT_FALSE(std::isfinite(sweep.levels[1].totalLimit));
  EXPECT_NEAR(sweep.levels[1].totalLimitWide, 6.0e38, 1.0e32);
  EXPECT_NEAR(sweep.levels[3].totalLimitWide, 1.2e39, 1.0e33);
  for (const BudgetSweepLevel& level : sweep.levels) {
    EXPECT_TRUE(level.solved) << level.level << ": " << level.status;
    EXPECT_TRUE(level.proved()) << level.level;
    // Capital without a limit to speak of: every level takes the same.
    EXPECT_EQ(level.networkNpv, sweep.levels[0].networkNpv);
  }
  EXPECT_NE(out.find(" 100.0%  6.000000E+38"), std::string::npos) << out;
  EXPECT_EQ(out.find("***"), std::string::npos) << out;
}

// The solves of SWEE and EXPL on generated tables: one stopped by its time
// limit keeps a bound at or above its programme, one stopped by the flag
// says so, and one the flag stopped before it began knows nothing.
TEST(ScenarioSolver, StoppedSolvesSayWhatTheBoundAllows) {
  const bench::GeneratedProblem g = bench::UncorrelatedProblem(3);
  ScenarioTables t;
  t.resources = 1;
  t.periods = g.budgets;
  t.budgets = g.budgets;
  t.projects = g.state->candidateCount;
  *t.tables = *g.state;
  t.tables->lowestUseSum.Fill(0.0f);
  for (int k = 1; k <= t.tables->candidateCount; ++k)
    for (int i = 1; i <= t.budgets; ++i) {
      float lowest = t.tables->Candidate(k, 1, i);
      for (int a = 2; a <= t.tables->candidateAlternatives(k); ++a)
        lowest = std::min(lowest, t.tables->Candidate(k, a, i));
      t.tables->lowestUseSum(i) = t.tables->lowestUseSum(i) + lowest;
    }
  t.fixedAlternative.assign(static_cast<std::size_t>(t.projects), 0);
  t.fixedNpv.assign(static_cast<std::size_t>(t.projects), 0.0f);
  for (int i = 1; i <= t.budgets; ++i) t.limits[i] = g.state->slack(i);
  ASSERT_EQ(MethodFor(3, *t.tables), ScenarioMethod::kExact);

  // The limit on a clock that moves a millisecond at every read: each set
  // stops after fifty looks at it at most, on any machine.
  TestClock clock;
  clock.Set(0.0);
  clock.SetStep(0.001);
  ScenarioOptions options;
  options.method = ScenarioMethod::kExact;
  options.timeLimitSeconds = 0.05;
  options.clock = &clock;
  options.threads = 2;
  const std::vector<ScenarioResult> timed = SolveScenarios(t, {t.limits, t.limits}, options);
  for (const ScenarioResult& r : timed) {
    ASSERT_TRUE(r.stopped) << "the generated problem is proved in fifty nodes";
    EXPECT_FALSE(r.interrupted);
    EXPECT_TRUE(r.made);
    const ScenarioOutcome out = OutcomeOf(r, options.method);
    EXPECT_EQ(out.end, SolveEnd::kStoppedByTime);
    ASSERT_TRUE(out.haveBound);
    if (out.solved) {
      EXPECT_GE(out.bound, out.networkNpv);
      EXPECT_GE(out.gapPercent, 0.0f);
    }
  }

  std::atomic<int> stop{1};
  options.stop = &stop;
  options.timeLimitSeconds = 0.0;
  for (ScenarioMethod method : {ScenarioMethod::kExact, ScenarioMethod::kHeuristic}) {
    options.method = method;
    const std::vector<ScenarioResult> stopped = SolveScenarios(t, {t.limits}, options);
    EXPECT_FALSE(stopped[0].made);
    EXPECT_TRUE(stopped[0].interrupted);
    const ScenarioOutcome out = OutcomeOf(stopped[0], method);
    EXPECT_EQ(out.end, SolveEnd::kStoppedByInterrupt);
    EXPECT_FALSE(out.solved);
    EXPECT_FALSE(out.haveBound);
  }
}

}  // namespace
}  // namespace qor
