// The run record that the HTML report and the tidy tables tell from: the
// inputs the problem came from, and of the last OPTI its number, its time,
// the predetermined choices that held for it and the error it failed on;
// and the record EXPL keeps of its findings for that OPTI.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/layout.h"
#include "plan_fixture.h"

namespace qor {
namespace {

using Kind = ProblemOrigin::Kind;

TEST(RunRecord, TypedProblemAndItsOptimisation) {
  PlanRun run;
  run.Problem(4);
  run.Type({"OPTI"});
  run.Finish();
  const RunRecord& r = run.s->run;
  ASSERT_EQ(r.origins.size(), 1u);
  EXPECT_EQ(r.origins[0], ProblemOrigin());
  EXPECT_EQ(r.optimisation.serial, 1);
  EXPECT_EQ(r.optimisation.at.year, run.env.Now().year);
  EXPECT_EQ(r.optimisation.at.second, run.env.Now().second);
  EXPECT_TRUE(r.optimisation.failure.empty());
  EXPECT_TRUE(r.optimisation.fixedProjects.empty());
}

// A predetermined choice holds for one OPTI: the record of that OPTI keeps
// it, the next OPTI's record has none.
TEST(RunRecord, FixedChoicesOfTheOptimisationTheyHeldFor) {
  PlanRun run;
  run.Problem(4);
  run.Type({"PRES ALTE P3 A2", "OPTI"});
  run.Finish();
  EXPECT_EQ(run.s->run.optimisation.fixedProjects, std::vector<std::int32_t>{3});
  EXPECT_EQ(run.s->run.optimisation.serial, 1);

  PlanRun again;
  again.Problem(4);
  again.Type({"PRES ALTE P3 A2", "OPTI", "OPTI"});
  again.Finish();
  EXPECT_TRUE(again.s->run.optimisation.fixedProjects.empty());
  EXPECT_EQ(again.s->run.optimisation.serial, 2);
}

TEST(RunRecord, FailedOptimisationKeepsItsError) {
  PlanRun run;
  run.Problem(4, {"CAPI 1 1", "RECU 1 1"});
  run.Type({"OPTI"});
  run.Finish();
  const std::string& failure = run.s->run.optimisation.failure;
  EXPECT_EQ(failure.substr(0, 6), "(4.2) ") << failure;
  EXPECT_NE(failure.find("LOWEST POSSIBLE ALTERNATIVES"), std::string::npos) << failure;

  // A later OPTI that chooses a programme clears it.
  PlanRun again;
  again.Problem(4, {"CAPI 1 1", "RECU 1 1"});
  again.Type({"OPTI", "CAPI 100 80", "RECU 30 30", "OPTI"});
  again.Finish();
  EXPECT_TRUE(again.s->run.optimisation.failure.empty());
}

TEST(RunRecord, CommandFileAndImportAreNamed) {
  PlanRun run;
  std::string net = "PROJECTS        1\nYEARS       1\nPROJECT N001\nLENGTH     2.50\n"
                    "ALTERNATIVES       1\nALTERNATIVE BASE\n    1     1.000     1.000     1.000"
                    "     1.000     1.000     1.000\n";
  run.env.SetFile("ROADS.NET", net);
  run.env.SetFile("PLAN.TXT", "NETW\nTIME PERI 1 1\nCAPI 10\n");
  run.Type({"READ INPU", "PLAN.TXT", "ROADS.NET", "DISC RATE 5"});
  run.Finish();
  const std::vector<ProblemOrigin> expected = {
      {Kind::kNetworkFile, "ROADS.NET"}, {Kind::kCommandFile, "PLAN.TXT"}, {Kind::kTyped, ""}};
  EXPECT_EQ(run.s->run.origins, expected) << run.env.output();
}

TEST(RunRecord, OnlyAFewOriginsAreKept) {
  RunRecord r;
  for (const char* name : {"A", "B", "A", "C", "D", "E", "F"}) {
    NoteProblemOrigin(&r, {Kind::kCommandFile, name});
  }
  ASSERT_EQ(r.origins.size(), RunRecord::kMostOrigins);
  EXPECT_EQ(r.origins[2].name, "C");
  EXPECT_TRUE(r.moreOrigins);
}

// The GAIN AT 1% and LP ESTIMATE fields of EXPL's budget rows, trimmed.
std::vector<std::pair<std::string, std::string>> PrintedMarginals(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::istringstream lines(out.substr(out.find("GAIN AT 1%")));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);  // the dashes
  const auto trimmed = [](std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
  };
  while (std::getline(lines, line) && line.size() >= 66) {
    fields.emplace_back(trimmed(line.substr(55, 11)),
                        trimmed(line.size() > 66 ? line.substr(66) : std::string()));
  }
  return fields;
}

// A figure as the layouts write it, F.2 without a leading 0.
std::string Shown(float value) {
  std::string text = FormatFloat(value, 0, 2, Overflow::kWiden);
  return text;
}

TEST(RunRecord, ExplanationKeepsWhatExplShowedAndOptiSetsItAside) {
  PlanRun run;
  run.Problem(6);
  run.Type({"OPTI", "EXPL"});
  const std::string& out = run.Finish();
  const SolutionExplanation& e = run.s->lastExplanation;
  ASSERT_FALSE(e.empty());
  const auto printed = PrintedMarginals(out);
  ASSERT_EQ(e.budgets.size(), printed.size());
  ASSERT_EQ(e.budgets.size(), 4u);
  for (std::size_t i = 0; i < printed.size(); ++i) {
    ASSERT_TRUE(e.budgets[i].gainMeasured) << i;
    EXPECT_EQ(Shown(e.budgets[i].gainLow), printed[i].first) << i;
    ASSERT_TRUE(e.budgets[i].haveEstimate) << i;
    EXPECT_EQ(Shown(e.budgets[i].lpEstimate), printed[i].second) << i;
  }
  EXPECT_EQ(e.budgets[1].resourceIndex, 1);
  EXPECT_EQ(e.budgets[1].period, 2);
  // Every project of three alternatives has a runner-up.
  ASSERT_EQ(e.projects.size(), 6u);
  for (const ExplainedProject& p : e.projects) {
    EXPECT_NE(p.runnerUp, p.chosen);
    EXPECT_FALSE(p.runnerUp.empty());
  }

  PlanRun again;
  again.Problem(6);
  again.Type({"SEND OUTP PRIN", "OPTI", "EXPL", "SEND OUTP TERM", "OPTI"});
  again.Finish();
  EXPECT_EQ(again.s->run.optimisation.serial, 2);
  EXPECT_TRUE(again.s->lastExplanation.empty());
}

}  // namespace
}  // namespace qor
