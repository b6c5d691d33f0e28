// EXPL: the marginal value of every limit is the NPV that solving again with
// that limit raised by 1 % gains, as a separate OPTI TOTE finds it; never
// below 0 where both solves are proved, and the interval the bounds allow
// where they are not. A solution of the heuristic is set against the exact
// search's; the predetermined choices of the OPTI hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "plan_fixture.h"

namespace qor {
namespace {

// The GAIN AT 1% fields of EXPL's budget rows, in their order.
std::vector<std::string> Gains(const std::string& out) {
  std::vector<std::string> gains;
  std::istringstream lines(out.substr(out.find("GAIN AT 1%")));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);  // the dashes
  while (std::getline(lines, line) && line.size() >= 66) gains.push_back(line.substr(55, 11));
  return gains;
}

struct MarginalCase {
  std::vector<std::string> limits;
  // Each budget raised by 1 % in turn, typed.
  std::vector<std::vector<std::string>> raised;
};
const MarginalCase kMarginalCases[] = {
    {{"CAPI 100 80", "RECU 30 30"},
     {{"CAPI 101 80", "RECU 30 30"}, {"CAPI 100 80.8", "RECU 30 30"},
      {"CAPI 100 80", "RECU 30.3 30"}, {"CAPI 100 80", "RECU 30 30.3"}}},
    // Here 1 % more capital in the first period brings a better programme.
    {{"CAPI 107 86", "RECU 32 32"},
     {{"CAPI 108.07 86", "RECU 32 32"}, {"CAPI 107 86.86", "RECU 32 32"},
      {"CAPI 107 86", "RECU 32.32 32"}, {"CAPI 107 86", "RECU 32 32.32"}}},
};

// The network NPV of OPTI TOTE on the six projects at these limits.
float Exact(const std::vector<std::string>& limits) {
  PlanRun run;
  run.Problem(6, limits);
  run.Type({"OPTI TOTE"});
  run.Finish();
  return run.NetworkNpv();
}

std::string Shown(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%11.2f", static_cast<double>(value));
  std::string shown(text);
  // The layout writes no leading zero before the point.
  if (const std::size_t z = shown.find("0."); z != std::string::npos && (z == 0 || shown[z - 1] == ' ' || shown[z - 1] == '-'))
    shown = std::string(" ") + shown.substr(0, z) + shown.substr(z + 1);
  return shown;
}

TEST(Explain, MarginalValuesAreTheGainsOfSolvingAgain) {
  for (const MarginalCase& c : kMarginalCases)
  for (const char* opti : {"OPTI", "OPTI VELK"}) {
    const auto& raised = c.raised;
    PlanRun run;
    run.Problem(6, c.limits);
    run.Type({opti, "EXPL"});
    const std::string& out = run.Finish();
    const float base = Exact(c.limits);
    const SolutionExplanation& e = run.s->lastExplanation;
    EXPECT_EQ(e.method, "TOTE");
    EXPECT_EQ(e.again.networkNpv, base) << opti;
    EXPECT_TRUE(e.again.proved()) << opti;
    if (std::string(opti) == "OPTI VELK" && e.changes.empty()) {
      EXPECT_NE(out.find("THE SOLUTION CAME FROM THE HEURISTIC: THE EXACT SEARCH PROVES IT THE BEST"),
                std::string::npos)
          << out;
    }
    const std::vector<std::string> gains = Gains(out);
    ASSERT_EQ(gains.size(), raised.size()) << opti;
    ASSERT_EQ(e.budgets.size(), raised.size()) << opti;
    for (std::size_t i = 0; i < raised.size(); ++i) {
      const float gain = Exact(raised[i]) - base;
      EXPECT_EQ(gains[i], Shown(gain)) << opti << " budget " << i + 1;
      EXPECT_TRUE(e.budgets[i].gainMeasured) << opti << " budget " << i + 1;
      EXPECT_EQ(e.budgets[i].gainLow, gain) << opti << " budget " << i + 1;
      EXPECT_GE(e.budgets[i].gainLow, 0.0f) << opti << " budget " << i + 1;
    }
  }
  // The second case is not all zeros: the comparison has teeth.
  PlanRun run;
  run.Problem(6, kMarginalCases[1].limits);
  run.Type({"OPTI", "EXPL"});
  EXPECT_EQ(Gains(run.Finish()).at(0), "      16.44");
}

// With VELK the heuristic proves nothing: each marginal value is the
// interval that its LP bounds allow, which holds the exact gain and never
// goes below 0, and the table says so.
TEST(Explain, TheHeuristicsMarginalValuesAreIntervals) {
  for (const MarginalCase& c : kMarginalCases) {
    PlanRun run;
    run.Problem(6, c.limits);
    run.Type({"OPTI VELK", "EXPL VELK"});
    const std::string& out = run.Finish();
    const SolutionExplanation& e = run.s->lastExplanation;
    EXPECT_EQ(e.method, "VELK");
    EXPECT_EQ(e.again.end, SolveEnd::kHeuristic);
    const float base = Exact(c.limits);
    for (std::size_t i = 0; i < c.raised.size(); ++i) {
      const ExplainedBudget& b = e.budgets[i];
      const float gain = Exact(c.raised[i]) - base;
      EXPECT_FALSE(b.gainMeasured);
      EXPECT_GE(b.gainLow, 0.0f);
      EXPECT_LE(b.gainLow, gain) << "budget " << i + 1;
      ASSERT_TRUE(b.haveGainHigh);
      EXPECT_GE(b.gainHigh + 0.01f, gain) << "budget " << i + 1;
    }
    EXPECT_EQ(Gains(out).at(0), "   UNPROVED");
    EXPECT_NE(out.find("\n   GAIN BETWEEN .00 AND "), std::string::npos) << out;
    EXPECT_NE(out.find("(1 % MORE: HEURISTIC)"), std::string::npos) << out;
  }
}

// A solution of the heuristic: EXPL says how much more the exact search
// finds and which projects change, exactly as a separate OPTI TOTE has
// them, and measures the marginal values from the exact programme.
TEST(Explain, SetsTheHeuristicsSolutionAgainstTheExactSearch) {
  PlanRun velk, tote;
  velk.TwentyTwoProjects();
  velk.Type({"SEND OUTP PRIN", "OPTI", "EXPL"});
  const std::string& out = velk.Finish();
  tote.TwentyTwoProjects();
  tote.Type({"OPTI TOTE"});
  tote.Finish();
  const SolutionExplanation& e = velk.s->lastExplanation;
  EXPECT_EQ(e.solutionMethod, "VELK");
  EXPECT_EQ(e.solutionNpv, 312.0f);
  EXPECT_EQ(e.again.networkNpv, 315.0f);
  EXPECT_TRUE(e.again.proved());
  EXPECT_EQ(e.moreNpv, 3.0f);
  std::vector<std::int32_t> changed;
  for (int p = 1; p <= 22; ++p) {
    const std::int32_t from = velk.s->problem.solution.selectedAlternative(p);
    const std::int32_t to = tote.s->problem.solution.selectedAlternative(p);
    if (from != to) changed.push_back(p);
  }
  ASSERT_FALSE(changed.empty());
  ASSERT_EQ(e.changes.size(), changed.size());
  for (std::size_t i = 0; i < changed.size(); ++i) {
    EXPECT_EQ(e.changes[i].project, changed[i]);
    EXPECT_EQ(e.changes[i].name, "P" + std::to_string(changed[i]));
  }
  EXPECT_NE(out.find("THE SOLUTION CAME FROM THE HEURISTIC: THE EXACT SEARCH FINDS 3.00 MORE"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(std::to_string(changed.size()) + " PROJECTS CHANGE"), std::string::npos);
  for (const ExplainedBudget& b : e.budgets) {
    EXPECT_TRUE(b.gainMeasured);
    EXPECT_GE(b.gainLow, 0.0f);
  }
}

// A predetermined choice holds for EXPL's solves as it held for the OPTI:
// solving again gives the OPTI's programme, the sweep's 100 % level and
// the report agree, and a project held at doing nothing is said to be held
// there, not brought in by a raise.
TEST(Explain, HoldsThePredeterminedChoicesOfTheOpti) {
  PlanRun run;
  run.Problem(6);
  run.Type({"SEND OUTP PRIN", "PRES ALTE P3 A1", "OPTI", "EXPL", "SWEE CAPI 100 100 10"});
  const std::string& out = run.Finish();
  const SolutionExplanation& e = run.s->lastExplanation;
  EXPECT_EQ(e.solutionNpv, run.NetworkNpv());
  EXPECT_EQ(e.again.networkNpv, run.NetworkNpv());
  EXPECT_TRUE(e.changes.empty());
  EXPECT_EQ(run.s->lastSweep.levels.at(0).networkNpv, run.NetworkNpv());
  char npv[32];
  std::snprintf(npv, sizeof npv, "%.2f", static_cast<double>(run.NetworkNpv()));
  EXPECT_NE(out.find(std::string("=      ") + npv), std::string::npos) << out;
  EXPECT_EQ(out.find("PROJECTS CHANGE"), std::string::npos) << out;
  // P3 is held at A1, which needs the least of every budget.
  EXPECT_NE(out.find(" P3      A1    HELD THERE BY A PREDETERMINED CHOICE FOR THE OPTI"),
            std::string::npos)
      << out;
  bool found = false;
  for (const ExplainedProject& x : e.projects) {
    if (x.name != "P3") continue;
    found = true;
    EXPECT_TRUE(x.held);
    EXPECT_EQ(x.chosen, "A1");
    EXPECT_EQ(x.broughtIn, BroughtIn::kHeld);
  }
  EXPECT_TRUE(found);
  // Without the choice, P3 takes another alternative.
  PlanRun free;
  free.Problem(6);
  free.Type({"OPTI"});
  free.Finish();
  EXPECT_NE(free.s->problem.solution.selectedAlternative(3), 1);
}

TEST(Explain, RefusesASolutionOfAnEarlierProblem) {
  for (const char* change : {"CAPI 90 80", "PRES ALTE P1 A2", "PROJ P1", "DISC RATE 7"}) {
    PlanRun run;
    run.Problem(6);
    run.Type({"OPTI", change, "EXPL"});
    const std::string& out = run.Finish();
    EXPECT_NE(out.find("THE PROBLEM HAS CHANGED SINCE THE LAST OPTI"), std::string::npos) << change;
    EXPECT_EQ(out.find("EXPLANATION OF THE SOLUTION"), std::string::npos) << change;
    EXPECT_TRUE(run.s->lastExplanation.empty()) << change;
  }
}

TEST(Explain, SaysThereIsNothingToExplainBeforeAnOptimisation) {
  PlanRun run;
  run.Problem(3);
  run.Type({"EXPL"});
  const std::string& out = run.Finish();
  EXPECT_NE(out.find("THERE IS NO SOLUTION TO EXPLAIN"), std::string::npos);
  EXPECT_EQ(out.find("EXPLANATION OF THE SOLUTION"), std::string::npos);
}

TEST(Explain, RefusesAnUnknownOption) {
  for (const char* line : {"EXPL X", "EXPL RECO", "EXPL CORE", "EXPL 5", "EXPL TIME 0"}) {
    PlanRun run;
    run.Problem(3);
    run.Type({"OPTI", line});
    const std::string& out = run.Finish();
    EXPECT_NE(out.find("ERROR (0. 4)"), std::string::npos) << line;
    EXPECT_EQ(out.find("EXPLANATION OF THE SOLUTION"), std::string::npos) << line;
  }
}

TEST(Explain, NamesTheRunnerUpAndWhatItWouldNeed) {
  PlanRun run;
  run.Problem(6);
  run.Type({"OPTI", "EXPL"});
  const std::string& out = run.Finish();
  EXPECT_NE(out.find("PROJECT CHOSEN  RUNNER-UP  NPV GIVEN UP  CAPITAL     RECURRENT"),
            std::string::npos);
  EXPECT_NE(out.find("PROJECTS LEFT AT DOING NOTHING"), std::string::npos);
}

}  // namespace
}  // namespace qor
