/*
 * Writes the solution report, either in one piece to the current report channel or as a screen
 * display that pauses between pages. WriteReport() does the work for both, and the two public
 * functions only choose the end and the display mode. It reads the stored problem and solution and
 * computes little itself: the three totals and the use per year. The line count lives in the
 * session, where PageCounter updates it only for the display.
 */
#include "report/solution_report.h"

#include <vector>

#include "base/output.h"
#include "base/paging.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "report/report_common.h"
#include "report/search_status.h"

namespace qor {

namespace {

// The templates, built on first use.
struct ReportTemplates {
  const Layout kPrinterPreamble{R"t((/,/,/,/))t"};

  // Each record starts with its own ' ' for carriage control, also after a '/' inside the
  // template; without it the first character of the text would stand in the control column.
  const Layout kHeading{
      R"t((' ','QOR-32 SOLUTION (METHOD ',A4,') AT ',F4.1,' % DISCOUNT',/,/,' ','PROJECTS ',I4,' PERIODS ',I4,' RESOURCES ',I4,' YEARS ',I4,/,/,' ','          SELECTED  PRESENT VALUE',' PRESENT VALUE PRESENT VALUE',/,' ','PROJECT ALTERNATIVE OF NET BENE_ ','  OF CAPITAL    OF RECURRENT  ',/,' ','                    FITS  (NPV)  ','  RESOURCES     RESOURCES   ',/,' ','------- ----------- -------------',' ------------- -------------'))t"};
  // The screen display has one blank more before FITS.
  const Layout kDisplayHeading{
      R"t((' ','QOR-32 SOLUTION (METHOD ',A4,') AT ',F4.1,' % DISCOUNT',/,/,' ','PROJECTS ',I4,' PERIODS ',I4,' RESOURCES ',I4,' YEARS ',I4,/,/,' ','          SELECTED  PRESENT VALUE',' PRESENT VALUE PRESENT VALUE',/,' ','PROJECT ALTERNATIVE OF NET BENE_ ','  OF CAPITAL    OF RECURRENT  ',/,' ','                     FITS  (NPV)  ','  RESOURCES     RESOURCES   ',/,' ','------- ----------- -------------',' ------------- -------------'))t"};

  const Layout kProjectLine{R"t((' ',1X,A4,2X,1X,2X,A4,5X,F13.3,1X,F13.3,1X,F13.3))t"};
  // The caption and its blanks take 13 + 6 = 19 columns, the same as the fields before the first
  // figure in kProjectLine (1+4+2+1+2+4+5), so the totals stand under their columns.
  const Layout kTotals{R"t((/,' ','ALL PROJECTS ',6X,F13.3,1X,F13.3,1X,F13.3,/))t"};

  // Each resource takes 14 columns in all four yearly templates: 2X and three A4 in the headings,
  // F14.2 in the rows. The 4 columns before them hold the year. A width changed in one must be
  // changed in the others.
  const Layout kYearHeading1{R"t((' ',4X,3(2X,3A4)))t"};
  const Layout kYearHeading2{R"t((' ','YEAR',3(2X,3A4)))t"};
  const Layout kYearHeading3{R"t((' ','----',3(2X,3A4)))t"};
  const Layout kYearRow{R"t((' ',I4,3(F14.2)))t"};

  const Layout kBudgetGap{R"t((/))t"};
  const Layout kBudgetHeading{
      R"t((' ','                          TOTAL       TOTAL     RESOURCES',/,' ','           BUDGETARY    RESOURCES   RESOURCES      USED  ',/,' ','RESOURCE    PERIOD      AVAILABLE     USED       PER YEAR',/,' ','---------- -----------  ----------  ----------  ----------'))t"};
  // The name takes 4+4+2 = 10 columns and one blank, which the 11X of kBudgetLaterRow replaces, so
  // the periods line up. The third word of the name has room for only two characters.
  const Layout kBudgetFirstRow{R"t((' ',2A4,A2,1X,I4,' TO',I4,2(F12.2),F12.4))t"};
  const Layout kBudgetLaterRow{R"t((' ',11X,I4,' TO',I4,2(F12.2),F12.4))t"};

  const Layout kNetworkNpv{R"t((/,' ','NETWORK NPV AT ',F4.1,'% = ',F11.2,/))t"};
  const Layout kNetworkNpvFormFeed{
      R"t((/,' ','NETWORK NPV AT ',F4.1,'% = ',F11.2,/,' ',A1))t"};
  // With a search status the NPV line is followed by it, then by the end
  // the report would have had without it.
  const Layout kNetworkNpvOpen{R"t((/,' ','NETWORK NPV AT ',F4.1,'% = ',F11.2))t"};
  // Gives the empty record that the closing '/' of kNetworkNpv gives when there is no search
  // status.
  const Layout kPlainEnd{R"t(())t"};
  const Layout kFormFeedEnd{R"t((' ',A1))t"};
};

const ReportTemplates& Templates() {
  static const ReportTemplates t;
  return t;
}

constexpr int kDisplayPageLines = 17;
constexpr char kFormFeed[] = "\f";

// The page accounting of the screen display; a report written in one piece
// has none.
class PageCounter {
 public:
  PageCounter(Session& s, bool paged) : s_(s), paged_(paged) {}
  void Reset() {
    if (paged_) s_.lineCount = 0;
  }
  void Add(int n) {
    if (paged_) s_.lineCount += n;
  }
  // Breaks the page after the line just written. The test is >= because Add() can pass the limit
  // without a check: 16 lines and Add(2) make 18, and the break comes at the next checked line.
  void AddAndCheck(int n) {
    if (!paged_) return;
    s_.lineCount += n;
    if (s_.lineCount >= kDisplayPageLines) PageBreak(s_);
  }

 private:
  Session& s_;
  bool paged_;
};

// The seven steps of the report. The display differs in its heading, its
// paging and its always plain end.
void WriteReport(Session& s, const Word& methodWord, ReportEnd end, bool display) {
  const ProblemData& d = s.problem;
  const ProblemDefinition& def = d.definition;
  const ProjectDirectory& dir = d.directory;
  const Solution& sol = d.solution;
  // The report goes wherever this channel points on entry; a caller that wants a file redirects it
  // beforehand.
  const int ch = s.reportChannel;
  const ReportTemplates& t = Templates();
  PageCounter page(s, display);

  // 1. Printer preamble.
  if (ch == kPrinterChannel) Write(s, ch, t.kPrinterPreamble);
  page.Reset();

  // 2. Heading.
  Write(s, ch, display ? t.kDisplayHeading : t.kHeading,
        {methodWord, def.discountRate, dir.projectCount, def.periodCount, def.resourceCount,
         def.HorizonYears()});
  page.Add(6);

  // 3. Project lines, with running totals in project order.
  float totalNpv = 0.0f;
  float totalCapital = 0.0f;
  float totalRecurrent = 0.0f;
  // Runs to the clamped count, although the heading prints projectCount as stored.
  for (int p = 1; p <= ShownProjects(d); ++p) {
    const int a = SelectedAlternative(d, p);
    // A project without a selection gets no line and adds nothing to the totals.
    if (a == 0) continue;
    // Added in binary32 in project order, as NetworkNpv() does. Float sums depend on the order, so
    // another order could make the report and the exports differ in the last digits.
    totalNpv += sol.selectedNpv(p);
    totalCapital += sol.selectedPvCapital(p);
    totalRecurrent += sol.selectedPvRecurrent(p);
    Write(s, ch, t.kProjectLine,
          {dir.projectName(p), dir.alternativeName(p, a), sol.selectedNpv(p),
           sol.selectedPvCapital(p), sol.selectedPvRecurrent(p)});
    page.AddAndCheck(1);
  }

  // 4. Totals.
  Write(s, ch, t.kTotals, {totalNpv, totalCapital, totalRecurrent});
  page.AddAndCheck(2);

  // 5. Yearly resource table, one column per resource.
  const int resources = ShownResources(d);
  // One list is refilled for each record, since the number of items depends on the number of
  // resources.
  std::vector<Item> items;
  const Layout* headings[] = {&t.kYearHeading1, &t.kYearHeading2};
  for (int line = 1; line <= 2; ++line) {
    items.clear();
    for (int r = 1; r <= resources; ++r) {
      // The words must fill the 3A4 group of one resource; more or fewer would shift the headings
      // of the resources after it.
      for (const Word& w : def.resourceHeading(r, line)) items.emplace_back(w);
    }
    Write(s, ch, *headings[line - 1], items);
  }
  items.clear();
  for (int r = 1; r <= resources; ++r) {
    // Three words of four dashes fill the same 3A4 group, a rule 12 columns wide under each
    // heading.
    for (int i = 0; i < 3; ++i) items.emplace_back("----");
  }
  Write(s, ch, t.kYearHeading3, items);
  page.Add(2);
  for (int y = 1; y <= ShownYears(d); ++y) {
    items.clear();
    // The year comes first, as an integer for the I4 field, followed by one figure per resource
    // for the F14.2 fields.
    items.emplace_back(CalendarYear(d, y));
    for (int r = 1; r <= resources; ++r) items.emplace_back(sol.yearUse(r, y));
    Write(s, ch, t.kYearRow, items);
    page.AddAndCheck(1);
  }

  // 6. Budget table.
  Write(s, ch, t.kBudgetGap);
  Write(s, ch, t.kBudgetHeading);
  page.Add(4);
  for (int r = 1; r <= resources; ++r) {
    const Text12& name = def.resourceName(r);
    for (int k = 1; k <= ShownPeriods(d); ++k) {
      const float use = sol.periodUse(r, k);
      // A use of 30 in a period of 5 years shows 6 per year.
      const float perYear = UsePerYear(d, use, k);
      // Only the first period's row carries the resource name; the later rows leave its columns
      // blank.
      if (k == 1) {
        Write(s, ch, t.kBudgetFirstRow,
              {name[0], name[1], name[2], def.periodFirstYear(k), def.periodLastYear(k),
               def.resourceLimit(r, k), use, perYear});
      } else {
        Write(s, ch, t.kBudgetLaterRow,
              {def.periodFirstYear(k), def.periodLastYear(k), def.resourceLimit(r, k), use,
               perYear});
      }
      page.AddAndCheck(1);
    }
  }

  // 7. Network NPV.
  const bool plain = display || end == ReportEnd::kPlain;
  // The other NPV templates already contain the end of the report, so with a status the line is
  // written open, then the status, then the end as a record of its own.
  if (HasSearchStatus(sol)) {
    Write(s, ch, t.kNetworkNpvOpen, {def.discountRate, totalNpv});
    WriteSearchStatus(s, ch, StatusStyle::kReport, sol.status);
    if (plain) {
      Write(s, ch, t.kPlainEnd);
    } else {
      Write(s, ch, t.kFormFeedEnd, {std::string_view(kFormFeed, 1)});
    }
  } else if (plain) {
    Write(s, ch, t.kNetworkNpv, {def.discountRate, totalNpv});
  } else {
    Write(s, ch, t.kNetworkNpvFormFeed,
          {def.discountRate, totalNpv, std::string_view(kFormFeed, 1)});
  }
  // The status adds one line to the count. Add() does not check for a page break, so the display
  // does not pause here after its last line.
  page.Add(HasSearchStatus(sol) ? 2 : 1);
}

}  // namespace

// Leaves the session's line count alone, so writing a report to a file does not disturb the paging
// of the screen.
void WriteSolutionReport(Session& s, const Word& methodWord, ReportEnd end) {
  WriteReport(s, methodWord, end, /*display=*/false);
}

void DisplaySolution(Session& s, const Word& methodWord) {
  WriteReport(s, methodWord, ReportEnd::kPlain, /*display=*/true);
}

}  // namespace qor
