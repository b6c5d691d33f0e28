// The line that says how the exact search ended, in every output that shows
// the solution: the report on the screen, in report files and in the save
// transcript, and the two exports; and its absence after the other methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../bench/problem_generator.h"
#include "interpreter/startup.h"
#include "optimise/branch_and_bound.h"
#include "optimise/candidates.h"
#include "optimise/scenario_solver.h"
#include "optimise/scenario_tables.h"
#include "optimiser_fixture.h"
#include "problem_fixture.h"
#include "report/report_common.h"
#include "report/csv_export.h"
#include "report/report_to_file.h"
#include "report/solution_report.h"
#include "report/tab_export.h"

namespace qor {
namespace {

constexpr char kProvedWords[] = "OPTIMUM PROVED: NO PROGRAMME WITHIN THE LIMITS HAS A HIGHER NPV";
constexpr char kStoppedWords[] = "SEARCH STOPPED: THE NPV IS AT MOST ";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The line of text that holds needle, without its newline; empty if none.
std::string LineWith(const std::string& text, const std::string& needle) {
  const std::size_t at = text.find(needle);
  if (at == std::string::npos) return std::string();
  const std::size_t begin = text.rfind('\n', at) + 1;  // npos + 1 == 0
  return text.substr(begin, text.find('\n', at) - begin);
}

// 22 projects of three alternatives under two capital limits: beyond the
// enumeration's 20 candidates, and 3^22 combinations, so OPTI alone takes
// the heuristic.
std::vector<std::string> TwentyTwoProjects() {
  std::vector<std::string> lines = {"TIME PERI 2001 2001 2002 2002", "DISC RATE 0", "CAPI 60 60",
                                    "RECU 1000 1000"};
  for (int p = 1; p <= 22; ++p) {
    lines.push_back("PROJ P" + std::to_string(p) + " MAIN");
    lines.push_back("ALTE NONE");
    lines.push_back("ALTE SEAL");
    lines.push_back("ANNU VALU 2001 0 " + std::to_string(p * 7 % 13 + 5) + " " +
                    std::to_string(p * 5 % 7 + 2) + " 0");
    lines.push_back("ALTE OVER");
    lines.push_back("ANNU VALU 2002 0 " + std::to_string(p * 11 % 17 + 8) + " " +
                    std::to_string(p * 3 % 11 + 4) + " 0");
  }
  return lines;
}

TEST(SearchStatus, ProvedOptimumShowsInEveryOutputUntilAnotherMethodRuns) {
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);
  for (const std::string& line : TwentyTwoProjects()) env.AddInput(line);
  for (const char* line :
       {"SAVE", "SAVED.TXT", "OPTI TOTE", "SAVE", "FILE", "TOTE.TXT", "PMS TOTE", "TAB",
        "TOTE.TAB", "OPTI", "FILE", "VELK.TXT", "PMS VELK", "TAB", "VELK.TAB", "OPTI TOTE",
        "SWEE CAPI 40 60 10 TOTE", "FILE", "SWEPT.TXT", "BYE"}) {
    env.AddInput(line);
  }
  RunProgram(*s, 1);
  const std::string& screen = env.output();
  ASSERT_NE(screen.find("OPTIMUM PROVED AFTER"), std::string::npos) << screen;
  ASSERT_NE(screen.find("SOLUTION (METHOD VELK)"), std::string::npos);

  const std::string proved = std::string(kProvedWords);
  // The report: right after the NPV line, then the end it has without it.
  EXPECT_NE(screen.find("% =      315.00\n" + proved + "\n\n"), std::string::npos) << screen;
  EXPECT_TRUE(EndsWith(env.FileContent("TOTE.TXT"), "315.00\n " + proved + "\n\n"));
  // The transcript copy ends with the form feed instead.
  EXPECT_NE(env.FileContent("SAVED.TXT").find("315.00\n " + proved + "\n \f\n"),
            std::string::npos)
      << env.FileContent("SAVED.TXT");
  // The exports: a row of its own between the totals and the budget table.
  EXPECT_NE(env.FileContent("TOTE.CSV")
                .find(",          .00\n\n\"" + proved + "\"\n\n\"\",\"\",\"TOTAL\""),
            std::string::npos)
      << env.FileContent("TOTE.CSV");
  EXPECT_NE(env.FileContent("TOTE.TAB").find("          .00\n\n" + proved + "\n\n\t\tTOTAL"),
            std::string::npos)
      << env.FileContent("TOTE.TAB");
  // The heuristic has nothing to prove: its outputs are as they always were.
  for (const char* name : {"VELK.TXT", "VELK.CSV", "VELK.TAB"}) {
    const std::string text = env.FileContent(name);
    EXPECT_NE(text.find("(METHOD VELK)"), std::string::npos) << name;
    EXPECT_EQ(text.find("OPTIMUM"), std::string::npos) << name;
    EXPECT_EQ(text.find("SEARCH"), std::string::npos) << name;
  }
  EXPECT_TRUE(EndsWith(env.FileContent("VELK.TXT"), "312.00\n\n"));
  EXPECT_NE(env.FileContent("VELK.CSV").find(",          .00\n\n\"\",\"\",\"TOTAL\""),
            std::string::npos);
  // The sweep solves its own levels and leaves the Solution, status and all.
  EXPECT_TRUE(EndsWith(env.FileContent("SWEPT.TXT"), "315.00\n " + proved + "\n\n"));
}

class SearchStatusReport : public OptimiserFixture {
 protected:
  // The generated candidate tables, one project in the store per candidate
  // (its alternatives' NPVs, no data), over as many one-year periods of one or two resources as
  // the problem has budgets.
  void Load(const bench::GeneratedProblem& g) {
    ProblemDefinition& d = s->problem.definition;
    d.resourceCount = g.budgets > kMaxPeriods ? 2 : 1;
    d.periodCount = g.budgets / d.resourceCount;
    for (int t = 1; t <= d.periodCount; ++t) d.periodFirstYear(t) = d.periodLastYear(t) = 2000 + t;
    OptimiserState& o = s->optimiser;
    const OptimiserState& from = *g.state;
    o.candidateCount = from.candidateCount;
    for (int k = 1; k <= o.candidateCount; ++k) {
      const int alternatives = from.candidateAlternatives(k);
      for (int a = 1; a <= alternatives; ++a)
        s->problem.workspace.alternativeNpv(a) = from.Candidate(k, a, 0);
      o.candidateProject(k) = StoreProject(("P" + std::to_string(k)).c_str(), alternatives);
      o.candidateAlternatives(k) = alternatives;
      for (int a = 1; a <= alternatives; ++a)
        for (int i = 0; i <= g.budgets; ++i) o.Candidate(k, a, i) = from.Candidate(k, a, i);
    }
    for (int i = 1; i <= g.budgets; ++i) o.slack(i) = from.slack(i);
  }

  // The report file, the CSV and the tabbed export, written as the FILE,
  // PMS and TAB commands write them.
  void WriteOutputs() {
    const Word method("TOTE");
    env.AddInput("REPORT.TXT");
    ReportToFile(*s, method);
    ExportSolutionCsv(*s, method, CsvFile::kNamed, "OUT.CSV");
    env.AddInput("OUT.TAB");
    ExportSolutionTabbed(*s, method);
  }
};

// Stopped at once by the interrupt flag, the search keeps the heuristic's
// programme; every output states the gap and the bound of the closing line.
TEST_F(SearchStatusReport, StoppedSearchStatesTheGapAndBoundOfItsClosingLine) {
  Load(bench::RoadLooseProblem(3));
  env.signals().Raise(SIGINT);
  ExactSelection(*s, 0.0);
  ASSERT_EQ(s->problem.solution.status.outcome, SearchOutcome::kStopped);
  WriteOutputs();

  double best, bound, gap;
  const std::string closing = LineWith(env.output(), "SEARCH STOPPED: BEST NPV");
  ASSERT_EQ(std::sscanf(closing.c_str(), "SEARCH STOPPED: BEST NPV = %lf, BOUND = %lf, GAP = %lf",
                        &best, &bound, &gap),
            3)
      << closing;
  char boundText[32];
  std::snprintf(boundText, sizeof boundText, "%.2f", bound);

  const std::string report = env.FileContent("REPORT.TXT");
  const std::string line = LineWith(report, kStoppedWords);
  ASSERT_FALSE(line.empty()) << report;
  EXPECT_TRUE(EndsWith(report, line + "\n\n"));
  EXPECT_NE(report.find(" NETWORK NPV AT"), std::string::npos);
  EXPECT_EQ(report.rfind('\n', report.find(line) - 2), report.rfind(" NETWORK NPV AT") - 1);
  EXPECT_TRUE(EndsWith(line, std::string(" % BELOW THE BEST POSSIBLE (BOUND ") + boundText + ")"))
      << line;
  double shownGap = -1.0;
  ASSERT_EQ(std::sscanf(line.c_str() + std::string(" ").size() + std::strlen(kStoppedWords), "%lf",
                        &shownGap),
            1);
  EXPECT_NEAR(shownGap, gap, 0.0051);
  EXPECT_GT(gap, 0.0);

  // The same words in one cell of each export, after the totals.
  const std::string words = line.substr(1);
  EXPECT_NE(env.FileContent("OUT.CSV").find("\n\n\"" + words + "\"\n\n\"\",\"\",\"TOTAL\""),
            std::string::npos);
  EXPECT_NE(env.FileContent("OUT.TAB").find("\n\n" + words + "\n\n\t\tTOTAL"), std::string::npos);
}

// Each outcome in its words, on DISP (which pages and always ends plain).
TEST_F(SearchStatusReport, EachOutcomeHasItsSentenceAfterTheNetworkNpv) {
  struct Case {
    bool proved, feasible;
    int first, second;  // the alternatives chosen
    double bound;
    const char* npv;   // the network NPV as the report shows it
    const char* line;  // empty: no line
  };
  // The choices total 100, 40 or 0 (a choice of none shows no NPV).
  const Case cases[] = {
      {true, true, 1, 1, 100.0, "     100.00", kProvedWords},
      {true, false, 0, 0, 0.0, "        .00",
       "SEARCH COMPLETE: NO PROGRAMME FITS EVERY BUDGET, SO NONE IS CHOSEN"},
      {false, true, 1, 1, 101.5, "     100.00",
       "SEARCH STOPPED: THE NPV IS AT MOST  1.50 % BELOW THE BEST POSSIBLE (BOUND 101.50)"},
      {false, true, 2, 1, 90.0, "      40.00",
       "SEARCH STOPPED: THE NPV IS AT MOST 125.00 % BELOW THE BEST POSSIBLE (BOUND 90.00)"},
      {false, true, 2, 2, 12.25, "        .00",
       "SEARCH STOPPED: NO PROGRAMME WITHIN THE LIMITS HAS AN NPV ABOVE 12.25"},
      {false, false, 0, 0, 50.0, "        .00",
       "SEARCH STOPPED BEFORE ANY PROGRAMME WITHIN THE LIMITS WAS FOUND"},
  };
  SetCandidates({{60, 0}, {40, 0}}, {{{1}, {2}}, {{1}, {2}}}, {3});
  for (const Case& c : cases) {
    ExactResult r;
    r.proved = c.proved;
    r.feasible = c.feasible;
    r.bestNpv = s->optimiser.Candidate(1, std::max(c.first, 1), 0) +
                s->optimiser.Candidate(2, std::max(c.second, 1), 0);
    r.bound = c.bound;
    r.choice[1] = c.first;
    r.choice[2] = c.second;
    // A new optimisation's preparation clears the last one's choices.
    s->problem.solution.selectedAlternative(1) = s->problem.solution.selectedAlternative(2) = 0;
    RecordExactResult(*s, r);
    env.ClearOutput();
    DisplaySolution(*s, Word("TOTE"));
    EXPECT_TRUE(EndsWith(env.output(), std::string("% = ") + c.npv + "\n" + c.line + "\n\n"))
        << c.line << "\n" << env.output();
  }
}

// The problem of TwentyTwoProjects with fixed projects beside the 22
// candidates: one of a single alternative and one held by PRES ALTE, whose
// NPVs the candidates' search does not see but NETWORK NPV includes.
struct FixedNpvs {
  int onlyNpv, heldNpv;
};

class FixedProjectsStatus : public ProblemFixture,
                            public ::testing::WithParamInterface<FixedNpvs> {
 protected:
  void Problem(int onlyNpv, int heldNpv) {
    for (const std::string& line : TwentyTwoProjects()) Enter(line);
    // Whole numbers at a rate of 0: an NPV is benefits less costs.
    auto value = [](int npv, int capital) {
      return "ANNU VALU 2001 " + std::to_string(npv < 0 ? -npv : 0) + " " +
             std::to_string(npv > 0 ? npv : 0) + " " + std::to_string(capital) + " 0";
    };
    Enter("PROJ F1 MAIN");
    Enter("ALTE ONLY");
    Enter(value(onlyNpv, 2));
    Enter("PROJ F2 MAIN");
    Enter("ALTE NONE");
    Enter("ALTE HELD");
    Enter(value(heldNpv, 3));
    Enter("PRES ALTE F2 HELD");
    Enter("LEAVE");
    ASSERT_EQ(Errors(), Errs{});
    PrepareCandidates(*s);
    ASSERT_EQ(s->optimiser.optimisationFailed, 0);
    ASSERT_EQ(s->optimiser.candidateCount, 22);
    fixedNpv = static_cast<double>(onlyNpv) + heldNpv;
  }
  // The best network NPV of any programme within the limits.
  double NetworkOptimum() {
    const ExactResult r = SolveExactly(s->optimiser, 2, ExactOptions());
    EXPECT_TRUE(r.proved && r.feasible);
    return r.bestNpv + fixedNpv;
  }
  double fixedNpv = 0.0;
};

// Stopped at its first node, the search keeps the heuristic's programme;
// the bound it states is of the network NPV, fixed projects and all, so it
// is at least the network's optimum, and the gap is taken of the network NPV.
TEST_P(FixedProjectsStatus, StoppedSearchBoundsAndGapAreOfTheNetworkNpv) {
  {
    Problem(GetParam().onlyNpv, GetParam().heldNpv);
    const double optimum = NetworkOptimum();
    env.ClearOutput();
    env.signals().Raise(SIGINT);
    ExactSelection(*s, 0.0);
    const MethodStatus& status = s->problem.solution.status;
    ASSERT_EQ(status.outcome, SearchOutcome::kStopped);
    const float network = NetworkNpv(s->problem);
    EXPECT_LE(network, optimum);
    EXPECT_GE(status.bound, optimum);
    EXPECT_GE(status.bound, network);
    EXPECT_FLOAT_EQ(status.gapPercent, 100.0 * (status.bound - network) / std::fabs(network));

    // The closing line and the report give those figures.
    double best = 0.0, bound = 0.0, gap = 0.0;
    const std::string closing = LineWith(env.output(), "SEARCH STOPPED: BEST NPV");
    ASSERT_EQ(std::sscanf(closing.c_str(), "SEARCH STOPPED: BEST NPV = %lf, BOUND = %lf, GAP = %lf",
                          &best, &bound, &gap),
              3)
        << closing;
    EXPECT_EQ(best, network);
    EXPECT_EQ(bound, status.bound);
    EXPECT_NEAR(gap, status.gapPercent, 0.0005);
    env.ClearOutput();
    DisplaySolution(*s, Word("TOTE"));
    const std::string line = LineWith(env.output(), kStoppedWords);
    char shown[64];
    std::snprintf(shown, sizeof shown, " %% BELOW THE BEST POSSIBLE (BOUND %.2f)", bound);
    EXPECT_TRUE(EndsWith(line, shown)) << line;
    double shownGap = -1.0;
    ASSERT_EQ(std::sscanf(line.c_str() + std::strlen(kStoppedWords), "%lf", &shownGap), 1);
    EXPECT_NEAR(shownGap, gap, 0.0051);
  }
}

// SWEE states the same: the bound of a stopped exact search and the
// heuristic's LP bound are of the network NPV.
TEST_P(FixedProjectsStatus, SweepBoundsAreOfTheNetworkNpv) {
  {
    Problem(GetParam().onlyNpv, GetParam().heldNpv);
    const double optimum = NetworkOptimum();
    ScenarioTables t;
    BuildScenarioTables(*s, &t);
    const std::vector<BudgetLimits> limits(1, t.limits);
    // A search stopped at once by its time limit (one whose stop flag is up
    // before it begins is not made at all).
    ScenarioOptions options;
    options.timeLimitSeconds = 1e-9;
    for (ScenarioMethod method : {ScenarioMethod::kExact, ScenarioMethod::kHeuristic}) {
      options.method = method;
      options.lpBound = method == ScenarioMethod::kHeuristic;
      const ScenarioResult r = SolveScenarios(t, limits, options)[0];
      ASSERT_TRUE(r.Solved() && r.fits && r.haveBound && r.haveNetworkBound);
      EXPECT_LE(r.networkNpv, optimum);
      EXPECT_GE(r.networkBound, optimum);
      EXPECT_NEAR(r.networkBound - r.networkNpv, r.bound - r.candidateNpv, 1e-6);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PositiveNegativeAndNone, FixedProjectsStatus,
                         ::testing::Values(FixedNpvs{300000, 1000}, FixedNpvs{-300000, -1000},
                                           FixedNpvs{-300000, 5000}, FixedNpvs{0, 0}));

}  // namespace
}  // namespace qor
