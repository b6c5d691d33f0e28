#include "base/file_name_on_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/session.h"
#include "interpreter/command_loop.h"
#include "interpreter/owned_session.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "test_env.h"

namespace qor {
namespace {

// A whole run in memory, driven as the command loop drives the program.
struct TypedRun {
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);
  TypedRun() { EXPECT_TRUE(OpenProjectStore(*s)); }
  std::string Type(const std::vector<std::string>& lines) {
    env.ClearOutput();
    for (const std::string& line : lines) env.AddInput(line);
    CommandLoop(*s, 1);
    return env.output();
  }
  // A small problem, optimised: the writers have a programme to write.
  void Solve() {
    Type({"TIME PERI 2001 2002 2003 2003", "DISC RATE 0", "CAPI 100 50", "RECU 20 10",
          "PROJ A MAIN", "ALTE OVER", "ANNU VALU 2002 0 50 20 5", "ANNU VALU 2001 0 30 40 5",
          "ALTE SEAL", "ANNU VALU 2001 0 10 10 2", "PROJ B NEW", "ALTE SEAL",
          "ANNU VALU 2002 0 20 30 3", "OPTI"});
    ASSERT_EQ(s->reportedErrorCount, 0) << env.errorOutput();
  }
};

// The line as typed, and the file that the command then writes.
struct WriterCase {
  const char* line;
  const char* file;
};
const WriterCase kWriterCases[] = {
    {"TIDY Council Roads", "Council Roads_programme.csv"},
    {"TIDY   Spaced out   ", "Spaced out_programme.csv"},
    {"TIDYING run-1", "run-1_programme.csv"},  // the command word is its first four letters
    {"HTML Report for the Council.html", "Report for the Council.html"},
    // Not tokenised: a name may begin with a digit or a point.
    {"HTML 2027.Plan.html", "2027.Plan.html"},
    {"HTML ../Out/Plan-%1,5.html", "../Out/Plan-%1,5.html"},
    {"WRIT PROB Problem of 2 Jan.txt", "Problem of 2 Jan.txt"},
    {"WRITE PROBLEM  p.DAT", "p.DAT"},
    {"writ prob lower.dat", "lower.dat"},
};

TEST(FileNameOnLine, WritersTakeTheRestOfTheLineAsTyped) {
  for (const WriterCase& c : kWriterCases) {
    SCOPED_TRACE(c.line);
    TypedRun run;
    run.Solve();
    const std::size_t warningsBefore = run.s->warningCount;
    const std::string out = run.Type({c.line});
    EXPECT_TRUE(run.env.HasFile(c.file)) << out;
    EXPECT_EQ(out.find("Enter filename"), std::string::npos) << out;
    EXPECT_EQ(run.s->reportedErrorCount, 0) << run.env.errorOutput();
    EXPECT_EQ(run.s->warningCount, warningsBefore) << run.env.errorOutput();
  }
}

// A file of each format under a mixed-case name, beside one that differs
// only in case: the import reads the one named.
TEST(FileNameOnLine, ImportsReadTheFileNamed) {
  TypedRun run;
  run.env.SetFile("Results 2027.qor", " R      MIX1\n L          A\n");
  run.env.SetFile("RESULTS 2027.QOR", " R      UPPR\n");
  run.Type({"RXL  Results 2027.qor"});
  EXPECT_EQ(run.s->problem.directory.projectCount, 1);
  EXPECT_EQ(run.s->problem.directory.projectName(1), Word("MIX1"));

  run.env.SetFile("../Net/Roads.net",
                  "PROJECTS:       1\nYEARS:      1\nPROJECT NET1\nLENGTH:    2.50\n"
                  "ALTERNATIVES:      1\nALTERNATIVE A\n    1     1.000     2.000     3.000"
                  "     4.000     5.000     6.000\n");
  const std::string out = run.Type({"NETW ../Net/Roads.net"});
  EXPECT_EQ(run.s->problem.directory.projectName(1), Word("NET1")) << out;
  EXPECT_EQ(run.s->problem.directory.roadLength(1), 2.5f);
  EXPECT_EQ(out.find("Enter filename"), std::string::npos) << out;
  EXPECT_EQ(run.s->reportedErrorCount, 0) << run.env.errorOutput();
}

// Without a name the commands ask, as before.
TEST(FileNameOnLine, WithoutANameTheCommandsAsk) {
  TypedRun run;
  run.Solve();
  const std::string out = run.Type({"TIDY", "asked", "HTML   ", "asked.html"});
  EXPECT_TRUE(run.env.HasFile("asked_programme.csv"));
  EXPECT_TRUE(run.env.HasFile("asked.html"));
  EXPECT_NE(out.find("Enter filename"), std::string::npos);
}

// Columns 73-80 are the line's identification: a name that ends before
// them leaves them out. One that runs on across column 72 is taken whole,
// and no column warning is given for it.
TEST(FileNameOnLine, IdentificationColumnsAndLongNames) {
  TypedRun run;
  run.Solve();
  std::string identified = "TIDY Short";
  identified.resize(72, ' ');
  identified += "00000030";
  run.Type({identified});
  EXPECT_TRUE(run.env.HasFile("Short_programme.csv"));

  const std::string longName = "reports/" + std::string(150, 'x') + "/Council.html";
  const std::size_t warningsBefore = run.s->warningCount;
  run.Type({"HTML " + longName});
  EXPECT_TRUE(run.env.HasFile(longName));
  EXPECT_EQ(run.s->warningCount, warningsBefore) << run.env.errorOutput();

  // A name that stops at column 72 with text past column 80: the reader
  // says that the columns beyond 80 are not read.
  std::string cut = "TIDY Cut";
  cut.resize(72, ' ');
  cut += "ID000001 and more";
  run.Type({cut});
  EXPECT_TRUE(run.env.HasFile("Cut_programme.csv"));
  EXPECT_EQ(run.s->warningCount, warningsBefore + 1) << run.env.errorOutput();
}

// A resource command renamed TIDY is a limit command: its numbers are
// limits, not a file name.
TEST(FileNameOnLine, RenamedResourceCommandTakesNoName) {
  TypedRun run;
  run.Type({"TIME PERI 2001 2002", "NAME RESO 1     TIDY       ROAD WORKS   BUDGET",
            "TIDY 500"});
  EXPECT_EQ(run.s->problem.definition.resourceLimit(1, 1), 500.0f);
  EXPECT_EQ(run.s->reportedErrorCount, 0) << run.env.errorOutput();
  for (const std::string& name : run.env.FileNames()) {
    EXPECT_EQ(name.find("_programme.csv"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace qor
