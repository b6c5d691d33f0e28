// The line that says how the exact search ended, in every output that shows
// the solution: the report on the screen, in report files and in the save
// transcript, and the two exports; and its absence after the other methods.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../bench/problem_generator.h"
#include "interpreter/startup.h"
#include "optimise/branch_and_bound.h"
#include "optimiser_fixture.h"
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
  // The generated candidate tables, one empty project in the store per
  // candidate, over as many one-year periods of one or two resources as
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
  Load(bench::RoadProblem(3));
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
    float best;
    double bound;
    const char* line;  // empty: no line
  };
  const Case cases[] = {
      {true, true, 7.0f, 7.0, kProvedWords},
      {true, false, 0.0f, 0.0, "SEARCH COMPLETE: NO PROGRAMME FITS EVERY BUDGET, SO NONE IS CHOSEN"},
      {false, true, 100.0f, 101.5,
       "SEARCH STOPPED: THE NPV IS AT MOST  1.50 % BELOW THE BEST POSSIBLE (BOUND 101.50)"},
      {false, true, 40.0f, 90.0,
       "SEARCH STOPPED: THE NPV IS AT MOST 125.00 % BELOW THE BEST POSSIBLE (BOUND 90.00)"},
      {false, true, 0.0f, 12.25,
       "SEARCH STOPPED: NO PROGRAMME WITHIN THE LIMITS HAS AN NPV ABOVE 12.25"},
      {false, false, 0.0f, 50.0, "SEARCH STOPPED BEFORE ANY PROGRAMME WITHIN THE LIMITS WAS FOUND"},
  };
  SetCandidates({{1, 5}, {2, 4}}, {{{1}, {2}}, {{1}, {2}}}, {3});
  for (const Case& c : cases) {
    ExactResult r;
    r.proved = c.proved;
    r.feasible = c.feasible;
    r.bestNpv = c.best;
    r.bound = c.bound;
    r.choice[1] = r.choice[2] = c.feasible ? 1 : 0;
    RecordExactResult(*s, r);
    env.ClearOutput();
    DisplaySolution(*s, Word("TOTE"));
    EXPECT_TRUE(EndsWith(env.output(), std::string("% =         .00\n") + c.line + "\n\n"))
        << c.line << "\n" << env.output();
  }
}

}  // namespace
}  // namespace qor
