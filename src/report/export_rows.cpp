/*
 * Walks through the solution and passes its figures, row by row, to an ExportRows, which lays them
 * out. WriteExport announces the export, has WriteRows produce the rows and then finishes the
 * destination. The destination must already be open, by OpenExportFile or by the caller, because
 * rows go to the session's report channel. Yearly values come from a workspace that holds project
 * data only after LoadProject.
 */
#include "report/export_rows.h"

#include <vector>

#include "base/output.h"
#include "base/session.h"
#include "problem/project_store.h"

namespace qor {

namespace {

// Steps 3 to 10 of the export.
void WriteRows(Session& s, const Word& methodWord, ExportRows& rows) {
  const ProblemData& d = s.problem;
  const ProblemDefinition& def = d.definition;
  const ProjectDirectory& dir = d.directory;
  const Solution& sol = d.solution;

  rows.Heading(methodWord, def.discountRate, dir.projectCount, def.periodCount,
               def.resourceCount, def.HorizonYears());

  // The sums are kept in float, where the order of adding can change the last digits, so the
  // totals are gathered in the same loop and order as the rows.
  ExportTotals totals{0.0f, 0.0f, 0.0f, 0.0f};
  for (int p = 1; p <= ShownProjects(d); ++p) {
    const int a = SelectedAlternative(d, p);
    // A project without a selected alternative gets no row and adds nothing to the totals.
    if (a == 0) continue;
    const float length = dir.roadLength(p);
    totals.npv += sol.selectedNpv(p);
    totals.pvCapital += sol.selectedPvCapital(p);
    totals.pvRecurrent += sol.selectedPvRecurrent(p);
    totals.length += length;
    // An NPV of 500 over 2.5 km gives 200 per km; the test keeps a length of 0 out of the
    // division.
    const float npvPerKm = length > 0.0f ? sol.selectedNpv(p) / length : length;
    rows.ProjectRow({dir.projectName(p), dir.alternativeName(p, a), sol.selectedNpv(p),
                     sol.selectedPvCapital(p), sol.selectedPvRecurrent(p), length, npvPerKm});
  }
  rows.Totals(totals);
  if (HasSearchStatus(sol)) rows.SearchStatus(sol.status);

  rows.BudgetHeading();
  for (int r = 1; r <= ShownResources(d); ++r) {
    for (int k = 1; k <= ShownPeriods(d); ++k) {
      const float use = sol.periodUse(r, k);
      // Only period 1 is marked as the first, which lets the layout show the resource's name once.
      rows.BudgetRow({def.resourceName(r), k == 1, def.periodFirstYear(k), def.periodLastYear(k),
                      def.resourceLimit(r, k), use, UsePerYear(d, use, k)});
    }
  }

  if (def.resourceCount == 1) {
    rows.OneResourceHeading(def.resourceHeading(1, 1), def.resourceHeading(1, 2));
    for (int y = 1; y <= ShownYears(d); ++y) {
      rows.OneResourceYear(CalendarYear(d, y), sol.yearUse(1, y));
    }
  } else {
    rows.TwoResourceHeading(def.resourceHeading(1, 1), def.resourceHeading(1, 2),
                            def.resourceHeading(2, 1), def.resourceHeading(2, 2));
    for (int y = 1; y <= ShownYears(d); ++y) {
      rows.TwoResourceYear(CalendarYear(d, y), sol.yearUse(1, y), sol.yearUse(2, y));
    }
  }

  rows.YearNumbers(ShownYears(d));
  std::vector<float> values;
  for (YearlyBlock block : kYearlyBlocks) {
    rows.BlockTitle(block);
    for (int p = 1; p <= ShownProjects(d); ++p) {
      if (SelectedAlternative(d, p) == 0) continue;
      // Must come before the yearly values are read. As the blocks form the outer loop, each
      // selected project is loaded again for every block.
      LoadProject(s, p);
      // Read after paging in: the store refills the workspace.
      const int a = SelectedAlternative(d, p);
      const ProjectWorkspace& w = s.problem.workspace;
      values.clear();
      for (int y = 1; y <= ShownYears(d); ++y) {
        values.push_back(YearlyValue(w, a, block, CalendarYear(d, y)));
      }
      // The row receives a view of values, which the next project overwrites, so an ExportRows
      // must use it before returning.
      rows.BlockRow(dir.projectName(p), dir.alternativeName(p, a), values);
    }
  }

  rows.Closing();
}

}  // namespace

ExportRows::ExportRows(Session& s) : s_(s) {}

void ExportRows::Put(const Layout& layout, std::span<const Item> items) {
  Write(s_, s_.reportChannel, layout, items);
}

void ExportRows::PutStatus(StatusStyle style, const MethodStatus& status) {
  static const Layout kEmptyRow(R"t(())t");
  WriteSearchStatus(s_, s_.reportChannel, style, status);
  Put(kEmptyRow);
}

bool OpenExportFile(Session& s, ReportDestination& destination, const Layout& prompt) {
  // The batch file is already open and is only joined here; the prompt is for runs at the
  // terminal.
  if (s.batchMode == 1) return destination.UseOpenChannel(kBatchExportChannel);
  return destination.AskAndOpen(kExportChannel, prompt);
}

void WriteExport(Session& s, ReportDestination& destination, const Word& methodWord,
                 ExportRows& rows) {
  static const Layout kExporting(R"t((/,' ','Exporting data ....',/))t");
  Write(s, kTerminal, kExporting);
  WriteRows(s, methodWord, rows);
  // The batch run's PMS_OUT.CSV collects the exports of the whole run; a
  // file named for this export is said once it is whole.
  const bool ownsFile = destination.ownsFile();
  // The name and the ownership are read before Finish, since the channel may no longer have them
  // afterwards.
  const std::string name = s.channels.Name(destination.channel());
  if (destination.Finish() && ownsFile) NoteFileWritten(s, name);
}

}  // namespace qor
