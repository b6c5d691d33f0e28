#include "report/tab_export.h"

#include <vector>

#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "report/report_common.h"

namespace qor {

namespace {

constexpr std::size_t kExportNameLength = 35;
constexpr char kTab[] = "\t";
// The rows are read by spreadsheets, which take each field between the
// separators whole: a number too wide for its field is written with all its
// digits rather than as asterisks that would lose it. Numbers that fit keep
// their fixed-width fields, leading blanks included.
constexpr Overflow kCell = Overflow::kWiden;

struct TabTemplates {
  const Layout kPrompt{R"t((/,' Enter filename (.TXT) => ',\\))t"};
  const Layout kExporting{R"t((/,' ','Exporting data ....',/))t"};

  const Layout kHeading{
      R"t(('QOR-32 SOLUTION (METHOD ',A4,') AT ',F4.1,' % DISCOUNT RATE',/,/,'PROJECTS',A1,I4,A1,'PERIODS',A1,I4,A1,'RESOURCES',A1,I4,A1,'YEARS',A1,I4,/))t", kCell};
  const Layout kColumnHeads{
      R"t((A1,'SELECTED',A1,'PRESENT VALUE',A1,'PRESENT VALUE',A1,'PRESENT VALUE',/,'PROJECT',A1,'ALTERNATIVE',A1,'OF NET BENE_',A1,'OF CAPITAL',A1,'OF RECURRENT',A1,'ROAD',A1,'NPV',/,A1,A1,'FITS  (NPV)',A1,'RESOURCES',A1,'RESOURCES',A1,'LENGTH',A1,'PER KM'))t"};
  const Layout kProjectRow{R"t((A4,A1,A4,A1,F13.3,A1,F13.3,A1,F13.3,A1,F13.2,A1,F13.4))t", kCell};
  const Layout kTotals{R"t((/,'ALL PROJECTS',A1,A1,F13.3,A1,F13.3,A1,F13.3,A1,F13.2,/))t", kCell};
  const Layout kBudgetHeads{
      R"t((A1,A1,'TOTAL',A1,'TOTAL',A1,'RESOURCES',/,A1,'BUDGETARY',A1,'RESOURCES',A1,'RESOURCES',A1,'USED',/,'RESOURCE',A1,'PERIOD',A1,'AVAILABLE',A1,'USED',A1,'PER YEAR'))t"};
  const Layout kBudgetFirst{R"t((2A4,A2,A1,I4,' TO ',I4,A1,F13.3,A1,F13.3,A1,F13.4))t", kCell};
  const Layout kBudgetLater{R"t((A1,I4,' TO ',I4,A1,F13.3,A1,F13.3,A1,F13.4))t", kCell};
  const Layout kOneColumnHeading1{R"t((/,A1,3A4))t"};
  const Layout kOneColumnHeading2{R"t(('YEAR',A1,3A4))t"};
  const Layout kOneColumnRow{R"t((I4,A1,F14.3))t", kCell};
  const Layout kTwoColumnHeading1{R"t((/,A1,3A4,A1,3A4))t"};
  const Layout kTwoColumnHeading2{R"t(('YEAR',A1,3A4,A1,3A4))t"};
  const Layout kTwoColumnRow{R"t((I4,A1,F14.3,A1,F14.3))t", kCell};
  const Layout kYearsOpening{R"t((/,A1,A1,'YEARS...'))t"};
  const Layout kYearNumbers{R"t(('PROJECT',A1,'ALTERNATIVE',25(A1,I2),/,/))t", kCell};
  // Block titles, in the order of kYearlyBlocks.
  const Layout kBlockTitles[6] = {
      Layout(R"t((A1,A1,'FINANCIAL CAPITAL RESOURCES'))t"),
      Layout(R"t((A1,A1,'FINANCIAL RECURRENT RESOURCES'))t"),
      Layout(R"t((A1,A1,'NET BENEFITS'))t"),
      Layout(R"t((A1,A1,'ROUGHNESS'))t"),
      Layout(R"t((A1,A1,'DAILY TRAFFIC'))t"),
      Layout(R"t((A1,A1,'ECONOMIC ROAD USER COSTS'))t"),
  };
  const Layout kBlockRow{R"t((A4,A1,A4,25(A1,F11.3)))t", kCell};
  const Layout kClosing{R"t((A1,/,A1))t"};
};

const TabTemplates& Templates() {
  static const TabTemplates t;
  return t;
}

// The export's sections into the report channel, the separator written as an
// item wherever a template has an A1 field.
void WriteTabbed(Session& s, const Word& methodWord) {
  const TabTemplates& t = Templates();
  const ProblemData& d = s.problem;
  const ProblemDefinition& def = d.definition;
  const ProjectDirectory& dir = d.directory;
  const Solution& sol = d.solution;
  const int ch = s.reportChannel;
  const Item sep{std::string_view(kTab, 1)};

  Write(s, ch, t.kHeading,
        {methodWord, def.discountRate, sep, dir.projectCount, sep, sep, def.periodCount, sep,
         sep, def.resourceCount, sep, sep, def.HorizonYears()});
  std::vector<Item> items(16, sep);
  Write(s, ch, t.kColumnHeads, items);

  float totalNpv = 0.0f;
  float totalCapital = 0.0f;
  float totalRecurrent = 0.0f;
  float totalLength = 0.0f;
  for (int p = 1; p <= ShownProjects(d); ++p) {
    const int a = SelectedAlternative(d, p);
    if (a == 0) continue;
    const float length = dir.roadLength(p);
    totalNpv += sol.selectedNpv(p);
    totalCapital += sol.selectedPvCapital(p);
    totalRecurrent += sol.selectedPvRecurrent(p);
    totalLength += length;
    const float npvPerKm = length > 0.0f ? sol.selectedNpv(p) / length : length;
    Write(s, ch, t.kProjectRow,
          {dir.projectName(p), sep, dir.alternativeName(p, a), sep, sol.selectedNpv(p), sep,
           sol.selectedPvCapital(p), sep, sol.selectedPvRecurrent(p), sep, length, sep,
           npvPerKm});
  }
  Write(s, ch, t.kTotals,
        {sep, sep, totalNpv, sep, totalCapital, sep, totalRecurrent, sep, totalLength});

  items.assign(12, sep);
  Write(s, ch, t.kBudgetHeads, items);
  for (int r = 1; r <= ShownResources(d); ++r) {
    const Text12& name = def.resourceName(r);
    for (int k = 1; k <= ShownPeriods(d); ++k) {
      const float use = sol.periodUse(r, k);
      const float perYear = UsePerYear(d, use, k);
      if (k == 1) {
        Write(s, ch, t.kBudgetFirst,
              {name[0], name[1], name[2], sep, def.periodFirstYear(k), def.periodLastYear(k),
               sep, def.resourceLimit(r, k), sep, use, sep, perYear});
      } else {
        Write(s, ch, t.kBudgetLater,
              {sep, def.periodFirstYear(k), def.periodLastYear(k), sep, def.resourceLimit(r, k),
               sep, use, sep, perYear});
      }
    }
  }

  // One column only when exactly one resource is defined, else resources 1
  // and 2.
  const Text12& h11 = def.resourceHeading(1, 1);
  const Text12& h12 = def.resourceHeading(1, 2);
  const Text12& h21 = def.resourceHeading(2, 1);
  const Text12& h22 = def.resourceHeading(2, 2);
  if (def.resourceCount == 1) {
    Write(s, ch, t.kOneColumnHeading1, {sep, h11[0], h11[1], h11[2]});
    Write(s, ch, t.kOneColumnHeading2, {sep, h12[0], h12[1], h12[2]});
    for (int y = 1; y <= ShownYears(d); ++y) {
      Write(s, ch, t.kOneColumnRow, {CalendarYear(d, y), sep, sol.yearUse(1, y)});
    }
  } else {
    Write(s, ch, t.kTwoColumnHeading1,
          {sep, h11[0], h11[1], h11[2], sep, h21[0], h21[1], h21[2]});
    Write(s, ch, t.kTwoColumnHeading2,
          {sep, h12[0], h12[1], h12[2], sep, h22[0], h22[1], h22[2]});
    for (int y = 1; y <= ShownYears(d); ++y) {
      Write(s, ch, t.kTwoColumnRow,
            {CalendarYear(d, y), sep, sol.yearUse(1, y), sep, sol.yearUse(2, y)});
    }
  }

  Write(s, ch, t.kYearsOpening, {sep, sep});
  items.assign(1, sep);
  for (std::int32_t y = 1; y <= ShownYears(d); ++y) {
    items.push_back(sep);
    items.emplace_back(y);
  }
  Write(s, ch, t.kYearNumbers, items);
  int title = 0;
  for (YearlyBlock block : kYearlyBlocks) {
    Write(s, ch, t.kBlockTitles[title++], {sep, sep});
    for (int p = 1; p <= ShownProjects(d); ++p) {
      if (SelectedAlternative(d, p) == 0) continue;
      LoadProject(s, p);
      const int a = SelectedAlternative(d, p);
      const ProjectWorkspace& w = s.problem.workspace;
      items.clear();
      items.emplace_back(dir.projectName(p));
      items.push_back(sep);
      items.emplace_back(dir.alternativeName(p, a));
      for (int y = 1; y <= ShownYears(d); ++y) {
        items.push_back(sep);
        items.emplace_back(YearlyValue(w, a, block, CalendarYear(d, y)));
      }
      Write(s, ch, t.kBlockRow, items);
    }
  }

  Write(s, ch, t.kClosing, {sep, sep});
}

}  // namespace

void ExportSolutionTabbed(Session& s, const Word& methodWord) {
  const TabTemplates& t = Templates();
  ReportDestination destination(s);
  if (s.batchMode == 1) {
    if (!destination.UseOpenChannel(kBatchExportChannel)) return;
  } else {
    if (!destination.AskAndOpen(kExportChannel, t.kPrompt, kExportNameLength)) return;
  }
  Write(s, kTerminal, t.kExporting);
  WriteTabbed(s, methodWord);
  destination.Finish();
}

}  // namespace qor
