#include "report/csv_export.h"

#include <vector>

#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "report/report_common.h"

namespace qor {

namespace {

constexpr std::size_t kExportNameLength = 35;
// The rows are read by spreadsheets, which take each field between the
// separators whole: a number too wide for its field is written with all its
// digits rather than as asterisks that would lose it. Numbers that fit keep
// their fixed-width fields, leading blanks included.
constexpr Overflow kCell = Overflow::kWiden;

struct CsvTemplates {
  const Layout kPrompt{R"t((/,' Enter filename (.CSV) => ',\\))t"};
  const Layout kExporting{R"t((/,' ','Exporting data ....',/))t"};
  const Layout kNoPmsName{
      R"t((/,' Error: PMS needs a file name word, as in PMS RUN1; nothing was written.'))t"};

  const Layout k3{
      R"t(('"QOR-32 SOLUTION (METHOD ',A4,') AT ',F4.1,' % DISCOUNT"',/,/,'"PROJECTS",',I4,',"PERIODS",',I4,',"RESOURCES",',I4,',"YEARS",',I4,/))t", kCell};
  const Layout k4{
      R"t(('"","SELECTED","PRESENT VALUE",','"PRESENT VALUE","PRESENT VALUE"',/,'"PROJECT","ALTERNATIVE","OF NET BENE_" ',',"OF CAPITAL","OF RECURRENT","ROAD","NPV"',/,'"","","FITS  (NPV)"',',"RESOURCES","RESOURCES","LENGTH","PER KM"'))t"};
  const Layout k5{
      R"t(('"',A4,'","',A4,'",',F13.3,',',F13.3,',',F13.3,',',F13.2,',',F13.4))t", kCell};
  const Layout k6{R"t((/,'"ALL PROJECTS","",',F13.3,',',F13.3,',',F13.3,',',F13.2,/))t", kCell};
  const Layout k7a{
      R"t(('"","","TOTAL","TOTAL","RESOURCES"',/,'"","BUDGETARY","RESOURCES","RESOURCES","USED"',/,'"RESOURCE","PERIOD","AVAILABLE","USED","PER YEAR" '))t"};
  const Layout k7b{R"t(('"',2A4,A2,'","',I4,' TO ',I4,'",',F13.3,',',F13.3,',',F13.4))t", kCell};
  const Layout k7c{R"t(('"","',I4,' TO ',I4,'",',F13.3,',',F13.3,',',F13.4))t", kCell};
  const Layout k8a{R"t((/,'"","',3A4,'"'))t"};
  const Layout k8b{R"t(('"YEAR","',3A4,'"'))t"};
  const Layout k8c{R"t((I4,',',F14.3))t", kCell};
  const Layout k8d{R"t((/,'"","',3A4,'","',3A4,'"'))t"};
  const Layout k8e{R"t(('"YEAR","',3A4,'","',3A4,'"'))t"};
  const Layout k8f{R"t((I4,',',F14.3,',',F14.3))t", kCell};
  const Layout k9a{R"t((/,'"","","YEARS..."'))t"};
  const Layout k9b{R"t(('"PROJECT","ALTERNATIVE"',25(',',I2),/,/))t", kCell};
  // Block titles, in the order of kYearlyBlocks.
  const Layout k9Titles[6] = {
      Layout(R"t(('"","","FINANCIAL CAPITAL RESOURCES"'))t"),
      Layout(R"t(('"","","FINANCIAL RECURRENT RESOURCES"'))t"),
      Layout(R"t(('"","","NET BENEFITS"'))t"),
      Layout(R"t(('"","","ROUGHNESS"'))t"),
      Layout(R"t(('"","","DAILY TRAFFIC"'))t"),
      Layout(R"t(('"","","ECONOMIC ROAD USER COSTS"'))t"),
  };
  const Layout k9i{R"t(('"',A4,'","',A4,'"',25(',',F11.3)))t", kCell};
  const Layout k10{R"t(('""',/,'""'))t"};
};

const CsvTemplates& Templates() {
  static const CsvTemplates t;
  return t;
}

// Steps 3 to 10 of the export, into the report channel.
void WriteCsv(Session& s, const Word& methodWord) {
  const CsvTemplates& t = Templates();
  const ProblemData& d = s.problem;
  const ProblemDefinition& def = d.definition;
  const ProjectDirectory& dir = d.directory;
  const Solution& sol = d.solution;
  const int ch = s.reportChannel;

  Write(s, ch, t.k3,
        {methodWord, def.discountRate, dir.projectCount, def.periodCount, def.resourceCount,
         def.HorizonYears()});
  Write(s, ch, t.k4);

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
    Write(s, ch, t.k5,
          {dir.projectName(p), dir.alternativeName(p, a), sol.selectedNpv(p),
           sol.selectedPvCapital(p), sol.selectedPvRecurrent(p), length, npvPerKm});
  }
  Write(s, ch, t.k6, {totalNpv, totalCapital, totalRecurrent, totalLength});

  Write(s, ch, t.k7a);
  for (int r = 1; r <= ShownResources(d); ++r) {
    const Text12& name = def.resourceName(r);
    for (int k = 1; k <= ShownPeriods(d); ++k) {
      const float use = sol.periodUse(r, k);
      const float perYear = UsePerYear(d, use, k);
      if (k == 1) {
        Write(s, ch, t.k7b,
              {name[0], name[1], name[2], def.periodFirstYear(k), def.periodLastYear(k),
               def.resourceLimit(r, k), use, perYear});
      } else {
        Write(s, ch, t.k7c,
              {def.periodFirstYear(k), def.periodLastYear(k), def.resourceLimit(r, k), use,
               perYear});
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
    Write(s, ch, t.k8a, {h11[0], h11[1], h11[2]});
    Write(s, ch, t.k8b, {h12[0], h12[1], h12[2]});
    for (int y = 1; y <= ShownYears(d); ++y) {
      Write(s, ch, t.k8c, {CalendarYear(d, y), sol.yearUse(1, y)});
    }
  } else {
    Write(s, ch, t.k8d, {h11[0], h11[1], h11[2], h21[0], h21[1], h21[2]});
    Write(s, ch, t.k8e, {h12[0], h12[1], h12[2], h22[0], h22[1], h22[2]});
    for (int y = 1; y <= ShownYears(d); ++y) {
      Write(s, ch, t.k8f, {CalendarYear(d, y), sol.yearUse(1, y), sol.yearUse(2, y)});
    }
  }

  Write(s, ch, t.k9a);
  std::vector<Item> items;
  for (std::int32_t y = 1; y <= ShownYears(d); ++y) items.emplace_back(y);
  Write(s, ch, t.k9b, items);
  int title = 0;
  for (YearlyBlock block : kYearlyBlocks) {
    Write(s, ch, t.k9Titles[title++]);
    for (int p = 1; p <= ShownProjects(d); ++p) {
      if (SelectedAlternative(d, p) == 0) continue;
      LoadProject(s, p);
      // Read after paging in: the store refills the workspace.
      const int a = SelectedAlternative(d, p);
      const ProjectWorkspace& w = s.problem.workspace;
      items.clear();
      items.emplace_back(dir.projectName(p));
      items.emplace_back(dir.alternativeName(p, a));
      for (int y = 1; y <= ShownYears(d); ++y) {
        items.emplace_back(YearlyValue(w, a, block, CalendarYear(d, y)));
      }
      Write(s, ch, t.k9i, items);
    }
  }

  Write(s, ch, t.k10);
}

bool NamesNoFile(const std::string& name) {
  const std::string trimmed = TrimTrailingBlanks(name);
  return trimmed.empty() || trimmed == ".CSV";
}

}  // namespace

void ExportSolutionCsv(Session& s, const Word& methodWord, std::int32_t exportMode,
                       const std::string& fileName) {
  const CsvTemplates& t = Templates();
  ReportDestination destination(s);
  if (exportMode == kNamedFile) {
    if (NamesNoFile(fileName)) {
      Write(s, kTerminal, t.kNoPmsName);
      return;
    }
    if (!destination.OpenFile(kExportChannel, TrimTrailingBlanks(fileName))) return;
  } else if (s.batchMode == 1) {
    if (!destination.UseOpenChannel(kBatchExportChannel)) return;
  } else {
    if (!destination.AskAndOpen(kExportChannel, t.kPrompt, kExportNameLength)) return;
  }
  Write(s, kTerminal, t.kExporting);
  WriteCsv(s, methodWord);
  destination.Finish();
}

std::string PmsExportName(const TokenList& tokens) {
  if (tokens.tokenCount < 2 || tokens.IsNumber(2)) return std::string();
  const Word second = tokens.WordAt(2);
  const std::string_view word = second.trimmed();
  if (word.empty()) return std::string();
  return std::string(word) + ".CSV";
}

}  // namespace qor
