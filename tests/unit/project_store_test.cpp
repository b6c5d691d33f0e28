/*
 * Checks how projects move between the single workspace in memory and their records in the store
 * file. Commands edit the workspace; opening another project, LEAVE or TIME PERI completes the
 * project and writes it out, and LoadProject brings a record back. The tests read the stored bytes
 * directly, or make opens, reads and writes fail to see which accesses take place and what state a
 * fault leaves. The last ones follow RecordChoice, which adds a chosen alternative's figures to
 * the solution.
 */
#include <cstring>

#include "interpreter/owned_session.h"
#include "problem_fixture.h"

namespace qor {
namespace {

class ProjectStore : public ProblemFixture {
 protected:
  // One cell of the record of project p, as stored.
  template <typename T>
  T Cell(int p, std::size_t cell) {
    const std::string bytes = env.FileContent(kProjectStoreName);
    // Each project takes two records of 14200 bytes, and a cell is 4 bytes: project 2, cell 2855
    // lies at 28400 + 11420 = 39820.
    const std::size_t offset = static_cast<std::size_t>(2 * p - 2) * 14200 + cell * 4;
    T value{};
    // ASSERT_LE cannot be used in a function that returns a value, so the check is repeated as a
    // guard. A short file then yields 0, which a test expecting 0 would accept without this line.
    EXPECT_LE(offset + 4, bytes.size());
    if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  }
};

TEST_F(ProjectStore, RecordsHoldTheCellsInStorageOrder) {
  EnterAll({"PROJ A NEW", "ALTE X", "ANNU VALU", "2001 10 20 30 40", "PROJ B NEW", "ALTE Y",
            "ANNU VALU", "1999 1 2 3 4"});
  // Project B is in the workspace now, so the option must turn up in the second record only.
  ws().npvOption = 1;
  Enter("LEAVE");
  // Project 1 is record 1 at offset 0, project 2 record 3 at 2 x 14200; the
  // last record ends after its 3536 cells, the 56 spare bytes unwritten.
  EXPECT_EQ(env.FileContent(kProjectStoreName).size(), 2u * 14200 + 3536 * 4);
  // The alternative index runs fastest. Three arrays of 17 fill cells 0 to 50, then yearRow takes
  // 17 x 20 = 340 cells, so economicCosts starts at 51 + 340 = 391.
  EXPECT_EQ(Cell<std::int32_t>(1, 0), 2001);           // firstYear(1)
  EXPECT_EQ(Cell<std::int32_t>(1, 17), 2001);          // lastYear(1)
  EXPECT_EQ(Cell<std::int32_t>(1, 34), 1);             // rowCount(1)
  EXPECT_EQ(Cell<std::int32_t>(1, 51), 1);             // yearRow(1, 1)
  EXPECT_EQ(Cell<float>(1, 391), 10.0f);               // economicCosts(1, 1)
  EXPECT_EQ(Cell<float>(1, 731), 20.0f);               // economicBenefits(1, 1)
  EXPECT_EQ(Cell<float>(1, 1071), 30.0f);              // annualQuantity(1, 1, 1)
  EXPECT_EQ(Cell<float>(1, 1071 + 17), 40.0f);         // annualQuantity(1, 2, 1)
  EXPECT_EQ(Cell<std::int32_t>(2, 0), 1999);
  EXPECT_EQ(Cell<std::int32_t>(1, 2855), 0);           // npvOption
  EXPECT_EQ(Cell<std::int32_t>(2, 2855), 1);
  EXPECT_EQ(dir().alternativeName(1, 2), Word("DONT"));
}

TEST_F(ProjectStore, EnteredNpvHasItsOwnCellsAndSurvivesARoundTrip) {
  EnterAll({"PROJ A NEW"});
  ws().npvOption = 1;
  EnterAll({"ALTE X", "ANNU VALU", "5000", "ALTE Y", "ANNU VALU", "-7"});
  ws().alternativeNpv(1) = 5060.0f;  // as an evaluation would leave it
  ws().alternativeUse(1, 2, kMaxPeriods) = 3.0f;
  // Opening B closes A and writes its record, including the cells set by hand above.
  Enter("PROJ B NEW");
  EXPECT_EQ(Cell<float>(1, 2787), 5060.0f);              // alternativeNpv(1)
  // Skips 17 cells for the first resource and 34 for each of the 11 earlier periods. All 12
  // periods take 408 cells, so enteredNpv follows at 2856 + 408 = 3264.
  EXPECT_EQ(Cell<float>(1, 2856 + 17 + 34 * 11), 3.0f);  // alternativeUse(1, 2, 12)
  EXPECT_EQ(Cell<float>(1, 3264), 5000.0f);              // enteredNpv(1)
  EXPECT_EQ(Cell<float>(1, 3265), -7.0f);                // enteredNpv(2)
  // enteredNpv ends at cell 3280; the rest of the written cells must be zero.
  for (std::size_t cell = 3281; cell < 3536; ++cell) EXPECT_EQ(Cell<std::int32_t>(1, cell), 0);
  LoadProject(*s, 1);
  EXPECT_EQ(ws().enteredNpv(1), 5000.0f);
  EXPECT_EQ(ws().enteredNpv(2), -7.0f);
  EXPECT_EQ(ws().alternativeNpv(1), 5060.0f);
}

TEST_F(ProjectStore, LoadBringsBackAProjectAndSkipsTheOneInMemory) {
  EnterAll({"PROJ A NEW", "ALTE X", "ANNU VALU", "2001 10 20 30 40", "PROJ B MAIN", "ALTE Y",
            "ANNU VALU", "1999 1 2 3 4", "LEAVE"});
  LoadProject(*s, 1);
  EXPECT_EQ(pd().entry.workspaceProject, 1);
  EXPECT_EQ(ws().firstYear(1), 2001);
  EXPECT_EQ(ws().economicBenefits(1, 1), 20.0f);
  // A clean workspace project is not read again, and a number outside the
  // directory reads nothing.
  env.FailReads(kProjectStoreName);
  // The 99 exists in memory only. A read would throw, and a reload would bring back the stored 20.
  ws().economicBenefits(1, 1) = 99.0f;
  LoadProject(*s, 1);
  LoadProject(*s, 3);
  LoadProject(*s, 0);
  EXPECT_EQ(ws().economicBenefits(1, 1), 99.0f);
  EXPECT_EQ(pd().entry.workspaceProject, 1);
}

TEST_F(ProjectStore, LoadOfTheDirtyWorkspaceProjectSavesWithoutReading) {
  EnterAll({"PROJ A NEW", "ALTE X"});
  env.FailReads(kProjectStoreName);
  // The workspace is newer than the record, so it is completed and saved, and reading it back is
  // needless. Its editing ends as well.
  LoadProject(*s, 1);
  EXPECT_EQ(pd().entry.workspaceDirty, 0);
  EXPECT_EQ(pd().entry.currentProject, 0);
  EXPECT_EQ(dir().alternativeCount(1), 2);  // completed: X and DONT
}

TEST_F(ProjectStore, LeavingTwiceGivesExactlyOneDoNothing) {
  // TIME PERI ends the editing both times. The second completion finds DONT already there and must
  // not add another.
  EnterAll({"PROJ A NEW", "ALTE X", "TIME PERI 2000 2001", "PROJ A", "TIME PERI 2000 2001"});
  EXPECT_EQ(dir().alternativeCount(1), 2);
  EXPECT_EQ(dir().alternativeName(1, 1), Word("X"));
  EXPECT_EQ(dir().alternativeName(1, 2), Word("DONT"));
  EXPECT_EQ(Errors(), Errs{});
}

TEST_F(ProjectStore, CompletionByType) {
  // Untyped and new projects get "DONT", maintenance ones nothing; a project
  // without alternatives gets nothing, but its editing ends all the same.
  EnterAll({"PROJ U", "ALTE X", "PROJ M MAIN", "ALTE X", "PROJ E NEW", "LEAVE"});
  EXPECT_EQ(dir().alternativeCount(1), 2);
  EXPECT_EQ(dir().alternativeCount(2), 1);
  EXPECT_EQ(dir().alternativeCount(3), 0);
  EXPECT_EQ(pd().entry.currentProject, 0);
  // The code stems from the first line of the batch; the project was created and its alternative
  // accepted all the same.
  EXPECT_EQ(Errors(), Errs{"3.1"});  // PROJ U without type
  Enter("ALTE Y");
  EXPECT_EQ(Errors(), Errs{"3.2"});
}

TEST_F(ProjectStore, ListingCommandEndsTheEditing) {
  EnterAll({"PROJ A NEW", "ALTE X", "ANNU VALU", "2001 1 2", "LEAVE", "ALTE Y"});
  EXPECT_EQ(Errors(), Errs{"3.2"});
  EnterAll({"PROJ A", "ALTE Y"});
  EXPECT_EQ(Errors(), Errs{});
  // Y is number 3 because LEAVE had already put DONT in slot 2.
  EXPECT_EQ(dir().alternativeName(1, 3), Word("Y"));
}

TEST_F(ProjectStore, WriteFaultThrowsNamingTheFile) {
  EnterAll({"PROJ A NEW", "ALTE X"});
  // Set only now, so that the fault strikes when PROJ B makes the store write project A.
  env.FailWrites(kProjectStoreName);
  try {
    Enter("PROJ B");
    FAIL() << "no fault";
  } catch (const StoreFault& fault) {
    EXPECT_NE(std::string(fault.what()).find("PRJ.$$$"), std::string::npos);
  }
  // The mark must outlast the failed write, since a workspace marked clean would be taken as
  // already stored.
  EXPECT_EQ(pd().entry.workspaceDirty, 1);  // the workspace was not stored
}

TEST_F(ProjectStore, ReadFaultThrowsAndKeepsTheWorkspace) {
  EnterAll({"PROJ A NEW", "ALTE X", "PROJ B NEW", "ALTE Y", "LEAVE"});
  env.FailReads(kProjectStoreName);
  // B was saved by LEAVE, so only the read of project 1 can fail here; workspaceProject must go on
  // naming B, whose data is still in memory.
  EXPECT_THROW(LoadProject(*s, 1), StoreFault);
  EXPECT_EQ(pd().entry.workspaceProject, 2);
}

TEST(ProjectStoreOpen, FailureLeavesTheChannelClosed) {
  TestEnv env;
  // The fault has to be in place before the store is opened.
  env.FailOpen(kProjectStoreName);
  auto s = NewSession(env);
  EXPECT_FALSE(OpenProjectStore(*s));
  EXPECT_FALSE(s->channels.IsOpen(kProjectStoreChannel));
}

TEST(ProjectStoreOpen, ReusesAnExistingFile) {
  TestEnv env;
  env.SetFile(kProjectStoreName, std::string(100, 'x'));
  auto s = NewSession(env);
  EXPECT_TRUE(OpenProjectStore(*s));
  // An unchanged size shows that opening neither empties nor extends the file.
  EXPECT_EQ(env.FileContent(kProjectStoreName).size(), 100u);
}

TEST_F(ProjectStore, RecordChoiceAddsYearUseOfALateAlternative) {
  // Horizon 2000-2005; the alternative has data 2002-2004 plus 2007 beyond
  // the horizon, entered out of order.
  EnterAll({"TIME PERI 2000 2002 2003 2005", "CAPI 1 1", "RECU 1 1", "PROJ A MAIN", "ALTE X",
            "ANNU VALU", "2003 0 0 30 3", "2002 0 0 20 2", "2004 0 0 40 4", "2007 0 0 70 7",
            "LEAVE"});
  // The figures the evaluation would have left in the record.
  LoadProject(*s, 1);
  ws().alternativeNpv(1) = 123.0f;
  ws().alternativePvCapital(1) = 45.0f;
  ws().alternativePvRecurrent(1) = 6.0f;
  ws().alternativeUse(1, 1, 1) = 20.0f;
  ws().alternativeUse(1, 1, 2) = 70.0f;
  ws().alternativeUse(1, 2, 2) = 7.0f;
  pd().solution.periodUse(1, 1) = 1.0f;  // RecordChoice adds to what is there
  // Period use is taken from alternativeUse, giving 1 + 20 = 21 in the first period, while year
  // use is built from the annual rows.
  RecordChoice(*s, 1, 1);
  const Solution& sol = pd().solution;
  EXPECT_EQ(sol.selectedAlternative(1), 1);
  EXPECT_EQ(sol.selectedNpv(1), 123.0f);
  EXPECT_EQ(sol.selectedPvCapital(1), 45.0f);
  EXPECT_EQ(sol.selectedPvRecurrent(1), 6.0f);
  EXPECT_EQ(sol.periodUse(1, 1), 21.0f);
  EXPECT_EQ(sol.periodUse(1, 2), 70.0f);
  EXPECT_EQ(sol.periodUse(2, 2), 7.0f);
  // Entry t stands for year 1999 + t, so 2002 with its 20 and 2 belongs at t = 3.
  const float capital[] = {0, 0, 20, 30, 40, 0};
  const float recurrent[] = {0, 0, 2, 3, 4, 0};
  for (int t = 1; t <= 6; ++t) {
    EXPECT_EQ(sol.yearUse(1, t), capital[t - 1]) << "year " << t;
    EXPECT_EQ(sol.yearUse(2, t), recurrent[t - 1]) << "year " << t;
  }
  // 2007 would fall on t = 8, past the six years of the horizon, and its 70 must not appear there.
  for (int t = 7; t <= kMaxYears; ++t) EXPECT_EQ(sol.yearUse(1, t), 0.0f);
}

TEST_F(ProjectStore, RecordChoiceOfAnAlternativeWithoutData) {
  EnterAll({"TIME PERI 2000 2002", "CAPI 1", "PROJ A NEW", "ALTE X", "ANNU VALU",
            "2000 0 0 5", "LEAVE"});
  // DONT has no rows, so nothing is added; the 5 that X uses in 2000 must not slip in.
  RecordChoice(*s, 1, 2);  // DONT
  EXPECT_EQ(pd().solution.selectedAlternative(1), 2);
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(pd().solution.yearUse(1, t), 0.0f);
}

}  // namespace
}  // namespace qor
