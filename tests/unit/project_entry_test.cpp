/*
 * Drives project entry with typed command lines and checks what they leave in the workspace, the
 * project directory, the entry state and the list of error codes. PROJ opens a project, ALTE an
 * alternative in it, and after ANNU VALU bare number lines are taken as annual values of the
 * current alternative. Leaving a project completes it, which may add a do-nothing alternative and
 * so shift the numbers of later ones. An error from any line of a batch still shows at its end, so
 * the tests check the codes before going on. Some tests write workspace cells directly to stand
 * for leftovers.
 */
#include <cstring>

#include "problem_fixture.h"

namespace qor {
namespace {

class ProjectEntry : public ProblemFixture {
 protected:
  // A project with one alternative X under edit, its annual lines to follow.
  void StartAlternative(const char* type = "NEW") {
    Enter(std::string("PROJ A ") + type);
    EnterAll({"ALTE X", "ANNU VALU"});
  }
};

TEST_F(ProjectEntry, YearsInAnyOrderTakeRowsInOrderOfEntry) {
  StartAlternative();
  EnterAll({"2001 1 2", "1999 3 4", "2003 5 6"});
  EXPECT_EQ(ws().firstYear(1), 1999);
  EXPECT_EQ(ws().lastYear(1), 2003);
  EXPECT_EQ(ws().rowCount(1), 3);
  // The map has one entry per year from firstYear on and holds the row, 0 for none: 1999 is row 2,
  // 2000 has none, 2001 is row 1. Entering 1999 second moved 2001 from entry 1 to entry 3 without
  // moving its row.
  EXPECT_EQ(Map(1, 5), (std::vector<int>{2, 0, 1, 0, 3}));
  EXPECT_EQ(ws().economicCosts(1, 1), 1.0f);  // 2001
  EXPECT_EQ(ws().economicCosts(1, 2), 3.0f);  // 1999
  // The result is a place in the map, 2000 - 1999 + 1 = 2, not a row; the year has no row yet.
  EXPECT_EQ(LocateYear(*s, 2000, 1), 2);
  EXPECT_EQ(Errors(), Errs{});
}

TEST_F(ProjectEntry, YearsBeyondTwentyYearSpanAreRefusedUnchanged) {
  StartAlternative();
  EnterAll({"2000 1", "2010 2"});
  // The whole workspace is copied and compared byte for byte, so a refused line that shifted the
  // map or changed firstYear before failing would show.
  const auto before = ws();
  // With 2000 to 2010 held, 2020 and 1990 each make 21 years, one too many.
  for (const char* line : {"2020 9", "1990 9", "0 9", "-5 9", "1E30 9"}) {
    Enter(line);
    EXPECT_EQ(Errors(), Errs{"3.3"}) << line;
  }
  EXPECT_EQ(std::memcmp(&before, &ws(), sizeof before), 0);
  // The single error belongs to 1991: beside 2000-2010 it would make exactly 20 years, but 2019
  // has just been accepted.
  EnterAll({"2019 1", "1991 1"});  // 20 years either way still fit
  EXPECT_EQ(Errors(), Errs{"3.3"});  // 1991-2019 would be 29 years
  EXPECT_EQ(ws().lastYear(1), 2019);
}

TEST_F(ProjectEntry, YearsBeyond32BitsAreRefusedUnchanged) {
  // Refused also as the alternative's first year, where no span limits it.
  StartAlternative();
  const auto before = ws();
  // 2147483648 is 2^31, the first value past a 32-bit int.
  for (const char* line : {"2147483648 9", "3E9 9", "1E30 9", "1E38 9", "-3E9 9"}) {
    Enter(line);
    EXPECT_EQ(Errors(), Errs{"3.3"}) << line;
  }
  EXPECT_EQ(std::memcmp(&before, &ws(), sizeof before), 0);
  // Floats just below 2^31 lie 128 apart, hence 2147483648 - 128.
  Enter("2147483520 9");  // the largest year a float token holds below 2^31
  EXPECT_EQ(Errors(), Errs{});
  EXPECT_EQ(ws().firstYear(1), 2147483520);
  EXPECT_EQ(ws().lastYear(1), 2147483520);
}

TEST_F(ProjectEntry, NpvLineIsKeptApartFromTheEvaluatedNpv) {
  Enter("PROJ A NEW");
  // Set after PROJ, because creating a project overwrites the option with allProjectsNpvOption.
  ws().npvOption = 1;
  EnterAll({"ALTE A", "ANNU VALU", "5000"});
  EXPECT_EQ(ws().enteredNpv(1), 5000.0f);
  EXPECT_EQ(ws().alternativeNpv(1), 5000.0f);
  // A new alternative in a reused slot starts without either.
  ws().enteredNpv(2) = 9.0f;
  ws().alternativeNpv(2) = 9.0f;
  // B takes slot 2, where the two nines were just planted.
  Enter("ALTE B");
  EXPECT_EQ(ws().enteredNpv(2), 0.0f);
  EXPECT_EQ(ws().alternativeNpv(2), 0.0f);
}

TEST_F(ProjectEntry, ReenteredYearReplacesItsValues) {
  StartAlternative();
  // The first line gives cost 10, benefit 20 and quantities 30 and 40. The second gives a cost
  // only, so the other three must drop to 0 rather than keep their old values.
  EnterAll({"2001 10 20 30 40", "2001 7"});
  EXPECT_EQ(ws().rowCount(1), 1);
  EXPECT_EQ(ws().economicCosts(1, 1), 7.0f);
  EXPECT_EQ(ws().economicBenefits(1, 1), 0.0f);
  EXPECT_EQ(ws().annualQuantity(1, 1, 1), 0.0f);
  EXPECT_EQ(ws().annualQuantity(1, 2, 1), 0.0f);
}

TEST_F(ProjectEntry, AnnualValueErrors) {
  StartAlternative();
  // Five values follow the year where four have a column. The surplus is reported, yet the first
  // four are stored.
  Enter("1999 10 20 30 40 50");
  EXPECT_EQ(Errors(), Errs{"3.9"});
  EXPECT_EQ(ws().annualQuantity(1, 2, 1), 40.0f);
  Enter("ANNU VALU 2000 5 X 7");
  EXPECT_EQ(Errors(), Errs{"0.2"});
  // The 5 before the bad word is kept, in row 2 because 1999 took row 1.
  EXPECT_EQ(ws().economicCosts(1, 2), 5.0f);
  Enter("ANNU VALU X");
  EXPECT_EQ(Errors(), Errs{"0.2"});
  Enter("ANNU VALU");
  EXPECT_EQ(Errors(), Errs{});
  // Reselecting the project leaves no alternative current, hence 3.4; after LEAVE there is no
  // project either, hence 3.2.
  Enter("PROJ A");
  Enter("ANNU VALU 2000");
  EXPECT_EQ(Errors(), Errs{"3.4"});
  Enter("LEAVE");
  Enter("ANNU VALU 2000");
  EXPECT_EQ(Errors(), Errs{"3.2"});
}

TEST_F(ProjectEntry, NpvOptionColumnsAndNpvLine) {
  Enter("PROJ A NEW");
  ws().npvOption = 1;
  // Under the NPV option a lone number is the NPV, and the values after a year go straight to the
  // quantities, leaving cost and benefit at 0.
  EnterAll({"ALTE A", "ANNU VALU", "5000", "1999 300 100"});
  EXPECT_EQ(ws().alternativeNpv(1), 5000.0f);
  EXPECT_EQ(ws().annualQuantity(1, 1, 1), 300.0f);
  EXPECT_EQ(ws().annualQuantity(1, 2, 1), 100.0f);
  EXPECT_EQ(ws().economicCosts(1, 1), 0.0f);
  Enter("1999 1 2 3");
  EXPECT_EQ(Errors(), Errs{"3.9"});
  Enter("ALTE B");
  EXPECT_EQ(Errors(), Errs{});
  // B's NPV line is missing: no new alternative, here or in another project.
  Enter("ALTE C");
  EXPECT_EQ(Errors(), Errs{"3.11"});
  EXPECT_EQ(pd().entry.currentAlternative, 0);
  EnterAll({"PROJ Z NEW", "ALTE C"});
  EXPECT_EQ(Errors(), (Errs{"3.11"}));
  // An existing alternative can be selected and its NPV line given.
  EnterAll({"PROJ A", "ALTE B", "ANNU VALU", "77", "ALTE C"});
  EXPECT_EQ(Errors(), Errs{});
  EXPECT_EQ(ws().alternativeNpv(2), 77.0f);
  EXPECT_EQ(dir().alternativeName(1, 3), Word("DONT"));  // A was left once
  // PROJ Z closed project A and so put DONT in slot 3 behind A and B, which makes C number 4.
  EXPECT_EQ(dir().alternativeName(1, 4), Word("C"));
}

TEST_F(ProjectEntry, OneNumberLineWithoutNpvOptionIsAYear) {
  StartAlternative();
  Enter("2005");
  EXPECT_EQ(ws().rowCount(1), 1);
  EXPECT_EQ(ws().firstYear(1), 2005);
}

TEST_F(ProjectEntry, RefusedAlternativeOwesNoNpvLine) {
  Enter("PROJ A NEW");
  ws().npvOption = 1;
  for (int a = 1; a <= kMaxAlternatives; ++a) {
    // The temporary string lives until the call ends, so its pointer stays valid. Each alternative
    // gets its NPV line, so that 3.11 cannot hide the 3.8 expected below.
    EnterAll({("ALTE A" + std::to_string(a)).c_str(), "ANNU VALU", "1"});
  }
  Enter("ALTE A18");
  EXPECT_EQ(Errors(), Errs{"3.8"});
  // Had the refused A18 been noted as owing an NPV line, ALTE X in project B would fail with 3.11.
  EXPECT_EQ(pd().entry.npvEntered, 1);
  EnterAll({"PROJ B NEW", "ALTE X"});
  EXPECT_EQ(Errors(), Errs{});
}

TEST_F(ProjectEntry, SeventeenAlternativesLeaveNoRoomForDoNothing) {
  Enter("PROJ A NEW");
  for (int a = 1; a <= kMaxAlternatives; ++a) Enter("ALTE A" + std::to_string(a));
  Enter("ALTE A18");
  EXPECT_EQ(Errors(), Errs{"3.8"});
  EXPECT_EQ(pd().entry.currentAlternative, 0);
  // Leaving a NEW project normally appends DONT; with all 17 slots taken it is left out, and the
  // search for it gives 0.
  Enter("LEAVE");
  EXPECT_EQ(dir().alternativeCount(1), kMaxAlternatives);
  EXPECT_EQ(FindAlternative(*s, Word("DONT"), 1), 0);
  EXPECT_EQ(dir().alternativeName(1, 17), Word("A17"));
}

TEST_F(ProjectEntry, OngoingBaseIsNamedByTheFirstAlte) {
  // ONGO creates the base alternative NOW and makes it current at once, so annual values are
  // accepted before any ALTE.
  Enter("PROJ P1 ONGO");
  EXPECT_EQ(dir().alternativeName(1, 1), Word("NOW"));
  EXPECT_EQ(pd().entry.currentAlternative, 1);
  EnterAll({"ANNU VALU", "2000 1 2"});
  Enter("ALTE BASE");
  EXPECT_EQ(dir().alternativeCount(1), 1);
  EXPECT_EQ(dir().alternativeName(1, 1), Word("BASE"));
  EXPECT_EQ(ws().rowCount(1), 0);  // named anew, without data
  Enter("ALTE X");
  EXPECT_EQ(dir().alternativeCount(1), 2);
  EXPECT_EQ(pd().entry.currentAlternative, 2);
  EXPECT_EQ(Errors(), Errs{});
}

TEST_F(ProjectEntry, ProjectTypes) {
  EnterAll({"PROJ P1 ONGO", "ALTE BASE", "PENA TABL 1 10", "ALTE X"});
  Enter("PROJ P1 MAIN");  // leaving P1 made D1Y1 out of the table
  EXPECT_EQ(dir().projectType(1), kTypeMaintenance);
  EXPECT_EQ(dir().alternativeCount(1), 2);
  EXPECT_EQ(ws().penaltyTable(1, 1), 10.0f);
  // An unknown type word clears the stored type, so the ONGO that follows starts from no type. A
  // number in its place, as further down, is refused and leaves the type alone.
  Enter("PROJ P1 XYZ");
  EXPECT_EQ(Errors(), Errs{"3.1"});
  EXPECT_EQ(dir().projectType(1), kTypeNone);
  Enter("PROJ P1 ONGO");  // becomes ongoing again: table cleared, base kept
  EXPECT_EQ(dir().alternativeCount(1), 1);
  EXPECT_EQ(dir().alternativeName(1, 1), Word("NOW"));
  EXPECT_EQ(ws().penaltyTable(1, 1), 0.0f);
  Enter("PROJ P1");
  EXPECT_EQ(Errors(), Errs{});
  Enter("PROJ P1 7");
  EXPECT_EQ(Errors(), Errs{"0.3"});
  EXPECT_EQ(dir().projectType(1), kTypeOngoing);
}

TEST_F(ProjectEntry, EntryErrors) {
  struct Case {
    const char* line;
    const char* error;
  };
  // No project is open for these lines, and the two faulty PROJ lines must not open one, or ALTE X
  // would not give 3.2.
  const Case kCases[] = {
      {"PROJ", "0.4"},     {"PROJ 5", "0.3"},      {"ALTE X", "3.2"},
      {"PENA TABL 1 5", "3.2"}, {"ANNU VALU", "3.2"},
  };
  for (const Case& c : kCases) {
    Enter(c.line);
    EXPECT_EQ(Errors(), Errs{c.error}) << c.line;
  }
  Enter("PROJ A NEW");
  const Case kInProject[] = {
      {"ALTE", "0.4"}, {"ALTE 7", "0.3"}, {"ANNU VALU 2000", "3.4"}, {"PENA TABL 1 5", "3.10"},
  };
  for (const Case& c : kInProject) {
    Enter(c.line);
    EXPECT_EQ(Errors(), Errs{c.error}) << c.line;
  }
}

TEST_F(ProjectEntry, NoMoreThan400Projects) {
  for (int p = 1; p <= kMaxProjects; ++p) Enter("PROJ P" + std::to_string(p) + " MAIN");
  EXPECT_EQ(Errors(), Errs{});
  Enter("PROJ EXTRA MAIN");
  EXPECT_EQ(Errors(), Errs{"3.7"});
  EXPECT_EQ(dir().projectCount, kMaxProjects);
  // The refused PROJ still closes the project before it, P400.
  EXPECT_EQ(pd().entry.currentProject, 0);
  Enter("PROJ P7");  // existing names still select
  EXPECT_EQ(pd().entry.currentProject, 7);
}

TEST_F(ProjectEntry, ReselectingKeepsTheNpvOption) {
  Enter("PROJ A NEW");
  ws().npvOption = 1;
  Enter("PROJ A");
  EXPECT_EQ(ws().npvOption, 1);
  pd().entry.allProjectsNpvOption = 1;
  Enter("PROJ B NEW");
  EXPECT_EQ(ws().npvOption, 1);
  // C must get 0 although B's workspace held 1: a new project takes the entry setting, not what
  // the previous project left.
  pd().entry.allProjectsNpvOption = 0;
  Enter("PROJ C NEW");
  EXPECT_EQ(ws().npvOption, 0);
}

TEST_F(ProjectEntry, DoNothingReusesASlotWithoutItsOldData) {
  // The ongoing project's table made alternatives 2..4; a smaller table and
  // then a change of type leave slot 3 free with D2Y1's old year map.
  EnterAll({"PROJ P ONGO", "ANNU VALU", "2000 1 2", "2001 1 2", "PENA TABL 1 10 20 30",
            "PROJ P", "PENA TABL 1 10", "PROJ P NEW", "LEAVE"});
  ASSERT_EQ(dir().alternativeCount(1), 3);
  EXPECT_EQ(dir().alternativeName(1, 3), Word("DONT"));
  EXPECT_EQ(ws().rowCount(3), 0);
  EXPECT_EQ(Map(3, kMaxYears), std::vector<int>(kMaxYears, 0));
  EnterAll({"PROJ P", "ALTE DONT", "ANNU VALU", "2005 4"});
  EXPECT_EQ(ws().rowCount(3), 1);
  // 2005 must start the map at entry 1, as in a slot never used.
  EXPECT_EQ(Map(3, 3), (std::vector<int>{1, 0, 0}));
}

TEST_F(ProjectEntry, LocateYearOnAStaleMapStartsItAfresh) {
  StartAlternative();
  ws().yearRow(1, 3) = 7;  // left over, rowCount 0
  // A rowCount of 0 means that no map entry counts. The year gets place 1 and the map is cleared,
  // but its row is not entered here.
  EXPECT_EQ(LocateYear(*s, 2000, 1), 1);
  EXPECT_EQ(Map(1, 4), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace qor
