// SWEE: every level gives the programme that OPTI gives with those limits
// typed, the problem and the last solution stay as they were, and bad
// arguments are numbered errors that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan_fixture.h"

namespace qor {
namespace {

struct SweepCase {
  int projects;
  const char* sweep;  // the SWEE line
  const char* opti;   // the OPTI line of the separate runs
  std::vector<std::vector<std::string>> levelLimits;  // the limits typed for each level
};

const SweepCase kSweepCases[] = {
    // 729 combinations: the total enumeration.
    {6, "SWEE CAPI 60 140 20", "OPTI",
     {{"CAPI 60 48", "RECU 30 30"}, {"CAPI 80 64", "RECU 30 30"}, {"CAPI 100 80", "RECU 30 30"},
      {"CAPI 120 96", "RECU 30 30"}, {"CAPI 140 112", "RECU 30 30"}}},
    {6, "SWEE ALL 75 125 25 VELK", "OPTI VELK",
     {{"CAPI 75 60", "RECU 22.5 22.5"}, {"CAPI 100 80", "RECU 30 30"},
      {"CAPI 125 100", "RECU 37.5 37.5"}}},
    {6, "SWEE RECU 50 90 40 CORE 1", "OPTI",
     {{"CAPI 100 80", "RECU 15 15"}, {"CAPI 100 80", "RECU 27 27"}}},
    // 22 candidates with TOTE: the exact search.
    {22, "SWEE CAPI 200 300 50 TOTE", "OPTI TOTE",
     {{"CAPI 200 160", "RECU 30 30"}, {"CAPI 250 200", "RECU 30 30"},
      {"CAPI 300 240", "RECU 30 30"}}},
};

TEST(BudgetSweep, EveryLevelIsTheProgrammeOfOptiAtThoseLimits) {
  for (const SweepCase& c : kSweepCases) {
    PlanRun sweep;
    sweep.Problem(c.projects);
    sweep.Type({c.sweep});
    sweep.Finish();
    const BudgetSweep& result = sweep.s->lastSweep;
    ASSERT_EQ(result.levels.size(), c.levelLimits.size()) << c.sweep;
    for (std::size_t l = 0; l < c.levelLimits.size(); ++l) {
      PlanRun opti;
      opti.Problem(c.projects, c.levelLimits[l]);
      opti.Type({c.opti});
      const std::string& out = opti.Finish();
      const bool reported = out.find("NETWORK NPV AT") != std::string::npos;
      EXPECT_EQ(result.levels[l].solved, reported) << c.sweep << " level " << l;
      if (reported) {
        EXPECT_EQ(result.levels[l].networkNpv, opti.NetworkNpv()) << c.sweep << " level " << l;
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

}  // namespace
}  // namespace qor
