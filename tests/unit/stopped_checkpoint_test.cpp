// Whole runs around a total enumeration that stops before its end (TIME
// here; Ctrl-C in tests/process_tests.sh): the end of the run keeps the
// checkpoint it promised, says so on standard error, and the next run's
// OPTI TOTE RECO resumes it; a checkpoint that a later enumeration made
// stale is not kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/session.h"
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"
#include "test_env.h"

namespace qor {
namespace {

constexpr char kKeptLine[] =
    "qor32: kept RCV.$$$ in .: the enumeration stopped before its end, and OPTI TOTE RECO "
    "resumes it\n";

// Eighteen projects of nine alternatives over budgets that bind: 1.5E+17
// combinations, far more than any run here gets through.
std::vector<std::string> HugeProblem() {
  std::vector<std::string> lines = {"TIME PERI 2001 2002 2003 2004", "DISC RATE 5", "CAPI 648 648",
                                    "RECU 324 324"};
  std::uint32_t seed = 11;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(below));
  };
  for (int p = 1; p <= 18; ++p) {
    lines.push_back("PROJ P" + std::to_string(p) + " MAIN");
    for (int a = 1; a <= 9; ++a) {
      lines.push_back("ALTE A" + std::to_string(a));
      for (int y = 2001; y <= 2004; ++y) {
        lines.push_back("ANNU VALU " + std::to_string(y) + " " + std::to_string(next(50)) + " " +
                        std::to_string(next(120)) + " " + std::to_string(next(30)) + " " +
                        std::to_string(next(15)));
      }
    }
  }
  return lines;
}

struct RunResult {
  int status;
  std::string output;
  std::string errors;
};

// One run of the program in env on the huge problem and then commands.
RunResult RunOn(TestEnv& env, const std::vector<std::string>& commands) {
  const std::size_t outputBefore = env.output().size();
  const std::size_t errorsBefore = env.errorOutput().size();
  for (const std::string& line : HugeProblem()) env.AddInput(line);
  for (const std::string& line : commands) env.AddInput(line);
  auto s = NewSession(env);
  const int status = RunProgram(*s, 1);
  return {status, env.output().substr(outputBefore), env.errorOutput().substr(errorsBefore)};
}

// The env's steady clock moves ten milliseconds at every read, so TIME 0.2
// ends each enumeration after twenty looks at it, on any machine.
void StepTheClock(TestEnv& env) {
  env.clock().Set(0.0);
  env.clock().SetStep(0.01);
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

constexpr char kTimeStop[] = "ENUMERATION STOPPED AT ITS TIME LIMIT";
constexpr char kKept[] = "THE RECOVERY CHECKPOINT IS KEPT";

TEST(StoppedCheckpoint, KeptAtByeAndResumedByTheNextRun) {
  TestEnv env;
  StepTheClock(env);
  const RunResult first = RunOn(env, {"OPTI TOTE RECO TIME 0.2", "BYE"});
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(Has(first.output, kTimeStop)) << first.output;
  EXPECT_TRUE(Has(first.output, kKept));
  EXPECT_TRUE(Has(first.output, "NETWORK NPV"));
  EXPECT_TRUE(env.HasFile("RCV.$$$"));
  EXPECT_EQ(first.errors, kKeptLine);

  const RunResult second = RunOn(env, {"OPTI TOTE RECO TIME 0.2", "BYE"});
  EXPECT_TRUE(Has(second.output, "RECOVERY FROM DATA POINT")) << second.output;
  EXPECT_FALSE(Has(second.output, "STARTS FROM THE BEGINNING"));
  EXPECT_TRUE(Has(second.output, kTimeStop));
}

TEST(StoppedCheckpoint, KeptOnlyWhileTheLastEnumerationLeftIt) {
  const std::vector<std::string> fixTwelve = {"PRES ALTE P1 A1 P2 A1 P3 A1 P4 A1",
                                              "PRES ALTE P5 A1 P6 A1 P7 A1 P8 A1",
                                              "PRES ALTE P9 A1 P10 A1 P11 A1 P12 A1"};
  struct Case {
    const char* what;
    std::vector<std::string> commands;
    bool kept;
  };
  std::vector<Case> cases = {
      {"the end of input", {"OPTI TOTE RECO TIME 0.2"}, true},
      {"a later heuristic", {"OPTI TOTE RECO TIME 0.2", "OPTI VELK", "BYE"}, true},
      {"no RECO", {"OPTI TOTE TIME 0.2", "BYE"}, false},
      {"a later stop without RECO", {"OPTI TOTE RECO TIME 0.2", "OPTI TOTE TIME 0.2", "BYE"}, false},
  };
  // Six candidates left: a complete enumeration of other data, which
  // writes no checkpoint of its own and leaves the stopped one in the file.
  Case completed{"a later complete enumeration", {"OPTI TOTE RECO TIME 0.2"}, false};
  completed.commands.insert(completed.commands.end(), fixTwelve.begin(), fixTwelve.end());
  completed.commands.insert(completed.commands.end(), {"OPTI TOTE RECO", "BYE"});
  cases.push_back(completed);

  for (const Case& c : cases) {
    TestEnv env;
    StepTheClock(env);
    const RunResult run = RunOn(env, c.commands);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_TRUE(Has(run.output, kTimeStop)) << c.what;
    EXPECT_EQ(env.HasFile("RCV.$$$"), c.kept) << c.what;
    EXPECT_EQ(run.errors, c.kept ? kKeptLine : "") << c.what;
  }
}

}  // namespace
}  // namespace qor
