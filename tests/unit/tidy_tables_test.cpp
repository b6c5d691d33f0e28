// TIDY: the tables read back with an RFC 4180 reader of their own, field by
// field; every number must read back to the binary32 it came from, every
// name to its own text, and no text cell may run as a formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "programme_fixture.h"
#include "report/tidy_tables.h"

namespace qor {
namespace {

using CsvRows = std::vector<std::vector<std::string>>;

// RFC 4180: records end with a line feed (a carriage return before it is
// dropped); a field in double quotes may hold commas, line ends and doubled
// quotes. Fails the test on a malformed file.
CsvRows ReadCsv(const std::string& text) {
  // Field text is gathered one byte at a time: a comma moves it into row, a line feed moves row
  // into rows.
  CsvRows rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  // Set by the first byte of a field, an opening quote included, and cleared at each comma and
  // line feed. A quote that comes later in an unquoted field, as in ab"c, is thus reported.
  bool fieldStarted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        // A doubled quote stands for one: "a""b" reads as a"b. The extra step of i passes the
        // second quote, which would otherwise close the field.
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
      // Inside quotes nothing reaches the separator tests below, so a comma or line feed there
      // stays part of the field.
      continue;
    }
    if (c == '"') {
      // The checks here are EXPECT and not ASSERT because an ASSERT returns without a value, which
      // GoogleTest allows only in a void function. Reading goes on after a failure.
      EXPECT_FALSE(fieldStarted) << "a quote inside an unquoted field at byte " << i;
      quoted = true;
      fieldStarted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
      fieldStarted = false;
    } else if (c == '\n') {
      if (!field.empty() && field.back() == '\r') field.pop_back();
      // The last field of a record has no comma after it, so the line feed stores it. A record
      // ending in a comma gains an empty last field.
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      fieldStarted = false;
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  EXPECT_FALSE(quoted) << "the file ends inside quotes";
  // Text after the last line feed never gets into rows, so a cut-off record would be lost without
  // this check.
  EXPECT_TRUE(row.empty() && field.empty()) << "the last record has no line end";
  return rows;
}

// The field as a binary32, bit for bit: the text must be the whole field.
std::uint32_t Bits(const std::string& field) {
  // strtof leaves end at the first byte it can't use, so 12x stops at the x and fails. An empty
  // field also leaves end at a terminating zero, hence the separate test for it. Comparing bits
  // rather than floats tells -0 from 0, which compare equal.
  char* end = nullptr;
  const float value = std::strtof(field.c_str(), &end);
  EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: \"" << field << "\"";
  return std::bit_cast<std::uint32_t>(value);
}
// The same bits for an expected value, so that a test can write it as binary32 arithmetic and
// compare like with like.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Runs TIDY on a session prepared by the base fixture and reads its tables back. A test calls
// SetExample, changes what it needs in the solution or session, then calls RunTidy and last Table.
class TidyTablesTest : public ProgrammeTest {
 protected:
  // Runs TIDY with the stem as the typed answer.
  void RunTidy(const std::string& stem) {
    // The command holds no word after TIDY, so the stem has to come from the next input line. That
    // line must be queued before the call, which reads it at once.
    SetCommand({"TIDY"});
    env.AddInput(stem);
    WriteTidyTables(*s);
  }
  CsvRows Table(const std::string& name) {
    // Returns the table with its header as row 0. Each later row must be as wide as the header, so
    // a comma left unquoted in a name shows up as a row too long.
    EXPECT_TRUE(env.HasFile(name)) << name << " was not written";
    const CsvRows rows = ReadCsv(env.FileContent(name));
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].size(), rows[0].size()) << name << " row " << i;
    }
    return rows;
  }
};

TEST_F(TidyTablesTest, ProgrammeHasOneRowPerSelectedProject) {
  SetExample();
  RunTidy("run1");
  const CsvRows rows = Table("run1_programme.csv");
  // A fatal check, since the lines below index rows 1 and 2: one header and two projects.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"project", "alternative", "npv", "pv_capital",
                                               "pv_recurrent", "road_length_km", "npv_per_km",
                                               "in_programme", "fixed"}));
  EXPECT_EQ(rows[1][0], "R001");
  EXPECT_EQ(rows[1][1], "OVER");
  EXPECT_EQ(Bits(rows[1][2]), Bits(150.25f));
  EXPECT_EQ(Bits(rows[1][3]), Bits(80.0f));
  EXPECT_EQ(Bits(rows[1][4]), Bits(12.5f));
  EXPECT_EQ(Bits(rows[1][5]), Bits(12.5f));
  // The quotient is taken in binary32 here too; its shortest text is 12.02.
  EXPECT_EQ(Bits(rows[1][6]), Bits(150.25f / 12.5f));
  EXPECT_EQ(rows[1][7], "true");
  EXPECT_EQ(rows[1][8], "false");
  EXPECT_EQ(rows[2][1], "SEAL");
  // Without a road length neither it nor the NPV per km is known: empty
  // fields, not 0.
  EXPECT_EQ(rows[2][5], "");
  EXPECT_EQ(rows[2][6], "");
  EXPECT_NE(env.output().find("\nFile run1_programme.csv written.\n"), std::string::npos);
}

TEST_F(TidyTablesTest, UnselectedProjectIsInNoTable) {
  SetExample();
  // Alternative 0 means that none is selected for the project, so only R002 is left under the
  // header.
  sol().selectedAlternative(1) = 0;
  RunTidy("r");
  const CsvRows programme = Table("r_programme.csv");
  ASSERT_EQ(programme.size(), 2u);
  EXPECT_EQ(programme[1][0], "R002");
  // The header row passes as well, its first field being the word project.
  for (const auto& row : Table("r_yearly.csv")) EXPECT_NE(row[0], "R001");
}

TEST_F(TidyTablesTest, BudgetsGiveLimitUseAndSlackPerResourceAndPeriod) {
  SetExample();
  // 100.1f is really about 100.0999985, so the slack is about -0.0999985 and not the binary32
  // nearest to -0.1. The expected value below is therefore computed, not written out.
  sol().periodUse(1, 1) = 100.1f;  // slack 100 - 100.1 in binary32
  RunTidy("r");
  const CsvRows rows = Table("r_budgets.csv");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"resource", "period", "first_year", "last_year",
                                               "limit", "used", "used_per_year", "slack"}));
  EXPECT_EQ(rows[1][0], "CAPITAL");
  EXPECT_EQ(rows[1][1], "1");
  EXPECT_EQ(rows[1][2], "2001");
  EXPECT_EQ(rows[1][3], "2002");
  EXPECT_EQ(Bits(rows[1][5]), Bits(100.1f));
  // Period 1 covers 2001 and 2002, so the use is divided by two years.
  EXPECT_EQ(Bits(rows[1][6]), Bits(100.1f / 2.0f));
  EXPECT_EQ(Bits(rows[1][7]), Bits(100.0f - 100.1f));
  EXPECT_EQ(rows[2][0], "CAPITAL");
  EXPECT_EQ(rows[2][2], "2003");
  EXPECT_EQ(rows[3][0], "RECURRENT");
  // Rows run through the periods of one resource before the next resource, which makes row 4 the
  // recurrent budget of period 2: limit 10, slack 4.
  EXPECT_EQ(Bits(rows[4][4]), Bits(10.0f));
  EXPECT_EQ(Bits(rows[4][7]), Bits(4.0f));
}

TEST_F(TidyTablesTest, YearlyDataAreLongByYearWithZeroWithoutData) {
  SetExample();
  RunTidy("r");
  const CsvRows rows = Table("r_yearly.csv");
  EXPECT_EQ(rows[0], (std::vector<std::string>{"project", "alternative", "year", "quantity",
                                               "value"}));
  // Two projects, six quantities, three years.
  ASSERT_EQ(rows.size(), 1u + 2 * 6 * 3);
  // A row number is 1 + 18 * project + 3 * quantity + year, each counted from 0. For R002,
  // net_benefits, 2003 that is 1 + 18 + 6 + 2 = 27. The cases touch all six quantities, so a
  // change of their order is noticed.
  struct Expected { std::size_t row; const char* project; const char* year; const char* quantity; float value; };
  const Expected kCases[] = {
      {1, "R001", "2001", "capital", 50.0f},
      {3, "R001", "2003", "capital", 10.0f},
      {5, "R001", "2002", "recurrent", 5.0f},
      {8, "R001", "2002", "net_benefits", 70.25f},
      {10, "R001", "2001", "roughness", 3.0f},
      {13, "R001", "2001", "daily_traffic", 100.0f},
      {18, "R001", "2003", "road_user_costs", 20.0f},
      {19, "R002", "2001", "capital", 0.0f},  // its data begin in 2002
      {20, "R002", "2002", "capital", 5.0f},
      {27, "R002", "2003", "net_benefits", 18.0f},
  };
  for (const Expected& c : kCases) {
    const auto& row = rows[c.row];
    EXPECT_EQ(row[0], c.project) << "row " << c.row;
    EXPECT_EQ(row[2], c.year) << "row " << c.row;
    EXPECT_EQ(row[3], c.quantity) << "row " << c.row;
    EXPECT_EQ(Bits(row[4]), Bits(c.value)) << "row " << c.row;
  }
}

struct FloatCase { float value; const char* text; };
// Each text has just enough digits to round back to its float: one third needs eight. The list
// also takes in the largest finite value and a zero whose sign must survive.
constexpr FloatCase kFloatCases[] = {
    {0.1f, "0.1"},
    {1.0f / 3.0f, "0.33333334"},
    {16777216.0f, "16777216"},
    {3.4028235e38f, "3.4028235e+38"},
    {1e-45f, "1e-45"},  // the smallest denormal
    {-0.0f, "-0"},
    {-1234.5677f, "-1234.5677"},
    {150.25f / 12.5f, "12.02"},
};

TEST_F(TidyTablesTest, NumbersAreShortestTextOfTheSameBinary32) {
  SetExample();
  for (const FloatCase& c : kFloatCases) {
    sol().selectedNpv(1) = c.value;
    // The stem is the same for every case, so each run has to replace the table of the run before.
    RunTidy("f");
    const CsvRows rows = Table("f_programme.csv");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1][2], c.text);
    EXPECT_EQ(Bits(rows[1][2]), Bits(c.value)) << c.text;
  }
}

// stored holds the bytes of the name in the directory; read is the field once ReadCsv has taken
// off the CSV quoting. An apostrophe in read is therefore part of the cell itself.
struct NameCase { const char* stored; const char* read; };
// Some literals are split in two because a hex escape takes in every hex digit after it: \xFFAB
// would be one escape, not a byte and two letters.
constexpr NameCase kNameCases[] = {
    {"A,B", "A,B"},
    {"\"Q\"", "\"Q\""},
    {"X\xC3\xA9", "X\xC3\xA9"},        // UTF-8 é kept
    {"\xFF" "AB", "\xC2\xA0" "AB"},     // not UTF-8: code page 437, a no-break space
    {"\x82T", "\xC3\xA9T"},             // code page 437's e acute
    {"A\tB", "A\xE2\x97\x8B" "B"},       // a control character: the page's symbol
    {"  AB", "  AB"},                    // leading blanks belong to the name
    {"=1+1", "'=1+1"},                   // a formula, quoted so that it does not run
    {"-A1", "'-A1"},
    {"@A", "'@A"},
};

TEST_F(TidyTablesTest, NamesAreUtf8AndQuotedWhereNeeded) {
  SetExample();
  for (const NameCase& c : kNameCases) {
    s->problem.directory.projectName(1) = Word(c.stored);
    RunTidy("n");
    const CsvRows rows = Table("n_programme.csv");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], c.read) << c.stored;
    // Nine fields show that the comma in A,B did not split the name into two columns.
    EXPECT_EQ(rows[1].size(), 9u) << c.stored;
  }
}

TEST_F(TidyTablesTest, NothingWithoutAProgrammeOrAName) {
  struct Case { const char* what; bool solved; std::vector<const char*> words; const char* answer; };
  const Case kCases[] = {
      {"before any optimisation", false, {"TIDY"}, "r"},
      {"with an empty answer", true, {"TIDY"}, ""},
  };
  SetExample();
  for (const Case& c : kCases) {
    // Index 4 stands for a finished optimisation, 1 for none yet.
    sol().lastMethodIndex = c.solved ? 4 : 1;
    TokenList& t = s->tokens;
    t.tokenCount = 0;
    // Tokens are numbered from 1, so the count goes up before it is used as the index.
    for (const char* w : c.words) t.token(++t.tokenCount) = Token{false, 0.0f, Word(w)};
    env.AddInput(c.answer);
    const std::size_t inputBefore = env.inputLeft();
    WriteTidyTables(*s);
    for (const char* suffix : {"_run.csv", "_programme.csv", "_budgets.csv", "_yearly.csv"}) {
      EXPECT_FALSE(env.HasFile(std::string("r") + suffix)) << c.what;
      // An empty stem taken as a name would create files called by the bare suffix, such as
      // _run.csv.
      EXPECT_FALSE(env.HasFile(suffix)) << c.what;
    }
    // Only the empty answer was read: before an optimisation nothing asks.
    EXPECT_EQ(env.inputLeft(), inputBefore - (c.answer[0] == '\0' ? 1 : 0)) << c.what;
    // The first case leaves its answer r unread. Without this drain the second case would read
    // that r in place of its empty answer.
    while (env.inputLeft() > 0) {
      std::string line;
      env.ReadInputLine(&line);
    }
  }
}

// Two projects whose names differ in a byte that is not UTF-8 keep two keys.
TEST_F(TidyTablesTest, NamesThatDifferInTheirBytesStayDifferent) {
  SetExample();
  // Neither FE nor FF can occur in UTF-8, so both names are read as code page 437, where the bytes
  // are a black square and a no-break space. One common replacement character would give both
  // projects the same name.
  s->problem.directory.projectName(1) = Word("R\xFE");
  s->problem.directory.projectName(2) = Word("R\xFF");
  RunTidy("k");
  const CsvRows rows = Table("k_programme.csv");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[1][0], rows[2][0]);
  EXPECT_EQ(rows[1][0], "R\xE2\x96\xA0");  // a black square
}

// A negative figure is a number, not a formula: no quote.
TEST_F(TidyTablesTest, NegativeNumbersStayNumbers) {
  SetExample();
  sol().selectedNpv(1) = -12.5f;
  RunTidy("m");
  // The raw text is searched, not the parsed rows, so that quotes or an apostrophe around the
  // number would be seen. The comma after 12.5 marks the end of the field.
  const std::string text = env.FileContent("m_programme.csv");
  EXPECT_NE(text.find("\nR001,OVER,-12.5,"), std::string::npos) << text;
}

TEST_F(TidyTablesTest, NameEndingInCsvIsTheStem) {
  SetExample();
  for (const char* answer : {"out.csv", "out.CSV"}) {
    RunTidy(answer);
    for (const char* table : {"out_run.csv", "out_programme.csv", "out_budgets.csv",
                              "out_yearly.csv"}) {
      EXPECT_TRUE(env.HasFile(table)) << answer << ": " << table;
    }
    // Had the ending been kept in the stem, the table would be called out.csv_programme.csv.
    EXPECT_FALSE(env.HasFile(std::string(answer) + "_programme.csv"));
  }
}

// One state of the solution and what the run table must say of it. set is a plain function
// pointer, so its lambdas can capture nothing and work on the session passed in.
struct RunCase {
  const char* what;
  void (*set)(Session& s);
  std::vector<const char*> fields;  // method, status, best, bound, gap_percent
};

TEST_F(TidyTablesTest, RunTableSaysWhereWhenAndHowTheFiguresCame) {
  // A stopped search shows its stored bound and gap: 10.5 is not recomputed, as 18.75 over 181.25
  // would give about 10.3. A proved one has its best value as the bound and a gap of 0. The
  // heuristic has no bound, so those fields are empty, and a failure leaves all three figures
  // empty.
  const RunCase kCases[] = {
      {"a stopped exact search",
       [](Session& s) { s.problem.solution.status = {SearchOutcome::kStopped, 200.0f, 10.5f}; },
       {"TOTE", "stopped", "181.25", "200", "10.5"}},
      {"a proved exact search",
       [](Session& s) { s.problem.solution.status.outcome = SearchOutcome::kProved; },
       {"TOTE", "proved", "181.25", "181.25", "0"}},
      {"the heuristic", [](Session& s) { s.problem.solution.lastMethodIndex = 5; },
       {"VELK", "not proved", "181.25", "", ""}},
      {"a failure",
       [](Session& s) { s.run.optimisation.failure = "(4.1) RESOURCES REQUIRED"; },
       {"TOTE", "failed (4.1) RESOURCES REQUIRED", "", "", ""}},
  };
  for (const RunCase& c : kCases) {
    // GoogleTest calls SetUp once per test, not per case. Calling it again gives each case a fresh
    // start, so that the failure or status set by one does not carry into the next.
    SetUp();
    SetExample();
    // Both origins share one cell, joined by a semicolon. The name =plan.txt gets no apostrophe
    // there because the cell begins with other text and can't run as a formula.
    s->run.origins = {{ProblemOrigin::Kind::kNetworkFile, "PMS_IN.NET"},
                      {ProblemOrigin::Kind::kCommandFile, "=plan.txt"}};
    s->run.optimisation.serial = 1;
    s->run.optimisation.at = env.Now();
    c.set(*s);
    RunTidy("r");
    const CsvRows rows = Table("r_run.csv");
    ASSERT_EQ(rows.size(), 2u) << c.what;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"source", "date", "version", "method",
                                                 "status", "best", "bound", "gap_percent",
                                                 "discount_rate", "periods", "projects"}));
    EXPECT_EQ(rows[1][0], "network file PMS_IN.NET (NETW); command file =plan.txt") << c.what;
    EXPECT_EQ(rows[1][1], "2001-02-03T04:05:06Z");
    EXPECT_EQ(rows[1][2], "1.0");
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
      // The five fields of a case fill columns 3 to 7, from method to gap_percent.
      EXPECT_EQ(rows[1][3 + i], c.fields[i]) << c.what << ", field " << 3 + i;
    }
    EXPECT_EQ(rows[1][8], "12");
    EXPECT_EQ(rows[1][9], "2");
    EXPECT_EQ(rows[1][10], "2");
  }
}

TEST_F(TidyTablesTest, SweepTableHasNumericGapAndBound) {
  SetExample();
  // The sweep result is filled in by hand; no sweep is run. Its three levels are one without a
  // solution, one proved and one stopped with a gap.
  s->lastSweep.resource = "CAPITAL";
  s->lastSweep.method = "TOTE";
  s->lastSweep.levels.resize(3);
  std::vector<BudgetSweepLevel>& l = s->lastSweep.levels;
  l[0].level = 50.0f, l[0].totalLimit = 75.0f, l[0].status = "STOPPED, NONE FOUND";
  l[0].end = SolveEnd::kStoppedByTime;
  l[1].level = 100.0f, l[1].totalLimit = 150.0f, l[1].solved = true, l[1].networkNpv = 181.25f;
  l[1].status = "PROVED", l[1].end = SolveEnd::kProved, l[1].haveBound = true;
  l[1].bound = 181.25f;
  l[2].level = 150.0f, l[2].totalLimit = 225.0f, l[2].solved = true, l[2].networkNpv = 190.0f;
  l[2].changed = 1, l[2].status = "STOPPED AT THE TIME LIMIT, GAP 1.50%";
  l[2].end = SolveEnd::kStoppedByTime, l[2].haveBound = true, l[2].bound = 192.85f;
  // The table must take the gap from this number, not from the words in status. It agrees with the
  // bound: 190 * 1.015 = 192.85.
  l[2].gapPercent = 1.5f;
  RunTidy("w");
  const CsvRows rows = Table("w_sweep.csv");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"resource", "method", "level_percent",
                                               "total_limit", "network_npv", "projects_changed",
                                               "status", "gap_percent", "bound"}));
  // With no solution found at the first level, the NPV and the gap are empty rather than 0, which
  // would read as a result.
  EXPECT_EQ(rows[1][4], "");
  EXPECT_EQ(rows[1][7], "");
  EXPECT_EQ(rows[2][7], "0");
  EXPECT_EQ(rows[2][8], "181.25");
  EXPECT_EQ(rows[3][5], "1");
  EXPECT_EQ(Bits(rows[3][7]), Bits(1.5f));
  EXPECT_EQ(Bits(rows[3][8]), Bits(192.85f));
}

// The rest of the command line is the stem, as typed: nothing is asked.
TEST_F(TidyTablesTest, RestOfTheLineIsTheStem) {
  SetExample();
  SetCommand({"TIDY"});
  // The raw line keeps the typed letter case, while the line buffer below holds the same text in
  // capitals, padded with blanks. The file names checked below have the typed case, with the
  // blanks around the stem dropped and those inside it kept.
  s->rawLine = "TIDY  Council Roads 2027 ";
  s->line.lineBuffer.fill(' ');
  const std::string upper = "TIDY  COUNCIL ROADS 2027";
  std::copy(upper.begin(), upper.end(), s->line.lineBuffer.begin());
  const std::size_t inputBefore = env.inputLeft();
  WriteTidyTables(*s);
  EXPECT_EQ(s->errorCount, 0);
  EXPECT_EQ(env.inputLeft(), inputBefore);
  for (const char* suffix : {"_programme.csv", "_budgets.csv", "_yearly.csv"}) {
    EXPECT_TRUE(env.HasFile(std::string("Council Roads 2027") + suffix)) << suffix;
  }
  EXPECT_EQ(env.output().find("Enter filename"), std::string::npos) << env.output();
}

TEST_F(TidyTablesTest, FileThatCannotBeOpenedEndsTheCommand) {
  SetExample();
  // The tables are written in the order programme, budgets, yearly. A failure at the second leaves
  // the first in place and the third never begun.
  env.FailOpen("r_budgets.csv");
  RunTidy("r");
  EXPECT_TRUE(env.HasFile("r_programme.csv"));
  EXPECT_FALSE(env.HasFile("r_budgets.csv"));
  EXPECT_FALSE(env.HasFile("r_yearly.csv"));
  EXPECT_NE(env.output().find("Error: Cannot open file r_budgets.csv"), std::string::npos)
      << env.output();
}

}  // namespace
}  // namespace qor
