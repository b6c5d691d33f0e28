// What a planner is told on standard error: lines typed or read from a
// command file, run through the real reader and command loop, give the
// diagnostic lines listed (source, line and words, all of standard error),
// and the data stored are what the rules give, unchanged by the telling.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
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

// A whole run in memory: the lines as standard input, optional files.
struct LinesRun {
  // Declared before s because members are initialised in order and destroyed in reverse:
  // NewSession needs a finished env, and the session is gone before env is. The session works on
  // this very object, which is why files and lines added to it later still reach the command loop.
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);
  // The whole run happens in the constructor. Once it returns, the lines have been carried out and
  // the object serves only to be looked at: the error text in env, the data in s.
  explicit LinesRun(const std::vector<std::string>& lines,
               const std::vector<std::pair<std::string, std::string>>& files = {}) {
    // EXPECT and not ASSERT: the fatal form contains a return that a constructor does not allow. A
    // store that does not open is therefore reported, and the run goes on regardless.
    EXPECT_TRUE(OpenProjectStore(*s));
    // The files must exist before the loop starts, since an input line may name one, as READ INPU
    // followed by roads.txt does.
    for (const auto& [name, content] : files) env.SetFile(name, content);
    for (const std::string& line : lines) env.AddInput(line);
    // No case types a command to stop, so the loop has to return by itself when the added lines
    // are used up.
    CommandLoop(*s, 1);
  }
  // Splits the captured error text at its newlines and drops them. The newline that ends the last
  // message adds no empty entry, so a silent run gives an empty list, equal to an expected {}. A
  // blank line between messages would show up as an empty string and fail the comparison.
  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> lines;
    std::istringstream in(env.errorOutput());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The live data of the session, read without loading anything. The directory and the definition
  // can be checked straight from here; for one project's yearly data use Workspace, which loads
  // that project first.
  const ProblemData& pd() const { return s->problem; }
};

// line, then blanks up to the column before `column`, then text.
std::string At(std::string line, std::size_t column, const std::string& text) {
  // Columns count from 1 and must not be 0, which would wrap around in the unsigned subtraction.
  // At("NAME RESO 2", 18, "UPKEEP") pads 11 characters to 17, so the U stands in column 18. A line
  // that already reaches the column is not cut; the text simply follows its end.
  if (line.size() < column - 1) line.resize(column - 1, ' ');
  return line + text;
}

// One row of the table, filled by position in the order of the members. files comes last and has a
// default, so a case that reads no file leaves it out.
struct DiagnosticCase {
  const char* name;
  std::vector<std::string> lines;
  // Compared in full and in order: an extra message fails the case just as a missing one does, and
  // an empty list demands silence.
  std::vector<std::string> expected;  // all of standard error
  // What the data must hold afterwards; null when only the words matter.
  std::function<void(const LinesRun&)> check;
  // Pairs of name and content. Messages about lines of such a file carry its name and count from
  // its own first line, as roads.txt:4 does.
  std::vector<std::pair<std::string, std::string>> files = {};
};

// Workspace data of the project in memory, after the run saved it: loads it.
const ProjectWorkspace& Workspace(const LinesRun& r, int p) {
  // Loading works through a const LinesRun because constness does not pass through the unique_ptr
  // to the session. The session has one workspace, and the reference returned is to it whatever p
  // is. Loading another project changes what an earlier reference shows, so finish with one
  // project before asking for the next.
  LoadProject(*r.s, p);
  return r.s->problem.workspace;
}

const std::vector<DiagnosticCase>& Cases() {
  // Built once, at the first call, and kept until the program ends, so the returned reference
  // stays valid. The checks capture nothing and get the run as their argument; nullptr becomes an
  // empty function, which the test has to skip.
  static const std::vector<DiagnosticCase> kCases = {
      // --- names cut to four characters ---------------------------------
      {"BridgesAreOneProject",
       {"READ INPU", "roads.txt"},
       {"qor32: roads.txt:4: warning: BRIDGE2 is read as BRID, the project entered as BRIDGE1 "
        "on line 1",
        "qor32: roads.txt:5: warning: OVERLAY2 is read as OVER, the alternative of project BRID "
        "entered as OVERLAY1 on line 2"},
       [](const LinesRun& r) {
         const ProjectDirectory& d = r.pd().directory;
         // BRIDGE1 and BRIDGE2 share their first four characters, so the second PROJ reopens the
         // first project. Were the names compared in full, there would be two.
         EXPECT_EQ(d.projectCount, 1);
         EXPECT_EQ(d.projectName(1), Word("BRID"));
         // OVER, and the do-nothing alternative added when BRID was left.
         EXPECT_EQ(d.alternativeCount(1), 2);
         // The arguments are the alternative and the year's place in it. 2027 5 6 was entered
         // under OVERLAY1 and 2028 7 8 under OVERLAY2; a cost of 7 as year 2 of alternative 1
         // proves that both went into the same alternative.
         EXPECT_EQ(Workspace(r, 1).economicCosts(1, 2), 7.0f);
       },
       {{"roads.txt",
         "PROJ BRIDGE1 NEW\nALTE OVERLAY1\nANNU VALU 2027 5 6\nPROJ BRIDGE2 NEW\n"
         "ALTE OVERLAY2\nANNU VALU 2028 7 8\n"}}},
      {"SameNameTypedAgainSaysNothing",
       {"PROJ BRIDGE1 NEW", "ALTE A", "PROJ BRIDGE1", "PROJ BRID", "ALTE A"},
       {},
       nullptr},
      {"ImportedNamesWereNotTyped",
       // The import replaces BRIDGE1 by its own BRID: no typed name is left.
       {"PROJ BRIDGE1 NEW", "ALTE OVERLAY1", "RXL", "model.qor", "PROJ BRIDGE2", "ALTE OVERLAY2"},
       {},
       [](const LinesRun& r) {
         EXPECT_EQ(r.pd().directory.projectCount, 1);
         // The project was typed as NEW. Finding the maintenance type shows that the import took
         // its place, and that PROJ BRIDGE2, given without a type, left the imported one as it
         // was.
         EXPECT_EQ(r.pd().directory.projectType(1), kTypeMaintenance);
       },
       {{"model.qor", " R      BRID\n L          OVER\n 2001          100.5000            "
                      "20.0000             3.0000\n"}}},
      {"CutNamesInChoicesAndListings",
       {"TIME PERI 2027 2028", "CAPI 100", "PROJ BRIDGE1 NEW", "ALTE OVERLAY1", "ANNU VALU",
        "2027 1 2 3 4", "PRES ALTE BRIDGE2 OVERLAY3", "PRIN INPU BRIDGE2 OVERLAYX"},
       {"qor32: <stdin>:7: warning: BRIDGE2 is read as BRID, the project entered as BRIDGE1 on "
        "line 3",
        "qor32: <stdin>:7: warning: OVERLAY3 is read as OVER, the alternative of project BRID "
        "entered as OVERLAY1 on line 4",
        "qor32: <stdin>:8: warning: BRIDGE2 is read as BRID, the project entered as BRIDGE1 on "
        "line 3",
        "qor32: <stdin>:8: warning: OVERLAYX is read as OVER, the alternative of project BRID "
        "entered as OVERLAY1 on line 4"},
       [](const LinesRun& r) { EXPECT_EQ(r.pd().directory.predeterminedChoice(1), 1); }},

      // --- numbers as the reader takes them -----------------------------
      {"CommaEndsANumber",
       {"PROJ R1 NEW", "ALTE A", "ANNU VALU 2027 1,500 55 40 5"},
       {"qor32: <stdin>:3: warning: 1,500 is read as the number 1: a comma ends a number, and "
        "\",500\" is not read; separate numbers by blanks and write no thousands separator"},
       [](const LinesRun& r) {
         const ProjectWorkspace& w = Workspace(r, 1);
         EXPECT_EQ(w.firstYear(1), 2027);
         // 1,500 gives 1: the number stops at the comma.
         EXPECT_EQ(w.economicCosts(1, 1), 1.0f);
         // This value shows that ",500" is dropped and not taken as a number of its own. Otherwise
         // the benefits would be 500, and 55, 40 and 5 would each move one place on.
         EXPECT_EQ(w.economicBenefits(1, 1), 55.0f);
         // The arguments are alternative, resource and year, so 40 belongs to the first resource
         // and the 5 below to the second.
         EXPECT_EQ(w.annualQuantity(1, 1, 1), 40.0f);
         EXPECT_EQ(w.annualQuantity(1, 2, 1), 5.0f);
       }},
      {"TabsSeparateAsBlanks",
       {"PROJ R1 NEW", "ALTE A", "ANNU VALU", "2027\t1500\t55\t40\t5"},
       {},
       [](const LinesRun& r) {
         const ProjectWorkspace& w = Workspace(r, 1);
         EXPECT_EQ(w.firstYear(1), 2027);
         // The full 1500 in the first place after the year shows that the tab ended 2027 and
         // started a new value. The last number is checked as well, to prove that the tabs further
         // along the line separate too.
         EXPECT_EQ(w.economicCosts(1, 1), 1500.0f);
         EXPECT_EQ(w.annualQuantity(1, 2, 1), 5.0f);
       }},
      {"NumberStraddlingColumn72IsCut",
       // Ten 7-digit limits: the 9th stands in columns 70-76, the 10th in 78-84.
       {"TIME PERI 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10",
        "CAPI 1250000 1250000 1250000 1250000 1250000 1250000 1250000 1250000 1250000 1250000"},
       {"qor32: <stdin>:2: warning: \"1250000\" runs past column 72 and is read as \"125\": "
        "columns 73-80 hold the line's identification and are never read",
        "qor32: <stdin>:2: warning: the line has 84 columns; columns 81 on are not read "
        "(\"0000\")"},
       [](const LinesRun& r) {
         const ProblemDefinition& d = r.pd().definition;
         // Each limit takes eight columns with its blank, the first starting in column 6. The 8th
         // stands in columns 62-68 and is read whole.
         EXPECT_EQ(d.resourceLimit(1, 8), 1250000.0f);
         // Only columns 70-72 of the 9th limit are read, which hold the digits 125. The limit is
         // stored cut, not refused.
         EXPECT_EQ(d.resourceLimit(1, 9), 125.0f);
         // The 10th limit starts in column 78, past the part that is read, so its period keeps 0
         // although the line seems to give it a value.
         EXPECT_EQ(d.resourceLimit(1, 10), 0.0f);
       }},

      // --- a line that is not ignored though the error says so -----------
      {"ProjectNameWithMinusMakesTheProject",
       {"PROJ N7-12 MAIN", "ALTE A"},
       {"qor32: <stdin>:1: error (0.3): ALPHANUMERIC DATA EXPECTED: the 2nd value, 12, is a "
        "number; PROJ takes a type after the name: MAIN, ONGO or NEW",
        "qor32: <stdin>:1: warning: the line is not ignored: project N7 is made, without a type, "
        "and the lines that follow enter its data (\"N7-12\" is read as the name N7 followed by "
        "12: a \"-\" separates values)"},
       [](const LinesRun& r) {
         const ProjectDirectory& d = r.pd().directory;
         // ASSERT, because the lines below read project 1 and make no sense without it. A failure
         // leaves only this lambda; the remaining cases still run.
         ASSERT_EQ(d.projectCount, 1);
         EXPECT_EQ(d.projectName(1), Word("N7"));
         EXPECT_EQ(d.projectType(1), kTypeNone);
         // ALTE A came after the line in error and still landed in N7, which is what the second
         // message warns about.
         EXPECT_EQ(d.alternativeName(1, 1), Word("A"));
       }},

      // --- the rest of a line, and values taken otherwise ----------------
      {"RestOfLineNotRead",
       {"DISC RATE 12 5", "PROJ R1 NEW EXTRA", "ALTE A B", "TIME PERI 2027 2028",
        "CAPI 100 200", "NPV ALL X"},
       {"qor32: <stdin>:1: warning: the rest of the line is not read, from the 2nd value, 5: "
        "DISC RATE takes one value",
        "qor32: <stdin>:2: warning: the rest of the line is not read, from the 3rd value, EXTRA: "
        "PROJ takes a project name and its type",
        "qor32: <stdin>:3: warning: the rest of the line is not read, from the 2nd value, B: "
        "ALTE takes one alternative name",
        "qor32: <stdin>:5: warning: the rest of the line is not read, from the 2nd value, 200: "
        "the limits of CAPITAL reach past period 1, the last",
        "qor32: <stdin>:6: warning: the rest of the line is not read, from the 2nd value, X: NPV "
        "ALL takes nothing more"},
       [](const LinesRun& r) {
         EXPECT_EQ(r.pd().definition.discountRate, 12.0f);
         // 2027 2028 makes a single period, so 100 has a place and 200 has none. The values before
         // the unread rest are stored as usual.
         EXPECT_EQ(r.pd().definition.resourceLimit(1, 1), 100.0f);
       }},
      {"ValuesTakenOtherwise",
       {"TIME PERI 2027.5 2028 2029", "PROJ R1 NEW", "ALTE A", "ANNU VALU 2027.9 1 2",
        "OPTI 2.5"},
       {"qor32: <stdin>:1: warning: 2027.5 is read as the year 2027",
        "qor32: <stdin>:1: warning: the last year, 2029, begins period 2 without its last year, "
        "so 1 period is complete (a line of numbers that follows begins period 2 again with its "
        "first year)",
        "qor32: <stdin>:4: warning: 2027.9 is read as the year 2027",
        "qor32: <stdin>:5: warning: 2.5 is read as 2 increments",
        "qor32: <stdin>:5: error (2.6): NO RESOURCES HAVE BEEN DEFINED: no resource has limits: "
        "give CAPI first"},
       [](const LinesRun& r) {
         // 2027 and 2028 make one full period; 2029 opens a second that has no last year and is
         // not counted.
         EXPECT_EQ(r.pd().definition.periodCount, 1);
         // The fraction is cut off, not rounded: rounding 2027.5 would give 2028.
         EXPECT_EQ(r.pd().definition.periodFirstYear(1), 2027);
       }},
      {"OneNumberLines",
       {"PROJ R1 NEW", "ALTE A", "ANNU VALU", "5000", "PROJ R2 NEW", "NPV", "ALTE B",
        "ANNU VALU 6000", "7000"},
       {"qor32: <stdin>:4: warning: 5000 is read as a year without values: the project has no "
        "NPV option, so a line of one number gives no NPV (NPV switches the option on)",
        "qor32: <stdin>:8: warning: 6000 is read as a year without values: an NPV is entered as "
        "the only number on a line of its own, after ANNU VALU"},
       [](const LinesRun& r) {
         // Without the NPV option a lone number is taken for a year, even one as unlikely as 5000.
         EXPECT_EQ(Workspace(r, 1).firstYear(1), 5000);
         // Loads R2 into the workspace that held R1 a line earlier, so R1 has to be checked first.
         const ProjectWorkspace& w = Workspace(r, 2);
         // R2 has the NPV option, yet 6000 is still a year, because it stands on the ANNU VALU
         // line itself.
         EXPECT_EQ(w.firstYear(1), 6000);
         // Alone on the line after ANNU VALU, 7000 is taken as the NPV.
         EXPECT_EQ(w.enteredNpv(1), 7000.0f);
       }},
      {"ResourceNameOutsideItsColumns",
       {"NAME RESO 1 ROADS", At("NAME RESO 2", 18, "UPKEEP")},
       {"qor32: <stdin>:1: warning: columns 13-16 are not read: \"ROAD\" is not part of the name, "
        "which is read from columns 17-26 as \"S\"",
        "qor32: <stdin>:2: warning: the name begins after column 17: resource 2's limits get the "
        "command word \" UPK\", which no line can type (a command begins in its first "
        "character)"},
       nullptr},
      {"ChoiceAndListingThatNameOnlyAProject",
       {"TIME PERI 2027 2028", "CAPI 100", "PROJ R1 NEW", "ALTE A", "PRES ALTE R1",
        "PRIN INPU R1"},
       {"qor32: <stdin>:5: warning: the last name, R1, is a project without an alternative after "
        "it: no choice is fixed for it",
        "qor32: <stdin>:6: warning: the line ends with the project name R1, which selects the "
        "project and lists nothing: name one of its alternatives, or ALL, after it"},
       [](const LinesRun& r) { EXPECT_EQ(r.pd().directory.predeterminedChoice(1), 0); }},
      {"FileNameOnTheCommandLine",
       {"SEND OUTP DISK out.txt", "", "READ INPU cmd.txt", ""},
       {"qor32: <stdin>:1: warning: the rest of the line is not read, from the 2nd value, "
        "OUT.TXT: SEND OUTP DISK asks for the file name on the next line",
        "qor32: <stdin>:3: warning: the rest of the line is not read, from the 1st value, "
        "CMD.TXT: READ INPU asks for the file name on the next line"},
       nullptr},
      {"ReportWordsOnTheirLine",
       {"FILE report.txt", "", "PMS DISTRICT 7"},
       {"qor32: <stdin>:1: warning: the rest of the line is not read, from the 1st value, "
        "REPORT.TXT: FILE asks for the file name on the next line",
        "qor32: <stdin>:3: warning: DISTRICT is read as DIST: PMS names its export by the first "
        "four characters of its word, DIST.CSV",
        "qor32: <stdin>:3: warning: the rest of the line is not read, from the 2nd value, 7: PMS "
        "takes one word",
        "qor32: wrote DIST.CSV"},
       nullptr},
      {"CommandFileReadFromAnother",
       // The name of the second file is asked for, and answered, on standard input.
       {"READ INPU", "FIRST.TXT", "SECOND.TXT"},
       {"qor32: FIRST.TXT:1: warning: input goes on from SECOND.TXT, then from standard input: "
        "the lines of FIRST.TXT after this one are not read"},
       [](const LinesRun& r) { EXPECT_EQ(r.pd().definition.discountRate, 7.0f); },
       {{"FIRST.TXT", "READ INPU\nDISC RATE 5\n"}, {"SECOND.TXT", "DISC RATE 7\n"}}},

      // --- what the program drops itself --------------------------------
      {"OngoingProjectKeepsOnlyItsFirstAlternative",
       {"PROJ R1 NEW", "ALTE A", "ALTE B", "PROJ R1 ONGO"},
       {"qor32: <stdin>:4: warning: project R1 becomes ongoing: alternative 1, A, becomes its "
        "base plan NOW with its data, and B and DONT are dropped"},
       [](const LinesRun& r) {
         // Before the last line the project held A, B and DONT; turning it ongoing leaves only its
         // base plan.
         EXPECT_EQ(r.pd().directory.alternativeCount(1), 1);
         // The remaining alternative has taken the name NOW, so A can no longer be found by the
         // name it was typed under.
         EXPECT_EQ(r.pd().directory.alternativeName(1, 1), Word("NOW"));
       }},
      {"DelayThatDoesNotFitIsLeftOut",
       {"PROJ R1 ONGO", "ANNU VALU", "2001 1 1", "2020 1 1", "PENA TABL 1 50 0 0 9", "PROJ R2"},
       {"qor32: <stdin>:6: warning: project R1: the 1-year delay after project year 1 (D1Y1, "
        "penalty 50.00) is left out: the base plan's 20 years and the delay would pass the 20 "
        "years an alternative holds",
        "qor32: <stdin>:6: error (3.1): INVALID TYPE OF PROJECT: no type is given, and project R2 "
        "has none yet; the types are MAIN, ONGO and NEW",
        "qor32: <stdin>:6: warning: the line is not ignored: project R2 is made, without a type, "
        "and the lines that follow enter its data"},
       [](const LinesRun& r) {
         // The base plan and the abandonment after year 1 only.
         EXPECT_EQ(r.pd().directory.alternativeCount(1), 2);
         EXPECT_EQ(r.pd().directory.alternativeName(1, 2), Word("ABY1"));
       }},

      // --- one numbered error of each class -----------------------------
      {"UnknownCommand", {"PROH X1 NEW"},
       {"qor32: <stdin>:1: error (0.1): UNRECOGNIZABLE COMMAND: \"PROH\" is not a command "
        "(commands are known by their first four letters); did you mean PROJ?"},
       nullptr},
      {"NumberExpected", {"DISC RATE X"},
       {"qor32: <stdin>:1: error (0.2): NUMERIC DATA EXPECTED: the 1st value, X, is not a "
        "number; DISC RATE takes the rate in percent"},
       [](const LinesRun& r) { EXPECT_EQ(r.pd().definition.discountRate, 0.0f); }},
      {"OptionUnknown", {"SEND OUTP SCREEN"},
       {"qor32: <stdin>:1: error (0.4): NOT ENOUGH DATA FOR THIS COMMAND OR UNRECOGNIZABLE "
        "OPTION: SEND OUTP takes TERM, PRIN or DISK; not SCREEN"},
       nullptr},
      {"LimitNotAboveZero", {"TIME PERI 2027 2028 2029 2030", "CAPI 100 0"},
       {"qor32: <stdin>:2: error (1.5): CONSTRAINT LEVEL IS INVALID: the 2nd value, 0, is the "
        "limit of CAPITAL in period 2 (2029-2030), which must be above 0"},
       [](const LinesRun& r) { EXPECT_EQ(r.pd().definition.resourceLimit(1, 2), 0.0f); }},
      {"ProjectTypeUnknown", {"PROJ R1 BRIDGE"},
       {"qor32: <stdin>:1: error (3.1): INVALID TYPE OF PROJECT: BRIDGE is not a project type; "
        "the types are MAIN, ONGO and NEW, and project R1 is left without one",
        "qor32: <stdin>:1: warning: the line is not ignored: project R1 is made, without a type, "
        "and the lines that follow enter its data"},
       nullptr},
      {"NoSuchAlternative",
       {"PROJ R1 NEW", "ALTE A", "PRES ALTE R1 B"},
       {"qor32: <stdin>:3: error (2.2): INVALID ALTERNATIVE NAME: B is not an alternative of "
        "project R1 (its alternatives: A and DONT)"},
       nullptr},
      {"TooManyValuesAfterTheYear",
       {"PROJ R1 NEW", "ALTE A", "ANNU VALU 2027 1 2 3 4 5 6"},
       {"qor32: <stdin>:3: error (3.9): TOO MANY RESOURCES PROVIDED: the line has 6 values after "
        "the year, ANNU VALU takes 4: costs, benefits, CAPITAL and RECURRENT; the values before "
        "the 6th value, 5, are stored"},
       [](const LinesRun& r) { EXPECT_EQ(Workspace(r, 1).annualQuantity(1, 2, 1), 4.0f); }},
      {"YearStretchesTheAlternative",
       {"PROJ R1 NEW", "ALTE A", "ANNU VALU 2000 1", "2020 1"},
       {"qor32: <stdin>:4: error (3.3): TOO MANY YEARS OF DATA GIVEN: the year 2020 would "
        "stretch alternative A of project R1 to 21 years (2000-2020); an alternative holds 20"},
       [](const LinesRun& r) { EXPECT_EQ(Workspace(r, 1).lastYear(1), 2000); }},
      {"FixedChoicesOverTheLimit",
       {"TIME PERI 2027 2027", "CAPI 10", "PROJ R1 MAIN", "ALTE A", "ANNU VALU 2027 0 0 50",
        "PROJ R2 MAIN", "ALTE B", "ANNU VALU 2027 0 0 1", "ALTE C", "PRES ALTE R1 A", "OPTI"},
       {"qor32: <stdin>:11: error (4.1): RESOURCES REQUIRED FOR PREDETERMINED CHOICES EXCEEDS "
        "CONSTRAINTS: the fixed choices need 50.00 of CAPITAL in period 1 (2027-2027), above its "
        "limit of 10.00"},
       nullptr},
  };
  return kCases;
}

// Each case gets a session and an environment of its own, so no case depends on another or on
// their order. The comparisons here are not fatal: one failing case does not hide those after it.
TEST(Diagnostics, EachLineSaysWhatHappened) {
  for (const DiagnosticCase& c : Cases()) {
    // The checks are lambdas far from this loop, and a failure in one would give only its own
    // line. The trace adds the case's name and ends with the iteration.
    SCOPED_TRACE(c.name);
    LinesRun r(c.lines, c.files);
    // Compared before the check runs, because a check may load projects through Workspace, and
    // nothing said during that loading should count as an answer to the typed lines.
    EXPECT_EQ(r.ErrorLines(), c.expected);
    // Calling an empty std::function throws, so cases given nullptr must be passed over here.
    if (c.check) c.check(r);
  }
}

}  // namespace
}  // namespace qor
