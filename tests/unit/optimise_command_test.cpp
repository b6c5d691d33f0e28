// The OPTI command end to end in one session: the automatic choice of
// method, the transcript copy of the report, and the lifetime of the
// predetermined choices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/session.h"
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"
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
  // A problem with one project per entry of counts, each with that many
  // alternatives and no yearly data (every alternative fits).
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

TEST(OptimiseCommand, AutomaticChoiceSwitchesToTheHeuristicAtTwoMillion) {
  struct Case {
    std::vector<int> counts;
    const char* method;
  };
  const Case cases[] = {
      {{10, 10, 10, 10, 10, 10, 2}, "VELK"},  // exactly 2,000,000
      {{17, 17, 17, 17, 17}, "TOTE"},         // 1,419,857
      {{17, 17, 17, 17, 17, 17, 1}, "VELK"},  // a single alternative still counts
  };
  for (const Case& c : cases) {
    OptiSession run;
    run.Problem(c.counts);
    run.Type({"OPTI"});
    const std::string& out = run.Finish();
    EXPECT_NE(out.find(std::string("SOLUTION (METHOD ") + c.method + ")"), std::string::npos)
        << c.counts.size() << " projects";
  }
}

TEST(OptimiseCommand, LaterOptionOverridesAndMethodWordFollows) {
  OptiSession run;
  run.Problem({2, 2});
  run.Type({"OPTI TOTE VELK", "OPTI VELK TOTE"});
  const std::string& out = run.Finish();
  const std::size_t velk = out.find("METHOD VELK");
  const std::size_t tote = out.find("METHOD TOTE");
  ASSERT_NE(velk, std::string::npos);
  ASSERT_NE(tote, std::string::npos);
  EXPECT_LT(velk, tote);
  EXPECT_EQ(run.s->problem.solution.lastMethodIndex, 4);
}

TEST(OptimiseCommand, TranscriptGetsTheReportWithAFormFeedEnd) {
  OptiSession run;
  run.Problem({2});
  run.Type({"SAVE", "OUT.TXT", "OPTI", "SAVE"});
  run.Finish();
  const std::string saved = run.env.FileContent("OUT.TXT");
  EXPECT_NE(saved.find(" OPTI"), std::string::npos);
  EXPECT_NE(saved.find(" QOR-32 SOLUTION (METHOD TOTE)"), std::string::npos);
  EXPECT_NE(saved.find("\n \f\n"), std::string::npos);
  // The screen report ends plainly.
  EXPECT_EQ(run.env.output().find('\f'), std::string::npos);
}

TEST(OptimiseCommand, PredeterminedChoicesLastOneSuccessfulOptimisation) {
  OptiSession run;
  run.Problem({3, 2});
  run.Type({"PRES ALTE P1 A2", "OPTI"});
  run.Finish();
  EXPECT_EQ(run.s->problem.solution.selectedAlternative(1), 2);
  EXPECT_EQ(run.s->problem.directory.predeterminedChoice(1), 0);

  OptiSession failed;
  failed.Problem({3, 2});
  // A limit of 0 stops the command before the preparation: choices stay.
  failed.Type({"PRES ALTE P1 A2", "CAPI 0", "OPTI"});
  failed.Finish();
  EXPECT_EQ(failed.s->problem.directory.predeterminedChoice(1), 2);
}

TEST(OptimiseCommand, ToteBeyondTwentyCandidatesSearchesExactly) {
  OptiSession run;
  // 25 projects: keep (no cost, NPV 10) or rebuild (cost 30, NPV 40 + p);
  // the budget of 300 pays for ten rebuilds, best on projects 16 to 25:
  // 25 * 10 + 10 * 30 + (16 + ... + 25) = 755.
  run.Type({"TIME PERI 2000 2000", "CAPI 300"});
  for (int p = 1; p <= 25; ++p) {
    run.Type({"PROJ P" + std::to_string(p) + " MAIN", "ALTE KEEP", "ANNU VALU",
              "2000 0 10 0 0", "ALTE REBU", "ANNU VALU",
              "2000 0 " + std::to_string(40 + p) + " 30 0"});
  }
  run.Type({"OPTI TOTE TIME 30"});
  const std::string& out = run.Finish();
  EXPECT_NE(out.find("OPTIMUM PROVED AFTER"), std::string::npos) << out;
  EXPECT_NE(out.find("SOLUTION (METHOD TOTE)"), std::string::npos);
  EXPECT_NE(out.find("NETWORK NPV AT   .0% =      755.00"), std::string::npos);
}

TEST(OptimiseCommand, TimeLimitNeedsAPositiveNumber) {
  for (const char* line : {"OPTI TOTE TIME", "OPTI TOTE TIME 0", "OPTI TIME -5", "OPTI TIME X"}) {
    OptiSession run;
    run.Problem({2});
    run.Type({line});
    const std::string& out = run.Finish();
    EXPECT_NE(out.find("*** ERROR (0. 4)"), std::string::npos) << line;
    EXPECT_EQ(out.find("SOLUTION (METHOD"), std::string::npos) << line;
  }
  OptiSession run;
  run.Problem({2});
  run.Type({"OPTI TIME 5 TOTE"});
  EXPECT_NE(run.Finish().find("SOLUTION (METHOD TOTE)"), std::string::npos);
}

}  // namespace
}  // namespace qor
