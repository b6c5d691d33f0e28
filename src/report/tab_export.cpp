/*
 * Writes the solution as tab-separated rows. ExportSolutionTabbed opens the file the user names
 * and hands a TabRows to WriteExport, which works through the ExportRows interface. Each method of
 * TabRows pairs one or more layouts with a list of items in exactly the order of the layout's
 * fields, the tabs among them as items of their own. A layout and the item list that feeds it must
 * therefore be changed together.
 */
#include "report/tab_export.h"

#include <vector>

#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "report/export_rows.h"
#include "report/report_common.h"

namespace qor {

namespace {

// One character, to fill one A1 field.
constexpr char kTab[] = "\t";
// Given to the layouts below that print numbers; those with text alone do without it.
constexpr Overflow kCell = kExportCell;

// The layouts follow Fortran FORMAT notation: quoted text is written as it stands, a slash ends a
// line, and the other fields take the items in turn. A field added or removed here needs the same
// change in the item list of the method that uses the layout.
struct TabTemplates {
  const Layout kPrompt{R"t((/,' Enter filename (.TXT) => ',\\))t"};

  const Layout kHeading{
      R"t(('QOR-32 SOLUTION (METHOD ',A4,') AT ',F4.1,' % DISCOUNT RATE',/,/,'PROJECTS',A1,I4,A1,'PERIODS',A1,I4,A1,'RESOURCES',A1,I4,A1,'YEARS',A1,I4,/))t", kCell};
  const Layout kColumnHeads{
      R"t((A1,'SELECTED',A1,'PRESENT VALUE',A1,'PRESENT VALUE',A1,'PRESENT VALUE',/,'PROJECT',A1,'ALTERNATIVE',A1,'OF NET BENE_',A1,'OF CAPITAL',A1,'OF RECURRENT',A1,'ROAD',A1,'NPV',/,A1,A1,'FITS  (NPV)',A1,'RESOURCES',A1,'RESOURCES',A1,'LENGTH',A1,'PER KM'))t"};
  const Layout kProjectRow{R"t((A4,A1,A4,A1,F13.3,A1,F13.3,A1,F13.3,A1,F13.2,A1,F13.4))t", kCell};
  const Layout kTotals{R"t((/,'ALL PROJECTS',A1,A1,F13.3,A1,F13.3,A1,F13.3,A1,F13.2,/))t", kCell};
  const Layout kBudgetHeads{
      R"t((A1,A1,'TOTAL',A1,'TOTAL',A1,'RESOURCES',/,A1,'BUDGETARY',A1,'RESOURCES',A1,'RESOURCES',A1,'USED',/,'RESOURCE',A1,'PERIOD',A1,'AVAILABLE',A1,'USED',A1,'PER YEAR'))t"};
  // The name arrives as three words of four characters; the fields 2A4,A2 give it ten places in
  // the first cell.
  const Layout kBudgetFirst{R"t((2A4,A2,A1,I4,' TO ',I4,A1,F13.3,A1,F13.3,A1,F13.4))t", kCell};
  // Begins with a tab where the first row has the resource name, so the later periods leave that
  // cell empty and the remaining columns stay aligned.
  const Layout kBudgetLater{R"t((A1,I4,' TO ',I4,A1,F13.3,A1,F13.3,A1,F13.4))t", kCell};
  const Layout kOneColumnHeading1{R"t((/,A1,3A4))t"};
  const Layout kOneColumnHeading2{R"t(('YEAR',A1,3A4))t"};
  const Layout kOneColumnRow{R"t((I4,A1,F14.3))t", kCell};
  const Layout kTwoColumnHeading1{R"t((/,A1,3A4,A1,3A4))t"};
  const Layout kTwoColumnHeading2{R"t(('YEAR',A1,3A4,A1,3A4))t"};
  const Layout kTwoColumnRow{R"t((I4,A1,F14.3,A1,F14.3))t", kCell};
  const Layout kYearsOpening{R"t((/,A1,A1,'YEARS...'))t"};
  // Has places for 25 pairs of tab and year, the same number as the rows of values in kBlockRow,
  // so that year numbers and values share their columns.
  const Layout kYearNumbers{R"t(('PROJECT',A1,'ALTERNATIVE',25(A1,I2),/,/))t", kCell};
  // Block titles, in the order of YearlyBlock.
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

// The layouts are built once, at the first call, and live until the program ends, so the reference
// kept by TabRows stays valid.
const TabTemplates& Templates() {
  static const TabTemplates t;
  return t;
}

// The separator is written as an item wherever a template has an A1 field.
class TabRows : public ExportRows {
 public:
  using ExportRows::ExportRows;

  void Heading(const Word& method, float discountRate, std::int32_t projects,
               std::int32_t periods, std::int32_t resources, std::int32_t years) override {
    // Between two figures stand two tabs: one ends the cell of the figure, the other parts the
    // next label from its own figure, as in PROJECTS, tab, count, tab, PERIODS, tab, count.
    Put(t_.kHeading, {method, discountRate, sep_, projects, sep_, sep_, periods, sep_, sep_,
                      resources, sep_, sep_, years});
    // The column heads contain no data but tabs: 4 in the first line and 6 in each of the other
    // two, 16 in all.
    items_.assign(16, sep_);
    Put(t_.kColumnHeads, items_);
  }
  void ProjectRow(const ExportProjectRow& row) override {
    Put(t_.kProjectRow, {row.project, sep_, row.alternative, sep_, row.npv, sep_, row.pvCapital,
                         sep_, row.pvRecurrent, sep_, row.length, sep_, row.npvPerKm});
  }
  void Totals(const ExportTotals& totals) override {
    Put(t_.kTotals, {sep_, sep_, totals.npv, sep_, totals.pvCapital, sep_, totals.pvRecurrent,
                     sep_, totals.length});
  }

  void SearchStatus(const MethodStatus& status) override {
    PutStatus(StatusStyle::kTabbed, status);
  }

  void BudgetHeading() override {
    // Three lines of heads with 4 tabs each.
    items_.assign(12, sep_);
    Put(t_.kBudgetHeads, items_);
  }
  void BudgetRow(const ExportBudgetRow& row) override {
    const Text12& name = row.resourceName;
    // The resource name is written only with its first period; the other layout supplies the empty
    // cell in its place.
    if (row.firstPeriod) {
      Put(t_.kBudgetFirst, {name[0], name[1], name[2], sep_, row.firstYear, row.lastYear, sep_,
                            row.limit, sep_, row.use, sep_, row.perYear});
    } else {
      Put(t_.kBudgetLater, {sep_, row.firstYear, row.lastYear, sep_, row.limit, sep_, row.use,
                            sep_, row.perYear});
    }
  }

  void OneResourceHeading(const Text12& top, const Text12& bottom) override {
    Put(t_.kOneColumnHeading1, {sep_, top[0], top[1], top[2]});
    Put(t_.kOneColumnHeading2, {sep_, bottom[0], bottom[1], bottom[2]});
  }
  void OneResourceYear(std::int32_t year, float use) override {
    Put(t_.kOneColumnRow, {year, sep_, use});
  }
  void TwoResourceHeading(const Text12& top1, const Text12& bottom1, const Text12& top2,
                          const Text12& bottom2) override {
    Put(t_.kTwoColumnHeading1, {sep_, top1[0], top1[1], top1[2], sep_, top2[0], top2[1], top2[2]});
    Put(t_.kTwoColumnHeading2,
        {sep_, bottom1[0], bottom1[1], bottom1[2], sep_, bottom2[0], bottom2[1], bottom2[2]});
  }
  void TwoResourceYear(std::int32_t year, float use1, float use2) override {
    Put(t_.kTwoColumnRow, {year, sep_, use1, sep_, use2});
  }

  void YearNumbers(std::int32_t years) override {
    // Two tabs put the word over the third column, where the first year stands.
    Put(t_.kYearsOpening, {sep_, sep_});
    // The single tab parts the heads PROJECT and ALTERNATIVE; after it each year brings a tab of
    // its own. Years are numbered from 1 here, not by calendar year.
    items_.assign(1, sep_);
    for (std::int32_t y = 1; y <= years; ++y) {
      items_.push_back(sep_);
      items_.emplace_back(y);
    }
    Put(t_.kYearNumbers, items_);
  }
  void BlockTitle(YearlyBlock block) override {
    // The value of the enumeration is the index, without a check: YearlyBlock must count from 0 in
    // the order of the titles, and a seventh block would need a seventh title.
    Put(t_.kBlockTitles[static_cast<int>(block)], {sep_, sep_});
  }
  void BlockRow(const Word& project, const Word& alternative,
                std::span<const float> values) override {
    // The list is shared with the heading methods, so what the previous row left must go first.
    items_.clear();
    items_.emplace_back(project);
    items_.push_back(sep_);
    items_.emplace_back(alternative);
    for (float value : values) {
      items_.push_back(sep_);
      items_.emplace_back(value);
    }
    Put(t_.kBlockRow, items_);
  }
  // Two lines holding a single tab each.
  void Closing() override { Put(t_.kClosing, {sep_, sep_}); }

 private:
  const TabTemplates& t_ = Templates();
  // A view of kTab, which has static storage, so copies of this item in any list stay valid.
  const Item sep_{std::string_view(kTab, 1)};
  // Working list for the rows whose length varies or that consist of tabs alone; every user
  // refills it from the start, so nothing carries over between calls.
  std::vector<Item> items_;
};

}  // namespace

void ExportSolutionTabbed(Session& s, const Word& methodWord) {
  ReportDestination destination(s);
  // When no file is opened the command ends here, before any row is written.
  if (!OpenExportFile(s, destination, Templates().kPrompt)) return;
  TabRows rows(s);
  WriteExport(s, destination, methodWord, rows);
}

}  // namespace qor
