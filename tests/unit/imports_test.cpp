/*
 * Checks the import of project results files and network files into a session's problem data.
 * Small builders assemble file text in fixed columns, a fixture places it in the test environment
 * under the name an import opens, and the import runs on a real session. The tests then read the
 * directory, the workspace, the error and warning counts and the captured output. Larger groups of
 * inputs sit in tables, each walked by one test that builds a fresh session per row, so no state
 * passes from one row to the next. The refusal tests instead type projects and the import command
 * through the command loop, to show that a rejected file leaves earlier work in place.
 */
#include "interpreter/owned_session.h"
#include "problem/imports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/session.h"
#include "interpreter/command_loop.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "test_env.h"

namespace qor {
namespace {

// Lines of the two file formats, with their fields in the columns the
// templates read.
std::string RxlProject(const char* name) { return std::string(" R      ") + name; }
// The record letter goes in column 2, where the reader looks for it; the warning for a year
// without a parent names the same place. No newline is added here, so the caller ends the line.
std::string RxlAlternative(const char* name) { return std::string(" L          ") + name; }
// The widths 5, 10, 15, 5, 15, 5, 15 put the year in columns 1-5 and the values in columns 16-30,
// 36-50 and 56-70. Changing a width moves the later fields out of the columns that the diagnostics
// quote, such as 16-30 for net benefits.
std::string RxlYear(int year, float v1, float v2, float v3) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%5d%10s%15.4f%5s%15.4f%5s%15.4f", year, "", v1, "", v2, "",
                v3);
  return buf;
}
std::string NetHeader(int projects, int years) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "PROJECTS     %4d\nYEARS    %4d\n", projects, years);
  return buf;
}
// Gives three lines, with the length in columns 8-15 of the second and the number of alternatives
// in columns 17-20 of the third. Line numbers expected further down count on three lines per
// project.
std::string NetProject(const char* name, float km, int alternatives) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "PROJECT %s\nLENGTH %8.2f\nALTERNATIVES    %4d\n", name, km,
                alternatives);
  return buf;
}
std::string NetAlternative(const char* name) { return std::string("ALTERNATIVE ") + name + "\n"; }
// The first value fills columns 6-15 and becomes the benefit; the other five become annual
// quantities 1 to 5. Unlike RxlYear, the newline is included.
std::string NetYear(int year, float v1, float v2, float v3, float v4, float v5, float v6) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%5d%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f\n", year, v1, v2, v3,
                v4, v5, v6);
  return buf;
}

// The environment is declared before the session because members are initialised in declaration
// order and NewSession takes it. The reverse order of destruction also ends the session first.
struct ImportFixture {
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);

  ImportFixture() {
    // A constructor cannot use the ASSERT macros, since they return from the function; a failure
    // here is recorded and the test goes on.
    EXPECT_TRUE(OpenProjectStore(*s));
    s->batchMode = 1;  // the default names, without asking
  }
  const ProjectDirectory& d() const { return s->problem.directory; }
  const ProjectWorkspace& w() const { return s->problem.workspace; }
  // The workspace shows the project last read, so an earlier one has to be loaded again before w()
  // can be used to check it.
  void Load(int p) { LoadProject(*s, p); }
};

// Each item gets its own newline, so an empty string becomes a blank line, which in a results file
// counts as a year record.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(Imports, ProjectFileBuildsAlternativesInFileOrder) {
  ImportFixture f;
  // Alternative 1 gets three years because the note between them is passed over. Alternative 2
  // gets two: the blank line first, then the 1990 record.
  f.env.SetFile("PMS_IN.QOR",
                Lines({RxlProject("p001"), RxlAlternative("alt1"), RxlYear(2001, 1.5f, 2, 3),
                       RxlYear(1999, 4, 5, 6), " N  a note that is not data",
                       RxlYear(2005, 7, 8, 9), RxlAlternative("ALT2"), "",
                       RxlYear(1990, -10, 11, 12)}));
  ImportProjectFile(*f.s);

  EXPECT_EQ(f.d().projectCount, 1);
  EXPECT_EQ(f.d().projectName(1), Word("p001"));  // not upper-cased
  EXPECT_EQ(f.d().projectType(1), kTypeMaintenance);
  EXPECT_EQ(f.d().roadLength(1), 0.0f);
  ASSERT_EQ(f.d().alternativeCount(1), 2);
  EXPECT_EQ(f.d().alternativeName(1, 1), Word("alt1"));
  EXPECT_EQ(f.d().alternativeName(1, 2), Word("ALT2"));
  EXPECT_EQ(f.s->errorCount, 0);

  const ProjectWorkspace& w = f.w();
  // The imported project is left in the workspace with nothing unsaved, yet no project is made
  // current.
  EXPECT_EQ(f.s->problem.entry.workspaceProject, 1);
  EXPECT_EQ(f.s->problem.entry.workspaceDirty, 0);
  EXPECT_EQ(f.s->problem.entry.currentProject, 0);
  EXPECT_EQ(w.firstYear(1), 1);
  EXPECT_EQ(w.lastYear(1), 3);
  EXPECT_EQ(w.rowCount(1), 3);
  EXPECT_EQ(w.firstYear(2), 1);
  EXPECT_EQ(w.lastYear(2), 2);
  EXPECT_EQ(w.rowCount(2), 2);
  // Maps a relative year to its row; 0 means that the alternative has no row for that year, as for
  // year 4 of a three-year alternative.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(w.yearRow(1, n), n);
  EXPECT_EQ(w.yearRow(1, 4), 0);
  // The stated years do not matter: 2001, 1999, 2005 are years 1, 2, 3.
  EXPECT_EQ(w.economicBenefits(1, 1), 1.5f);
  // The indices are alternative, quantity column and row. The second record of alt1 is 1999 with
  // 4, 5, 6, so 4 is its benefit, 5 its quantity 1 and 6 its quantity 2.
  EXPECT_EQ(w.annualQuantity(1, 1, 2), 5.0f);
  EXPECT_EQ(w.annualQuantity(1, 2, 3), 9.0f);
  EXPECT_EQ(w.economicCosts(1, 3), 0.0f);
  // A blank line is a year of zeros.
  EXPECT_EQ(w.economicBenefits(2, 1), 0.0f);
  EXPECT_EQ(w.annualQuantity(2, 1, 1), 0.0f);
  EXPECT_EQ(w.economicBenefits(2, 2), -10.0f);
  EXPECT_EQ(w.annualQuantity(2, 2, 2), 12.0f);

  EXPECT_NE(f.env.output().find("Reading file: PMS_IN.QOR"), std::string::npos);
  EXPECT_NE(f.env.output().find("\nProject p001\n alt1\n ALT2\n"), std::string::npos);
  EXPECT_NE(f.env.output().find("\nEnd reading file.   0 errors found.\n"), std::string::npos);
  // The import reads through the command file channel, so afterwards that channel must be closed
  // and input must be back at the keyboard, or later commands would be read from the wrong place.
  EXPECT_EQ(f.s->inputChannel, kKeyboard);
  EXPECT_FALSE(f.s->channels.IsOpen(kCommandFileChannel));
}

TEST(Imports, NetworkFileFollowsItsHeaderCounts) {
  ImportFixture f;
  // The header announces 2 projects of 2 years; the file holds 3 blocks.
  std::string file = NetHeader(2, 2);
  file += NetProject("ab01", 12.5f, 1) + NetAlternative("DONT") +
          NetYear(2001, 1, 2, 3, 4, 5, 6) + NetYear(1980, 7, 8, 9, 10, 11, 12);
  file += NetProject("AB02", 3.25f, 2) + NetAlternative("A1") + NetYear(0, 1, 1, 1, 1, 1, 1) +
          NetYear(0, 2, 2, 2, 2, 2, 2) + NetAlternative("A2") + NetYear(0, 3, 3, 3, 3, 3, 3) +
          NetYear(0, 4, 4, 4, 4, 4, 4);
  // This block lies past the announced 2, so it is left unread rather than counted as skipped:
  // errorCount stays 0 below.
  file += NetProject("AB03", 1, 1) + NetAlternative("X") + NetYear(0, 0, 0, 0, 0, 0, 0) +
          NetYear(0, 0, 0, 0, 0, 0, 0);
  f.env.SetFile("PMS_IN.NET", file);
  ImportNetworkFile(*f.s);

  EXPECT_EQ(f.d().projectCount, 2);
  EXPECT_EQ(f.d().projectName(1), Word("ab01"));
  EXPECT_EQ(f.d().roadLength(1), 12.5f);
  EXPECT_EQ(f.d().roadLength(2), 3.25f);
  EXPECT_EQ(f.d().alternativeCount(2), 2);
  EXPECT_EQ(f.d().projectType(2), kTypeMaintenance);
  EXPECT_EQ(f.s->errorCount, 0);
  EXPECT_NE(f.env.output().find("\nProject ab01    12.50 km\nProject AB02     3.25 km\n"),
            std::string::npos);

  // Project 2 is in the workspace; project 1 comes back from the store.
  EXPECT_EQ(f.w().economicBenefits(2, 2), 4.0f);
  EXPECT_EQ(f.w().annualQuantity(2, 5, 2), 4.0f);
  f.Load(1);
  const ProjectWorkspace& w = f.w();
  EXPECT_EQ(w.rowCount(1), 2);
  EXPECT_EQ(w.lastYear(1), 2);
  EXPECT_EQ(w.economicBenefits(1, 2), 7.0f);
  // The second year record of ab01 is 7, 8, 9, 10, 11, 12. Its first value is the benefit, so
  // column q holds 7 + q, from 8 in column 1 to 12 in column 5.
  for (int q = 1; q <= kQuantityColumns; ++q) EXPECT_EQ(w.annualQuantity(1, q, 2), 7.0f + q);
  EXPECT_EQ(w.economicCosts(1, 2), 0.0f);
}

TEST(Imports, ReplacesTheDirectoryAndKeepsTheProblemDefinition) {
  ImportFixture f;
  ProblemData& pd = f.s->problem;
  // Starts with more projects than the file holds, so that a count of 4 afterwards shows
  // replacement and not addition.
  pd.directory.projectCount = 10;
  for (int p = 1; p <= 10; ++p) pd.directory.predeterminedChoice(p) = 3;
  pd.definition.periodCount = 2;
  pd.definition.discountRate = 8.0f;
  std::string file;
  for (const char* name : {"P1", "P2", "P3", "P4"}) {
    file += RxlProject(name) + "\n" + RxlAlternative("A") + "\n" + RxlYear(1, 1, 1, 1) + "\n";
  }
  f.env.SetFile("PMS_IN.QOR", file);
  ImportProjectFile(*f.s);

  EXPECT_EQ(pd.directory.projectCount, 4);
  EXPECT_EQ(pd.directory.projectName(4), Word("P4"));
  // Choices are held by project number and survive the import.
  EXPECT_EQ(pd.directory.predeterminedChoice(2), 3);
  EXPECT_EQ(pd.definition.periodCount, 2);
  EXPECT_EQ(pd.definition.discountRate, 8.0f);
}

// The directory is replaced when a project record turns up, so a file of notes alone must leave
// the count and the workspace project as set here.
TEST(Imports, FileWithoutProjectsLeavesEverythingAsItWas) {
  ImportFixture f;
  f.s->problem.directory.projectCount = 3;
  f.s->problem.entry.workspaceProject = 2;
  f.env.SetFile("PMS_IN.QOR", Lines({" N  only notes"}));
  ImportProjectFile(*f.s);
  EXPECT_EQ(f.s->problem.directory.projectCount, 3);
  EXPECT_EQ(f.s->problem.entry.workspaceProject, 2);
  EXPECT_EQ(f.s->problem.entry.workspaceDirty, 0);
}

TEST(Imports, MissingFileChangesNothing) {
  ImportFixture f;
  f.s->problem.directory.projectCount = 3;
  // A value other than 0 shows that a file that cannot be opened leaves even the error count of an
  // earlier run alone.
  f.s->errorCount = 5;
  ImportNetworkFile(*f.s);
  EXPECT_EQ(f.s->problem.directory.projectCount, 3);
  EXPECT_EQ(f.s->errorCount, 5);
  // Compares the whole output: neither a prompt nor a "Reading file" line may come before the
  // message.
  EXPECT_EQ(f.env.output(), "*** Error: File not found *** \n\n");
}

TEST(Imports, AsksForTheNameOutsideBatchMode) {
  ImportFixture f;
  f.s->batchMode = 0;
  // The blank in the name checks that the typed line is taken whole and not cut at the first word.
  // A project without alternatives is accepted too, with a count of 0.
  f.env.SetFile("my file.qor", Lines({RxlProject("ONE")}));
  f.env.AddInput("my file.qor");
  ImportProjectFile(*f.s);
  EXPECT_EQ(f.d().projectCount, 1);
  EXPECT_EQ(f.d().alternativeCount(1), 0);
  // Searching backwards from position 0 can match at the start alone, so this tests a prefix: the
  // prompt must be the first output.
  EXPECT_EQ(f.env.output().rfind("\nEnter filename => \nReading file: my file.qor", 0), 0u);
}

// Files beyond the data model: every record that does not fit is skipped and
// counted, and one line per kind says so.
struct OversizeCase {
  const char* what;
  // A function rather than a string, so the large files are built when their row runs and not at
  // program start.
  std::string (*file)();
  bool network;
  int projects;        // projectCount afterwards
  int alternatives;    // alternativeCount of project 1
  int rows;            // rowCount of alternative 1 of the last project
  int errors;
  const char* message;
};

// Project 401 is one past the limit. Its own record counts once, and its alternative and year
// count as records of a skipped project, which makes 3 errors.
std::string RxlTooManyProjects() {
  std::string f;
  for (int p = 1; p <= 401; ++p) {
    char name[8];
    std::snprintf(name, sizeof name, "%04d", p);
    f += RxlProject(name) + "\n" + RxlAlternative("A") + "\n" + RxlYear(1, 1, 1, 1) + "\n";
  }
  return f;
}
// The 18th alternative is skipped and its year goes with it, giving 2 errors, while the 17 before
// it stay.
std::string RxlTooManyAlternatives() {
  std::string f = RxlProject("P") + "\n";
  for (int a = 1; a <= 18; ++a) f += RxlAlternative("A") + "\n" + RxlYear(1, 1, 1, 1) + "\n";
  return f;
}
std::string RxlTooManyYears() {
  std::string f = RxlProject("P") + "\n" + RxlAlternative("A") + "\n";
  for (int y = 1; y <= 21; ++y) f += RxlYear(y, 1, 1, 1) + "\n";
  return f;
}
// The first year has no alternative, and A has no project. The next year belongs to the skipped A,
// so it is counted under skipped parents. The year after P again has no alternative. That makes 4
// errors, and B keeps its one year.
std::string RxlOrphans() {
  return Lines({RxlYear(1, 1, 1, 1), RxlAlternative("A"), RxlYear(1, 1, 1, 1), RxlProject("P"),
                RxlYear(1, 1, 1, 1), RxlAlternative("B"), RxlYear(1, 1, 1, 1)});
}
// One bad line fails in the year field, "2001x", the other in the benefits, "12.5.3". Both are
// dropped whole and the good years around them close up into rows 1 and 2.
std::string RxlNotNumbers() {
  return Lines({RxlProject("P"), RxlAlternative("A"), RxlYear(1, 1, 1, 1),
                "2001x          100.0000", "    1               12.5.3", RxlYear(2, 2, 2, 2)});
}
// The header has to announce all 401 blocks, or the reader would stop before the last one. That
// block has five lines: one project record and four that are skipped with it.
std::string NetTooManyProjects() {
  std::string f = NetHeader(401, 1);
  for (int p = 1; p <= 401; ++p) f += NetProject("P", 1, 1) + NetAlternative("A") +
                                      NetYear(1, 1, 1, 1, 1, 1, 1);
  return f;
}
// Each of the 17 kept alternatives loses its 21st year, which gives 17. The 18th alternative adds
// 1 and its 21 years add 21, 39 in all.
std::string NetTooMuchOfEverything() {
  std::string f = NetHeader(1, 21) + NetProject("P", 1, 18);
  for (int a = 1; a <= 18; ++a) {
    f += NetAlternative("A");
    for (int y = 1; y <= 21; ++y) f += NetYear(y, 1, 1, 1, 1, 1, 1);
  }
  return f;
}
// The two faults are treated differently: a bad year record is dropped, but a bad road length is
// taken as 0 and the project is kept. Both count as errors, and one of the two years remains.
std::string NetNotNumbers() {
  return NetHeader(1, 2) + "PROJECT P\nLENGTH  12..5\nALTERNATIVES       1\n" +
         NetAlternative("A") + "    1       abc\n" + NetYear(2, 1, 1, 1, 1, 1, 1);
}
std::string NetBadCount() {
  return NetHeader(2, 1) + NetProject("P", 1, 1) + NetAlternative("A") +
         NetYear(1, 1, 1, 1, 1, 1, 1) + "PROJECT Q\nLENGTH 1\nALTERNATIVES    x1\n" +
         NetAlternative("B") + NetYear(1, 1, 1, 1, 1, 1, 1);
}

const OversizeCase kOversizeCases[] = {
    {"rxl 401 projects", RxlTooManyProjects, false, 400, 1, 1, 3,
     "***       1 project records beyond 400 projects skipped\n"
     "***       2 records of skipped projects and alternatives skipped\n"},
    {"rxl 18 alternatives", RxlTooManyAlternatives, false, 1, 17, 1, 2,
     "***       1 alternative records beyond 17 in a project skipped\n"
     "***       1 records of skipped projects and alternatives skipped\n"},
    {"rxl 21 years", RxlTooManyYears, false, 1, 1, 20, 1,
     "***       1 year records beyond 20 in an alternative skipped\n"},
    {"rxl records before their parent", RxlOrphans, false, 1, 1, 1, 4,
     "***       1 alternative records before any project record skipped\n"
     "***       2 year records before any alternative record skipped\n"
     "***       1 records of skipped projects and alternatives skipped\n"},
    {"rxl fields that are not numbers", RxlNotNumbers, false, 1, 1, 2, 2,
     "***       2 year records with a field that is not a number skipped\n"},
    {"netw 401 projects", NetTooManyProjects, true, 400, 1, 1, 5,
     "***       1 project records beyond 400 projects skipped\n"
     "***       4 records of skipped projects and alternatives skipped\n"},
    {"netw 18 alternatives of 21 years", NetTooMuchOfEverything, true, 1, 17, 20, 17 + 1 + 21,
     "***       1 alternative records beyond 17 in a project skipped\n"
     "***      17 year records beyond 20 in an alternative skipped\n"
     "***      21 records of skipped projects and alternatives skipped\n"},
    {"netw fields that are not numbers", NetNotNumbers, true, 1, 1, 1, 2,
     "***       1 year records with a field that is not a number skipped\n"
     "***       1 road lengths that are not numbers taken as 0\n"},
    {"netw count that is not a number", NetBadCount, true, 2, 1, 0, 1,
     "*** Count on line      10 is not a number: reading ended there\n"},
};

// The year columns are read but not used: years far beyond 32 bits give
// relative years 1, 2, 3 ... like any other and count no error.
TEST(Imports, YearFieldsBeyond32BitsGiveRelativeYears) {
  // Every text is exactly five characters long, so that it can stand in for the year field without
  // shifting the values behind it.
  const char* const kYears[] = {"99999", "-9999", "1E+30", "2E+09", "-3E10"};
  for (bool network : {false, true}) {
    SCOPED_TRACE(network ? "network file" : "project results file");
    ImportFixture f;
    std::string file = network ? NetHeader(1, 5) + NetProject("P1", 1, 1) + NetAlternative("A")
                               : Lines({RxlProject("P1"), RxlAlternative("A")});
    // Grows by 1 per record, so relative year n must show benefit n and quantity 2n. A record lost
    // or out of order would show at once.
    float v = 1.0f;
    for (const char* year : kYears) {
      // Each line as its writer would give it, the year field replaced.
      std::string line = network ? NetYear(0, v, 2 * v, 0, 0, 0, 0) : RxlYear(0, v, 2 * v, 0) + "\n";
      line.replace(0, 5, year);
      file += line;
      v += 1.0f;
    }
    f.env.SetFile(network ? "PMS_IN.NET" : "PMS_IN.QOR", file);
    if (network) {
      ImportNetworkFile(*f.s);
    } else {
      ImportProjectFile(*f.s);
    }
    EXPECT_EQ(f.s->errorCount, 0);
    EXPECT_EQ(f.w().firstYear(1), 1);
    EXPECT_EQ(f.w().lastYear(1), 5);
    ASSERT_EQ(f.w().rowCount(1), 5);
    for (int n = 1; n <= 5; ++n) {
      EXPECT_EQ(f.w().yearRow(1, n), n);
      EXPECT_EQ(f.w().economicBenefits(1, n), static_cast<float>(n));
      EXPECT_EQ(f.w().annualQuantity(1, 1, n), 2.0f * static_cast<float>(n));
    }
  }
}

// Row counts are read from the workspace, which after an import holds the last project kept, while
// the alternative count is always that of project 1.
TEST(Imports, SkipsAndCountsWhatDoesNotFit) {
  for (const OversizeCase& c : kOversizeCases) {
    SCOPED_TRACE(c.what);
    ImportFixture f;
    f.env.SetFile(c.network ? "PMS_IN.NET" : "PMS_IN.QOR", c.file());
    if (c.network) {
      ImportNetworkFile(*f.s);
    } else {
      ImportProjectFile(*f.s);
    }
    EXPECT_EQ(f.d().projectCount, c.projects);
    EXPECT_EQ(f.d().alternativeCount(1), c.alternatives);
    EXPECT_EQ(f.w().rowCount(1), c.rows);
    EXPECT_EQ(f.s->errorCount, c.errors);
    char closing[64];
    std::snprintf(closing, sizeof closing, "\nEnd reading file.%4d errors found.\n", c.errors);
    const std::string expected = std::string(c.message) + closing;
    const std::string& out = f.env.output();
    ASSERT_GE(out.size(), expected.size());
    // Takes one character more than the expected text, because another newline follows the closing
    // line. Matching the tail proves that no other kind of skip is reported after the listed ones.
    EXPECT_EQ(out.substr(out.size() - expected.size() - 1), expected + "\n");
  }
}

// Four projects typed in, then an import of a file that is not of its kind:
// the import says so with error 2.4 and the projects stay.
struct TypedProjects {
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);
  TypedProjects() {
    EXPECT_TRUE(OpenProjectStore(*s));
    // Each ALTE belongs to the PROJ typed before it, so C is alternative 1 of project 3, which
    // ExpectKept looks up.
    Type({"PROJ BRG1 NEW", "ALTE A", "PROJ BRG2 NEW", "ALTE B", "PROJ ROAD MAIN", "ALTE C",
          "PROJ LANE NEW", "ALTE D"});
  }
  // Clears the terminal output first, so the returned text belongs to these lines alone. All the
  // input is queued before the command loop starts to read it.
  std::string Type(const std::vector<std::string>& lines) {
    env.ClearOutput();
    for (const std::string& line : lines) env.AddInput(line);
    CommandLoop(*s, 1);
    return env.output();
  }
  void ExpectKept() const {
    const ProjectDirectory& d = s->problem.directory;
    // A failed ASSERT leaves this function but not the calling test, which carries on with its
    // other checks.
    ASSERT_EQ(d.projectCount, 4);
    EXPECT_EQ(d.projectName(1), Word("BRG1"));
    EXPECT_EQ(d.projectName(4), Word("LANE"));
    EXPECT_EQ(d.alternativeName(3, 1), Word("C"));
  }
};

// The standard fixes the sequence of mt19937 for a given seed, so a failing seed gives the same
// bytes again on any platform.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

TEST(Imports, RandomBytesKeepTheTypedProjects) {
  for (const char* command : {"RXL", "NETW"}) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(command) + " seed " + std::to_string(seed));
      TypedProjects t;
      // 2 << 20 is 2097152 bytes, 2 MiB of noise for each command and seed.
      t.env.SetFile("noise.bin", RandomBytes(2 << 20, seed));
      const std::string out = t.Type({command, "noise.bin"});
      t.ExpectKept();
      EXPECT_EQ(t.s->reportedErrorCount, 1) << t.env.errorOutput();
      EXPECT_NE(out.find("*** ERROR (2. 4) :"), std::string::npos) << out;
      EXPECT_NE(out.find("End reading file.   1 errors found."), std::string::npos) << out;
      // The import lists projects as it reads them, so the absence of this word shows that the
      // file was refused before any project was taken from it.
      EXPECT_EQ(out.find("Project "), std::string::npos) << out;
      EXPECT_NE(t.env.errorOutput().find("noise.bin"), std::string::npos);
      EXPECT_NE(t.env.errorOutput().find("the 4 projects in memory are kept"), std::string::npos)
          << t.env.errorOutput();
    }
  }
}

// Files that are not of their kind, and where the diagnostic says it shows.
struct NotOfItsKindCase {
  const char* what;
  const char* command;
  std::string file;
  const char* diagnostic;  // from "noise:" on
};

// The columns explain the quoted texts. In " R      R101 road one" the name starts in column 9, so
// columns 14-17 hold "road". In "YEARS:    five" the word starts in column 11, so columns 10-13
// give "fiv". The archive is built with an explicit length because its sixth byte is zero.
const NotOfItsKindCase kNotOfItsKind[] = {
    {"empty results file", "RXL", "",
     "noise: error (2.4): NO PROJECT HAS BEEN DEFINED: \"noise\" holds no project record"},
    {"results file of notes and years only", "RXL", " N  note\n    1       2.0000\n",
     "noise: error (2.4): NO PROJECT HAS BEEN DEFINED: \"noise\" holds no project record"},
    {"a zip archive", "RXL", std::string("PK\x03\x04\x14\x00\x06\x00\n R      JUNK\n", 19),
     "noise:1: error (2.4): NO PROJECT HAS BEEN DEFINED: \"noise\" is not a project results "
     "file: the line holds the control byte \\x03"},
    {"binary after text lines", "RXL", " N  title\n\x01\x02 R\n R      JUNK\n",
     "noise:2: error (2.4): NO PROJECT HAS BEEN DEFINED: \"noise\" is not a project results "
     "file: the line holds the control byte \\x01"},
    {"empty network file", "NETW", "",
     "noise: error (2.4): NO PROJECT HAS BEEN DEFINED: \"noise\" is not a network file: it is "
     "empty"},
    {"a results file read as a network file", "NETW", " R      R101 road one\n L          A\n",
     "noise:1: error (2.4): NO PROJECT HAS BEEN DEFINED: \"noise\" is not a network file: "
     "columns 14-17 (the number of projects) hold \"road\", which is not a number"},
    {"header of counts with text for years", "NETW", "PROJECTS:       2\nYEARS:    five\n",
     "noise:2: error (2.4): NO PROJECT HAS BEEN DEFINED: \"noise\" is not a network file: "
     "columns 10-13 (the number of years per alternative) hold \"fiv\""},
    {"header of no projects", "NETW", "PROJECTS:       0\nYEARS:      1\nPROJECT X\n",
     "noise:1: error (2.4): NO PROJECT HAS BEEN DEFINED: \"noise\" holds no project block: "
     "columns 14-17 (the number of projects) hold \"0\", 0 projects"},
    {"header only", "NETW", "PROJECTS:       3\nYEARS:      1\n",
     "noise:2: error (2.4): NO PROJECT HAS BEEN DEFINED: \"noise\" holds no project block: it "
     "ends after its two header lines, which announce 3 projects"},
};

TEST(Imports, FileNotOfItsKindIsRefusedAndChangesNothing) {
  // The typed projects are set up anew for each row, so the single reported error must come from
  // that row's import.
  for (const NotOfItsKindCase& c : kNotOfItsKind) {
    SCOPED_TRACE(c.what);
    TypedProjects t;
    t.env.SetFile("noise", c.file);
    const std::string out = t.Type({c.command, "noise"});
    t.ExpectKept();
    EXPECT_EQ(t.s->reportedErrorCount, 1);
    EXPECT_NE(t.env.errorOutput().find(std::string("qor32: ") + c.diagnostic), std::string::npos)
        << t.env.errorOutput();
    EXPECT_EQ(out.find("Project "), std::string::npos) << out;
  }
}

// Records the import skips, fields it reads as 0 or cuts, and lines it does
// not read: one warning each, with the file's name and line, on standard
// error; the summary on the terminal stays as it was.
struct ImportWarningCase {
  const char* what;
  bool network;
  std::string (*file)();
  // The complete list in file order: the test checks the number of lines as well as their text, so
  // a new warning in the import needs an entry here.
  std::vector<const char*> warnings;
};

std::string RxlWarnings() {
  return Lines({RxlYear(1, 1, 1, 1), RxlProject("P"), RxlAlternative("A"),
                "    1               12.5.3", "    2            1,5000", "",
                RxlYear(3, 3, 3, 3)});
}
std::string RxlYearsBeyondTheLimit() {
  std::string f = RxlProject("P") + "\n" + RxlAlternative("A") + "\n";
  for (int y = 1; y <= 23; ++y) f += RxlYear(y, 1, 1, 1) + "\n";
  return f + RxlAlternative("B") + "\n" + RxlYear(1, 1, 1, 1) + "\n";
}
std::string NetWarnings() {
  return NetHeader(1, 1) + "PROJECT P\nLENGTH:\nALTERNATIVES\n" + NetProject("Q", 1, 1);
}
std::string NetShort() { return NetHeader(2, 1) + NetProject("P", 1, 1) + NetAlternative("A"); }
// One year line more than NetShort completes block 1, so the end of the file falls between blocks
// and gets a different warning.
std::string NetOneBlockOfTwo() {
  return NetHeader(2, 1) + NetProject("P", 1, 1) + NetAlternative("A") +
         NetYear(1, 1, 1, 1, 1, 1, 1);
}

const ImportWarningCase kImportWarnings[] = {
    {"results file", false, RxlWarnings,
     {"PMS_IN.QOR:1: warning: year record skipped: no alternative record (L in column 2) comes "
      "before it\n",
      "PMS_IN.QOR:4: warning: year record of alternative \"A\" of project \"P\" skipped: "
      "columns 16-30 (net benefits) hold \"12.5.3\", which is not a number\n",
      "PMS_IN.QOR:5: warning: columns 16-30 (net benefits) hold \"1,5000\", read as 0.0001: a "
      "comma ends a number",
      "PMS_IN.QOR:6: warning: blank line read as a year of zeros for alternative \"A\" of "
      "project \"P\"\n"}},
    {"years beyond 20: one warning for the run", false, RxlYearsBeyondTheLimit,
     {"PMS_IN.QOR:23: warning: year record of alternative \"A\" of project \"P\" skipped: an "
      "alternative holds at most 20 years (and with it the 2 records after it, to line 25)\n"}},
    {"network file", true, NetWarnings,
     {"PMS_IN.NET:4: warning: the road length of project \"P\": columns 8-15 (the road length) "
      "are blank, read as 0\n",
      "PMS_IN.NET:5: warning: columns 17-20 (the number of alternatives) are blank, read as 0\n",
      "PMS_IN.NET:6: warning: line 1 announces 1 projects, and they have all been read: this line "
      "and the rest of the file are not read\n"}},
    {"network file cut short", true, NetShort,
     {"PMS_IN.NET:6: warning: the file ends inside project block 1 of the 2 that line 1 "
      "announces; what was read of it is kept\n"}},
    {"network file of fewer blocks than announced", true, NetOneBlockOfTwo,
     {"PMS_IN.NET:7: warning: the file ends after 1 of the 2 project blocks that line 1 "
      "announces\n"}},
};

TEST(Imports, EverySkipAndEveryFieldReadAsZeroIsWarned) {
  for (const ImportWarningCase& c : kImportWarnings) {
    SCOPED_TRACE(c.what);
    ImportFixture f;
    f.env.SetFile(c.network ? "PMS_IN.NET" : "PMS_IN.QOR", c.file());
    if (c.network) {
      ImportNetworkFile(*f.s);
    } else {
      ImportProjectFile(*f.s);
    }
    const std::string& errors = f.env.errorOutput();
    std::size_t lines = 0;
    for (char ch : errors) lines += ch == '\n' ? 1 : 0;
    // Warnings take one line each, so equal counts rule out any message that the table does not
    // list.
    EXPECT_EQ(lines, c.warnings.size()) << errors;
    EXPECT_EQ(f.s->warningCount, static_cast<std::int32_t>(c.warnings.size()));
    std::size_t at = 0;
    for (const char* warning : c.warnings) {
      const std::size_t found = errors.find(std::string("qor32: ") + warning, at);
      EXPECT_NE(found, std::string::npos) << warning << "\nin\n" << errors;
      // The next search starts from this match, so the warnings must appear in table order. After
      // a miss the position stays put, so one missing warning does not make the later ones fail
      // too.
      if (found != std::string::npos) at = found;
    }
  }
}

}  // namespace
}  // namespace qor
