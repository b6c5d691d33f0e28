// The solution report, the report file and printout, and the two exports,
// run on problems set up directly in the session (the project workspaces go
// through the project store, as the exports page them in).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/output.h"
#include "base/session.h"
#include "interpreter/owned_session.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "report/csv_export.h"
#include "report/report_to_file.h"
#include "report/solution_report.h"
#include "report/tab_export.h"
#include "test_env.h"

namespace qor {
namespace {

std::string ReadDataFile(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "data" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "missing test data " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// One project's selected alternative: its name, its present values and its
// yearly data (one value per data row, rows in the order given).
struct ProjectCase {
  const char* name;
  const char* alternative;
  float npv, pvCapital, pvRecurrent, roadLength;
  std::vector<float> capital, recurrent, netBenefits, roughness, traffic, userCosts;
};

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = NewSession(SessionEnv());
    ASSERT_TRUE(OpenProjectStore(*s));
  }
  virtual Env& SessionEnv() { return env; }

  ProblemDefinition& def() { return s->problem.definition; }
  Solution& sol() { return s->problem.solution; }

  void SetPeriods(std::initializer_list<std::pair<int, int>> periods) {
    int k = 0;
    for (auto [first, last] : periods) {
      ++k;
      def().periodFirstYear(k) = first;
      def().periodLastYear(k) = last;
    }
    def().periodCount = k;
  }

  // Adds project p with its selected alternative as alternative `a`, its
  // data years firstYear onwards, and stores the workspace.
  void AddProject(const ProjectCase& c, int a = 1, int firstYear = 1) {
    ProjectDirectory& dir = s->problem.directory;
    const int p = ++dir.projectCount;
    dir.projectName(p) = Word(c.name);
    dir.projectType(p) = kTypeMaintenance;
    dir.alternativeCount(p) = a;
    dir.alternativeName(p, a) = Word(c.alternative);
    dir.roadLength(p) = c.roadLength;
    sol().selectedAlternative(p) = a;
    sol().selectedNpv(p) = c.npv;
    sol().selectedPvCapital(p) = c.pvCapital;
    sol().selectedPvRecurrent(p) = c.pvRecurrent;

    ProjectWorkspace& w = s->problem.workspace;
    w.Clear();
    const int rows = static_cast<int>(c.capital.size());
    w.firstYear(a) = firstYear;
    w.lastYear(a) = firstYear + rows - 1;
    w.rowCount(a) = rows;
    for (int row = 1; row <= rows; ++row) {
      const std::size_t i = static_cast<std::size_t>(row - 1);
      w.yearRow(a, row) = row;
      w.annualQuantity(a, 1, row) = c.capital[i];
      w.annualQuantity(a, 2, row) = c.recurrent[i];
      w.economicCosts(a, row) = 10.0f;
      w.economicBenefits(a, row) = c.netBenefits[i] + 10.0f;
      w.annualQuantity(a, 3, row) = c.roughness[i];
      w.annualQuantity(a, 4, row) = c.traffic[i];
      w.annualQuantity(a, 5, row) = c.userCosts[i];
    }
    Store(p);
  }

  void Store(int p) {
    s->problem.entry.workspaceProject = p;
    s->problem.entry.workspaceDirty = 1;
    SaveProject(*s);
  }

  // The two-project example of the exports: two projects, two resources
  // with their default names, periods 1 TO 2 and 3 TO 3, 12 % discount.
  void SetTwoProjectExample() {
    def().discountRate = 12.0f;
    def().resourceCount = 2;
    SetPeriods({{1, 2}, {3, 3}});
    def().resourceLimit(1, 1) = 100.0f;
    def().resourceLimit(1, 2) = 50.0f;
    def().resourceLimit(2, 1) = 20.0f;
    def().resourceLimit(2, 2) = 10.0f;
    AddProject({"R001", "OVER", 150.25f, 80.0f, 12.5f, 12.5f,
                {50, 30, 10}, {5, 5, 4}, {15.5f, 70.25f, 90.75f},
                {3.5f, 2.1f, 2.4f}, {120, 125, 130}, {25.5f, 24.3f, 23.1f}});
    AddProject({"R002", "SEAL", 31.0f, 15.0f, 4.0f, 4.0f,
                {10, 5, 2}, {3, 3, 2}, {6, 12, 18},
                {4.2f, 2.8f, 3.0f}, {80, 82, 84}, {14.0f, 13.9f, 13.8f}}, 2);
    sol().periodUse(1, 1) = 95.0f;
    sol().periodUse(1, 2) = 12.0f;
    sol().periodUse(2, 1) = 16.0f;
    sol().periodUse(2, 2) = 6.0f;
    const float capital[] = {60, 35, 12};
    const float recurrent[] = {8, 8, 6};
    for (int y = 1; y <= 3; ++y) {
      sol().yearUse(1, y) = capital[y - 1];
      sol().yearUse(2, y) = recurrent[y - 1];
    }
    sol().lastMethodIndex = 4;
  }

  // The text from the first line that starts with `from` to the end, or
  // through the first `to` after it.
  static std::string Section(const std::string& text, std::string_view from,
                             std::string_view to = {}) {
    const std::size_t a = text.find(std::string("\n") + std::string(from));
    if (a == std::string::npos) return "<no " + std::string(from) + ">";
    const std::size_t b = to.empty() ? std::string::npos : text.find(to, a + 1 + from.size());
    return text.substr(a + 1, b == std::string::npos ? std::string::npos : b + to.size() - a - 1);
  }

  TestEnv env;
  std::unique_ptr<Session> s;
};

// The report of the two-project example as WriteSolutionReport lays it out in a
// file, where every record keeps its carriage-control blank.
const std::string kExampleReport = Lines({
    " QOR-32 SOLUTION (METHOD TOTE) AT 12.0 % DISCOUNT",
    "",
    " PROJECTS    2 PERIODS    2 RESOURCES    2 YEARS    3",
    "",
    "           SELECTED  PRESENT VALUE PRESENT VALUE PRESENT VALUE",
    " PROJECT ALTERNATIVE OF NET BENE_   OF CAPITAL    OF RECURRENT  ",
    "                     FITS  (NPV)    RESOURCES     RESOURCES   ",
    " ------- ----------- ------------- ------------- -------------",
    "  R001     OVER           150.250        80.000        12.500",
    "  R002     SEAL            31.000        15.000         4.000",
    "",
    " ALL PROJECTS             181.250        95.000        16.500",
    "",
    "         CAPITAL       RECURRENT   ",
    " YEAR    RESOURCE      RESOURCE    ",
    " ----  ------------  ------------  ",
    "    1         60.00          8.00",
    "    2         35.00          8.00",
    "    3         12.00          6.00",
    "",
    "",
    "                           TOTAL       TOTAL     RESOURCES",
    "            BUDGETARY    RESOURCES   RESOURCES      USED  ",
    " RESOURCE    PERIOD      AVAILABLE     USED       PER YEAR",
    " ---------- -----------  ----------  ----------  ----------",
    " CAPITAL       1 TO   2      100.00       95.00     47.5000",
    "               3 TO   3       50.00       12.00     12.0000",
    " RECURRENT     1 TO   2       20.00       16.00      8.0000",
    "               3 TO   3       10.00        6.00      6.0000",
    "",
    " NETWORK NPV AT 12.0% =      181.25",
    "",
});

TEST_F(ReportTest, CsvTwoProjectExampleByteForByte) {
  SetTwoProjectExample();
  ExportSolutionCsv(*s, sol().MethodWord(), CsvFile::kNamed, "EXAMPLE.CSV");
  EXPECT_EQ(env.FileContent("EXAMPLE.CSV"), ReadDataFile("report_csv_example.csv"));
  EXPECT_EQ(env.output(), "\nExporting data ....\n\n");
  EXPECT_EQ(s->reportChannel, kTerminal);
  EXPECT_FALSE(s->channels.IsOpen(kExportChannel));
}

TEST_F(ReportTest, TabTwoProjectExampleByteForByte) {
  SetTwoProjectExample();
  env.AddInput("example.txt");
  ExportSolutionTabbed(*s, sol().MethodWord());
  EXPECT_EQ(env.FileContent("example.txt"), ReadDataFile("report_tab_example.txt"));
  EXPECT_EQ(env.output(), "\nEnter filename (.TXT) => \nExporting data ....\n\n");
  EXPECT_EQ(s->reportChannel, kTerminal);
  EXPECT_FALSE(s->channels.IsOpen(kExportChannel));
}

TEST_F(ReportTest, ReportFileOfTwoProjectExample) {
  SetTwoProjectExample();
  env.SetFile("report.txt", "old contents that are longer than nothing\n");
  env.AddInput("report.txt");
  ReportToFile(*s, sol().MethodWord());
  EXPECT_EQ(env.FileContent("report.txt"), kExampleReport);
  EXPECT_EQ(env.output(), "\nEnter filename (.TXT) => ");
  EXPECT_EQ(s->reportChannel, kTerminal);
  EXPECT_FALSE(s->channels.IsOpen(kReportFileChannel));
}

TEST_F(ReportTest, FormFeedEndAndPrinterPreamble) {
  SetTwoProjectExample();
  ASSERT_TRUE(s->channels.Open(kDiskOutputChannel, "disk.txt", OpenStatus::kNew));
  s->reportChannel = kDiskOutputChannel;
  WriteSolutionReport(*s, Word("TOTE"), ReportEnd::kFormFeed);
  // The last empty record becomes the carriage-control blank and the form feed.
  const std::string expected = kExampleReport.substr(0, kExampleReport.size() - 1) + " \f\n";
  EXPECT_EQ(env.FileContent("disk.txt"), expected);

  // On the printer channel the preamble's five empty records come first;
  // console records drop their first column.
  s->reportChannel = kPrinterChannel;
  WriteSolutionReport(*s, Word("TOTE"), ReportEnd::kPlain);
  EXPECT_EQ(env.output().substr(0, 5 + 49), "\n\n\n\n\nQOR-32 SOLUTION (METHOD TOTE) AT 12.0 % DISCOUNT\n");
}

TEST_F(ReportTest, DisplayHasItsOwnHeadingAndPlainEnd) {
  SetTwoProjectExample();
  ASSERT_TRUE(s->channels.Open(kDiskOutputChannel, "disk.txt", OpenStatus::kNew));
  s->reportChannel = kDiskOutputChannel;
  DisplaySolution(*s, Word("TOTE"));
  std::string expected = kExampleReport;
  const std::string fits = "                    FITS";
  expected.replace(expected.find(fits), fits.size(), " " + fits);
  EXPECT_EQ(env.FileContent("disk.txt"), expected);
  EXPECT_EQ(env.output(), "");  // no page prompt off the terminal
}

// Heading 6, then one per project line: the 11th project line reaches 17 and
// pauses; the rest of the report counts 1 + 2 + 2 + 1 + 4 + 1 + 1 = 12.
TEST_F(ReportTest, DisplayPausesAtSeventeenLines) {
  def().resourceCount = 1;
  SetPeriods({{2001, 2001}});
  for (int p = 1; p <= 12; ++p) {
    s->problem.directory.projectCount = p;
    s->problem.directory.projectName(p) = Word("P" + std::to_string(100 + p));
    s->problem.directory.alternativeName(p, 1) = Word("ALT");
    sol().selectedAlternative(p) = 1;
  }
  env.AddInput("");
  DisplaySolution(*s, Word("VELK"));
  const std::string& out = env.output();
  const std::size_t pause = out.find(" Press <Enter> to continue\n");
  ASSERT_NE(pause, std::string::npos);
  EXPECT_EQ(out.find("Press", pause + 2), std::string::npos);
  EXPECT_NE(out.rfind(" P111", pause), std::string::npos);
  EXPECT_EQ(out.rfind(" P112", pause), std::string::npos);
  EXPECT_EQ(s->lineCount, 12);

  // Off the terminal the count still goes back to 0 at 17, without a prompt.
  env.ClearOutput();
  s->reportChannel = kPrinterChannel;
  DisplaySolution(*s, Word("VELK"));
  EXPECT_EQ(env.output().find("Press"), std::string::npos);
  EXPECT_EQ(s->lineCount, 12);
}

TEST_F(ReportTest, DisplayBeforeAnyOptimisation) {
  def().resourceCount = 1;
  SetPeriods({{2001, 2002}});
  def().resourceLimit(1, 1) = 40.0f;
  AddProject({"ROAD", "OVER", 1, 1, 1, 0, {1}, {1}, {1}, {1}, {1}, {1}});
  sol() = Solution();
  ASSERT_TRUE(s->channels.Open(kDiskOutputChannel, "disk.txt", OpenStatus::kNew));
  s->reportChannel = kDiskOutputChannel;
  DisplaySolution(*s, sol().MethodWord());
  const std::string text = env.FileContent("disk.txt");
  EXPECT_EQ(text.substr(0, 32), " QOR-32 SOLUTION (METHOD RECO) A");
  EXPECT_EQ(text.find("ROAD"), std::string::npos);
  EXPECT_EQ(Section(text, " ALL"), Lines({" ALL PROJECTS                .000          .000          .000", "",
                                          "         CAPITAL     ", " YEAR    RESOURCE    ",
                                          " ----  ------------  ", " 2001           .00",
                                          " 2002           .00", "", "",
                                          "                           TOTAL       TOTAL     RESOURCES",
                                          "            BUDGETARY    RESOURCES   RESOURCES      USED  ",
                                          " RESOURCE    PERIOD      AVAILABLE     USED       PER YEAR",
                                          " ---------- -----------  ----------  ----------  ----------",
                                          " CAPITAL    2001 TO2002       40.00         .00       .0000", "",
                                          " NETWORK NPV AT   .0% =         .00", ""}));
}

// Without resources the yearly table keeps its heading lines and one row per
// year holding only the year; without periods it has no rows at all.
TEST_F(ReportTest, ReportWithoutResourcesOrPeriods) {
  ASSERT_TRUE(s->channels.Open(kDiskOutputChannel, "disk.txt", OpenStatus::kNew));
  s->reportChannel = kDiskOutputChannel;
  SetPeriods({{1, 2}});
  WriteSolutionReport(*s, Word("VELK"), ReportEnd::kPlain);
  EXPECT_EQ(Section(env.FileContent("disk.txt"), "       \n", "RESOURCES\n"),
            Lines({"       ", " YEAR  ", " ----  ", "    1", "    2", "", "",
                   "                           TOTAL       TOTAL     RESOURCES"}));

  ASSERT_TRUE(s->channels.Open(kDiskOutputChannel, "disk2.txt", OpenStatus::kNew));
  def().periodCount = 0;
  def().resourceCount = 2;
  WriteSolutionReport(*s, Word("VELK"), ReportEnd::kPlain);
  const std::string text = env.FileContent("disk2.txt");
  EXPECT_NE(text.find(" PROJECTS    0 PERIODS    0 RESOURCES    2 YEARS    0\n"), std::string::npos);
  EXPECT_EQ(Section(text, " ----  ", "RESOURCES\n"),
            Lines({" ----  ------------  ------------  ", "", "",
                   "                           TOTAL       TOTAL     RESOURCES"}));
  EXPECT_NE(text.find(" ---------- -----------  ----------  ----------  ----------\n\n NETWORK"),
            std::string::npos);
}

// A stored period set of more than 20 years shows its first 20 years; the
// heading shows the stored length.
TEST_F(ReportTest, LongHorizonShowsTwentyYears) {
  SetTwoProjectExample();
  SetPeriods({{1, 2}, {3, 25}});
  ExportSolutionCsv(*s, Word("TOTE"), CsvFile::kNamed, "LONG.CSV");
  const std::string csv = env.FileContent("LONG.CSV");
  EXPECT_NE(csv.find("\"YEARS\",  25\n"), std::string::npos);
  EXPECT_NE(csv.find("\n  20,"), std::string::npos);
  EXPECT_EQ(csv.find("\n  21,"), std::string::npos);
  EXPECT_NE(csv.find(",19,20,\n"), std::string::npos);

  ASSERT_TRUE(s->channels.Open(kDiskOutputChannel, "disk.txt", OpenStatus::kNew));
  s->reportChannel = kDiskOutputChannel;
  WriteSolutionReport(*s, Word("TOTE"), ReportEnd::kPlain);
  const std::string report = env.FileContent("disk.txt");
  EXPECT_NE(report.find(" YEARS   25\n"), std::string::npos);
  EXPECT_NE(report.find("\n   20 "), std::string::npos);
  EXPECT_EQ(report.find("\n   21 "), std::string::npos);

  // A period of no years has no amount per year: the field shows asterisks.
  SetPeriods({{5, 4}});
  ASSERT_TRUE(s->channels.Open(kDiskOutputChannel, "empty.txt", OpenStatus::kNew));
  WriteSolutionReport(*s, Word("TOTE"), ReportEnd::kPlain);
  EXPECT_NE(env.FileContent("empty.txt").find(" CAPITAL       5 TO   4      100.00       95.00************\n"),
            std::string::npos);

  // A horizon that ends before it begins has no year rows.
  SetPeriods({{5, 1}});
  ExportSolutionCsv(*s, Word("TOTE"), CsvFile::kNamed, "BACK.CSV");
  EXPECT_NE(env.FileContent("BACK.CSV").find("\"PROJECT\",\"ALTERNATIVE\",\n\"\",\"\",\"FIN"),
            std::string::npos);
}

// With one resource the yearly table of the exports has one column; a
// project without a selected alternative is in no section and no total.
TEST_F(ReportTest, ExportOneResourceAndUnselectedProject) {
  SetTwoProjectExample();
  def().resourceCount = 1;
  sol().selectedAlternative(1) = 0;
  ExportSolutionCsv(*s, Word("TOTE"), CsvFile::kNamed, "ONE.CSV");
  const std::string csv = env.FileContent("ONE.CSV");
  EXPECT_EQ(csv.find("R001"), std::string::npos);
  EXPECT_NE(csv.find("\"ALL PROJECTS\",\"\",       31.000,       15.000,        4.000,         4.00\n"),
            std::string::npos);
  EXPECT_EQ(Section(csv, "\"\",\"  CAPITAL", "\n\n"),
            Lines({"\"\",\"  CAPITAL   \"", "\"YEAR\",\"  RESOURCE  \"", "   1,        60.000",
                   "   2,        35.000", "   3,        12.000", ""}));
  EXPECT_EQ(csv.find("\"RECURRENT "), std::string::npos);  // no budget rows for resource 2

  env.AddInput("one.txt");
  ExportSolutionTabbed(*s, Word("TOTE"));
  const std::string tab = env.FileContent("one.txt");
  EXPECT_NE(tab.find("\n\t  CAPITAL   \nYEAR\t  RESOURCE  \n   1\t        60.000\n"),
            std::string::npos);
}

// The example file with some of its lines replaced; each replaced line must
// be in the file exactly once, so the rest is compared as it stands.
std::string ReplaceLines(std::string text,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> edits) {
  for (auto [from, to] : edits) {
    const std::string line = "\n" + std::string(from) + "\n";
    const std::size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) continue;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << from;
    text.replace(at + 1, from.size(), to);
  }
  return text;
}

// Figures of 1e9 and more, and of -1e8 and less, do not fit the F13.3 fields
// of the exports: each such cell holds every digit the figure needs, and
// everything else stays as in the example.
class WideFigureTest : public ReportTest {
 protected:
  void SetWideExample() {
    SetTwoProjectExample();
    sol().selectedNpv(1) = 1.5e9f;        // per km 1.2e8: wide in F13.4
    sol().selectedPvCapital(2) = -1.25e8f;
    def().resourceLimit(1, 1) = 2e9f;
    sol().periodUse(2, 1) = -3e8f;         // per year -1.5e8
    sol().yearUse(1, 2) = 5e10f;           // wide in F14.3
    LoadProject(*s, 1);
    s->problem.workspace.annualQuantity(1, 1, 1) = 1e9f;  // wide in F11.3
    Store(1);
    LoadProject(*s, 2);
    s->problem.workspace.economicBenefits(2, 2) = 0.0f;
    s->problem.workspace.economicCosts(2, 2) = 1e8f;  // net benefits -1e8
    Store(2);
  }
};

TEST_F(WideFigureTest, CsvCellsTakeTheDigitsTheyNeed) {
  SetWideExample();
  ExportSolutionCsv(*s, sol().MethodWord(), CsvFile::kNamed, "WIDE.CSV");
  EXPECT_EQ(
      env.FileContent("WIDE.CSV"),
      ReplaceLines(
          ReadDataFile("report_csv_example.csv"),
          {{R"("R001","OVER",      150.250,       80.000,       12.500,        12.50,      12.0200)",
            R"("R001","OVER",1500000000.000,       80.000,       12.500,        12.50,120000000.0000)"},
           {R"("R002","SEAL",       31.000,       15.000,        4.000,         4.00,       7.7500)",
            R"("R002","SEAL",       31.000,-125000000.000,        4.000,         4.00,       7.7500)"},
           {R"("ALL PROJECTS","",      181.250,       95.000,       16.500,        16.50)",
            R"("ALL PROJECTS","",1500000000.000,-124999900.000,       16.500,        16.50)"},
           {R"("CAPITAL   ","   1 TO    2",      100.000,       95.000,      47.5000)",
            R"("CAPITAL   ","   1 TO    2",2000000000.000,       95.000,      47.5000)"},
           {R"("RECURRENT ","   1 TO    2",       20.000,       16.000,       8.0000)",
            R"("RECURRENT ","   1 TO    2",       20.000,-300000000.000,-150000000.0000)"},
           {R"(   2,        35.000,         8.000)", R"(   2,50000000000.000,         8.000)"},
           {R"("R001","OVER",     50.000,     30.000,     10.000,)",
            R"("R001","OVER",1000000000.000,     30.000,     10.000,)"},
           {R"("R002","SEAL",      6.000,     12.000,     18.000,)",
            R"("R002","SEAL",      6.000,-100000000.000,     18.000,)"}}));
}

TEST_F(WideFigureTest, TabCellsTakeTheDigitsTheyNeed) {
  SetWideExample();
  env.AddInput("wide.txt");
  ExportSolutionTabbed(*s, sol().MethodWord());
  EXPECT_EQ(
      env.FileContent("wide.txt"),
      ReplaceLines(
          ReadDataFile("report_tab_example.txt"),
          {{"R001\tOVER\t      150.250\t       80.000\t       12.500\t        12.50\t      12.0200",
            "R001\tOVER\t1500000000.000\t       80.000\t       12.500\t        12.50\t120000000.0000"},
           {"R002\tSEAL\t       31.000\t       15.000\t        4.000\t         4.00\t       7.7500",
            "R002\tSEAL\t       31.000\t-125000000.000\t        4.000\t         4.00\t       7.7500"},
           {"ALL PROJECTS\t\t      181.250\t       95.000\t       16.500\t        16.50",
            "ALL PROJECTS\t\t1500000000.000\t-124999900.000\t       16.500\t        16.50"},
           {"CAPITAL   \t   1 TO    2\t      100.000\t       95.000\t      47.5000",
            "CAPITAL   \t   1 TO    2\t2000000000.000\t       95.000\t      47.5000"},
           {"RECURRENT \t   1 TO    2\t       20.000\t       16.000\t       8.0000",
            "RECURRENT \t   1 TO    2\t       20.000\t-300000000.000\t-150000000.0000"},
           {"   2\t        35.000\t         8.000", "   2\t50000000000.000\t         8.000"},
           {"R001\tOVER\t     50.000\t     30.000\t     10.000",
            "R001\tOVER\t1000000000.000\t     30.000\t     10.000"},
           {"R002\tSEAL\t      6.000\t     12.000\t     18.000",
            "R002\tSEAL\t      6.000\t-100000000.000\t     18.000"}}));
}

// The I4 fields of the heading and of the budget and year rows widen too,
// negative numbers with their sign.
TEST_F(WideFigureTest, YearsBeyondFourColumnsKeepTheirDigits) {
  SetTwoProjectExample();
  SetPeriods({{-1000, 9999}, {10000, 10001}});
  ExportSolutionCsv(*s, sol().MethodWord(), CsvFile::kNamed, "YEARS.CSV");
  const std::string csv = env.FileContent("YEARS.CSV");
  EXPECT_NE(csv.find("\"PROJECTS\",   2,\"PERIODS\",   2,\"RESOURCES\",   2,\"YEARS\",11002\n"),
            std::string::npos);
  EXPECT_NE(csv.find("\n\"CAPITAL   \",\"-1000 TO 9999\",      100.000,"), std::string::npos);
  EXPECT_NE(csv.find("\n\"\",\"10000 TO 10001\",       50.000,"), std::string::npos);
  env.AddInput("years.txt");
  ExportSolutionTabbed(*s, sol().MethodWord());
  const std::string tab = env.FileContent("years.txt");
  EXPECT_NE(tab.find("\tYEARS\t11002\n"), std::string::npos);
  EXPECT_NE(tab.find("\nCAPITAL   \t-1000 TO 9999\t      100.000\t"), std::string::npos);
  EXPECT_NE(tab.find("\n\t10000 TO 10001\t       50.000\t"), std::string::npos);
}

// The yearly blocks follow the calendar years through the year map: years
// typed out of order, an alternative that begins after the first budget
// year, and stale rows beyond the alternative's data.
TEST_F(ReportTest, YearlyBlocksFollowTheYearMap) {
  def().resourceCount = 2;
  SetPeriods({{2001, 2004}});
  AddProject({"LATE", "SEAL", 1, 1, 1, 0, {7, 8}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
             1, 2002);
  // Rows typed in the order 2003, 2002: row 1 holds 2003.
  ProjectWorkspace& w = s->problem.workspace;
  w.yearRow(1, 1) = 2;
  w.yearRow(1, 2) = 1;
  w.annualQuantity(1, 1, 3) = 99.0f;  // stale row beyond rowCount
  Store(1);
  ExportSolutionCsv(*s, Word("TOTE"), CsvFile::kNamed, "MAP.CSV");
  EXPECT_NE(env.FileContent("MAP.CSV").find(
                "\"LATE\",\"SEAL\",       .000,      8.000,      7.000,       .000,\n"),
            std::string::npos);
}

TEST_F(ReportTest, ExportToUnopenableFileChangesNothing) {
  SetTwoProjectExample();
  ASSERT_TRUE(s->channels.Open(kDiskOutputChannel, "disk.txt", OpenStatus::kNew));
  s->reportChannel = kDiskOutputChannel;
  env.FailOpen("locked.csv");
  env.AddInput("locked.csv");
  ExportSolutionCsv(*s, Word("TOTE"), CsvFile::kAskOrBatch, "");
  EXPECT_EQ(env.output(),
            "\nEnter filename (.CSV) => \nError: Cannot open file locked.csv: cannot open "
            "locked.csv.\n");
  EXPECT_EQ(s->reportChannel, kDiskOutputChannel);
  EXPECT_FALSE(s->channels.IsOpen(kExportChannel));
  EXPECT_EQ(env.FileContent("disk.txt"), "");

  // An empty answer, and the end of the input, name no file.
  for (bool input : {true, false}) {
    env.ClearOutput();
    if (input) env.AddInput("   ");
    env.AddInput("");
    ReportToFile(*s, Word("TOTE"));
    ExportSolutionTabbed(*s, Word("TOTE"));
    const std::string prompt = "\nEnter filename (.TXT) => ";
    const std::string error = "\nError: No file name given; nothing was written.\n";
    EXPECT_EQ(env.output(), prompt + error + prompt + error);
    EXPECT_EQ(s->reportChannel, kDiskOutputChannel);
  }
}

TEST_F(ReportTest, PmsWithoutAWordWritesNothing) {
  SetTwoProjectExample();
  for (const char* name : {"", "        ", ".CSV"}) {
    env.ClearOutput();
    ExportSolutionCsv(*s, Word("TOTE"), CsvFile::kNamed, name);
    EXPECT_EQ(env.output(),
              "\nError: PMS needs a file name word, as in PMS RUN1; nothing was written.\n");
  }
  EXPECT_FALSE(env.HasFile(".CSV"));

  TokenList t;
  t.tokenCount = 1;
  EXPECT_EQ(PmsExportName(t), "");
  t.tokenCount = 2;
  t.token(2).numeric = true;
  EXPECT_EQ(PmsExportName(t), "");
  t.token(2).numeric = false;
  t.token(2).word = Word("AB");
  EXPECT_EQ(PmsExportName(t), "AB.CSV");
}

TEST_F(ReportTest, WriteFailureIsReported) {
  SetTwoProjectExample();
  env.FailWrites("full.csv");
  ExportSolutionCsv(*s, Word("TOTE"), CsvFile::kNamed, "full.csv");
  EXPECT_EQ(env.output(),
            "\nExporting data ....\n\n"
            "\nError: Writing file full.csv failed; what it holds is incomplete.\n");
  EXPECT_EQ(s->reportChannel, kTerminal);
  EXPECT_FALSE(s->channels.IsOpen(kExportChannel));

  env.ClearOutput();
  env.FailWrites("full.txt");
  env.AddInput("full.txt");
  ReportToFile(*s, Word("TOTE"));
  EXPECT_NE(env.output().find("Error: Writing file full.txt failed"), std::string::npos);
}

// In a batch run the exports go one after another into the batch CSV file,
// and a report file on the way does not end that file.
TEST_F(ReportTest, BatchExportsShareTheBatchFile) {
  SetTwoProjectExample();
  s->batchMode = 1;
  ASSERT_TRUE(s->channels.Open(kBatchExportChannel, "PMS_OUT.CSV", OpenStatus::kUnknown));
  ExportSolutionCsv(*s, Word("TOTE"), CsvFile::kAskOrBatch, "");
  env.AddInput("between.txt");
  ReportToFile(*s, Word("TOTE"));
  ExportSolutionTabbed(*s, Word("TOTE"));
  EXPECT_EQ(env.FileContent("PMS_OUT.CSV"),
            ReadDataFile("report_csv_example.csv") + ReadDataFile("report_tab_example.txt"));
  EXPECT_EQ(env.FileContent("between.txt"), kExampleReport);
  EXPECT_TRUE(s->channels.IsOpen(kBatchExportChannel));
  EXPECT_EQ(env.output(),
            "\nExporting data ....\n\n\nEnter filename (.TXT) => \nExporting data ....\n\n");
}

// Real files (the spooler reads the printout from the file system), with
// standard output captured.
class FileSystemEnv : public Env {
 public:
  std::unique_ptr<File> Open(const std::string& name, OpenStatus status,
                             std::string* error) override {
    return posix_->Open(name, status, error);
  }
  bool Delete(const std::string& name) override { return posix_->Delete(name); }
  bool IsDirectory(const std::string& name) override { return posix_->IsDirectory(name); }
  std::string Variable(const std::string& name) override { return posix_->Variable(name); }
  bool IsExecutableFile(const std::string& path) override { return posix_->IsExecutableFile(path); }
  std::string MakeTemporaryFile(std::string* error) override {
    return posix_->MakeTemporaryFile(error);
  }
  bool RunWithInput(const std::string& program, const std::string& file) override {
    return posix_->RunWithInput(program, file);
  }
  bool ReadInputLine(std::string*) override { return false; }
  void WriteOutput(std::string_view bytes) override { output_.append(bytes); }
  void FlushOutput() override {}
  const std::string& output() const { return output_; }
  void ClearOutput() { output_.clear(); }

 private:
  std::unique_ptr<Env> posix_ = NewPosixEnv();
  std::string output_;
};

// The printout goes to the spooler's standard input; without a spooler
// nothing is written. Runs in a directory of its own, which also holds the
// stand-in spoolers.
class PrinterTest : public ReportTest {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    savedDir_ = std::filesystem::current_path();
    char dir[] = "/tmp/qor32-spooler-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    std::filesystem::current_path(dir_);
    ReportTest::SetUp();
  }
  void TearDown() override {
    s.reset();
    setenv("PATH", savedPath_.c_str(), 1);
    std::filesystem::current_path(savedDir_);
    std::filesystem::remove_all(dir_);
  }
  Env& SessionEnv() override { return files; }
  void InstallSpooler(const std::string& program, const std::string& script) {
    const std::string path = dir_ + "/" + program;
    std::ofstream(path) << "#!/bin/sh\nPATH='" << savedPath_ << "'\n" << script << "\n";
    chmod(path.c_str(), 0755);
  }
  // The printouts left in /tmp: none once a command has ended.
  static int Printouts() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/tmp")) {
      if (e.path().filename().string().rfind("qor32-printout-", 0) == 0) ++n;
    }
    return n;
  }
  FileSystemEnv files;
  std::string savedPath_;
  std::filesystem::path savedDir_;
  std::string dir_;
};

TEST_F(PrinterTest, NoSpoolerNoPrintout) {
  SetTwoProjectExample();
  setenv("PATH", ("relative:" + dir_).c_str(), 1);
  const int before = Printouts();
  ReportToPrinter(*s, Word("TOTE"));
  EXPECT_EQ(Printouts(), before);
  EXPECT_EQ(files.output(), "\nNo printer is available: the report was not printed.\n");
  EXPECT_EQ(s->reportChannel, kTerminal);
  EXPECT_EQ(FindPrintSpooler(*NewPosixEnv(), "relative::" + dir_), std::nullopt);
}

TEST_F(PrinterTest, SpoolerGetsTheReportWithFormFeed) {
  SetTwoProjectExample();
  InstallSpooler("lpr", "cat > \"" + dir_ + "/printed\"; echo request 1");
  setenv("PATH", dir_.c_str(), 1);
  EXPECT_EQ(FindPrintSpooler(*NewPosixEnv(), dir_), dir_ + "/lpr");
  const int before = Printouts();
  ReportToPrinter(*s, Word("TOTE"));
  EXPECT_EQ(Printouts(), before);
  const std::string expected = kExampleReport.substr(0, kExampleReport.size() - 1) + " \f\n";
  std::ifstream in(dir_ + "/printed", std::ios::binary);
  std::ostringstream printed;
  printed << in.rdbuf();
  EXPECT_EQ(printed.str(), expected);
  EXPECT_EQ(files.output(), "\nReport sent to the printer.\n");
  EXPECT_EQ(s->reportChannel, kTerminal);
  EXPECT_FALSE(s->channels.IsOpen(kReportFileChannel));

  // "lp" is preferred; a spooler that fails is reported.
  InstallSpooler("lp", "cat > /dev/null; exit 1");
  files.ClearOutput();
  ReportToPrinter(*s, Word("TOTE"));
  EXPECT_EQ(files.output(),
            "\nError: The print spooler did not accept the report; nothing was printed.\n");
}

}  // namespace
}  // namespace qor
