// EXPL: the marginal value of every limit is the NPV that solving again with
// that limit raised by 1 % gains, as a separate OPTI finds it.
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

TEST(Explain, MarginalValuesAreTheGainsOfSolvingAgain) {
  for (const MarginalCase& c : kMarginalCases)
  for (const char* opti : {"OPTI", "OPTI VELK"}) {
    const auto& raised = c.raised;
    PlanRun run;
    run.Problem(6, c.limits);
    run.Type({opti, "EXPL"});
    const std::string& out = run.Finish();
    const float base = run.NetworkNpv();
    const std::vector<std::string> gains = Gains(out);
    ASSERT_EQ(gains.size(), raised.size()) << opti;
    for (std::size_t i = 0; i < raised.size(); ++i) {
      PlanRun again;
      again.Problem(6, raised[i]);
      again.Type({opti});
      again.Finish();
      char expected[32];
      const float gain = again.NetworkNpv() - base;
      std::snprintf(expected, sizeof expected, "%11.2f", static_cast<double>(gain));
      std::string shown(expected);
      // The layout writes no leading zero before the point.
      if (const std::size_t z = shown.find("0."); z != std::string::npos && (z == 0 || shown[z - 1] == ' ' || shown[z - 1] == '-'))
        shown = std::string(" ") + shown.substr(0, z) + shown.substr(z + 1);
      EXPECT_EQ(gains[i], shown) << opti << " budget " << i + 1;
    }
  }
  // The second case is not all zeros: the comparison has teeth.
  PlanRun run;
  run.Problem(6, kMarginalCases[1].limits);
  run.Type({"OPTI", "EXPL"});
  EXPECT_EQ(Gains(run.Finish()).at(0), "      16.44");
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
