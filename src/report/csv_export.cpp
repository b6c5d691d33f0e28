/*
 * Writes the solution as comma-separated text, with one template per kind of row.
 * ExportSolutionCsv picks and opens the destination, then passes a CsvRows to WriteExport, which
 * calls its methods in the order of the rows. Each method only pairs its figures with a template;
 * which rows appear and what they hold is decided by WriteExport. PmsExportName makes the file
 * name from a command's second word.
 */
#include "report/csv_export.h"

#include <vector>

#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "report/export_rows.h"
#include "report/report_common.h"

namespace qor {

namespace {

// Given to each template that has a number field; the templates without it hold text only.
constexpr Overflow kCell = kExportCell;

// The items passed to a template must match its fields in number, order and kind, so a change to a
// template here needs the same change in the CsvRows method that uses it. Quotes and commas are
// literal text of the templates: nothing else adds them between the cells.
struct CsvTemplates {
  const Layout kPrompt{R"t((/,' Enter filename (.CSV) => ',\\))t"};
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
  // The repeat count of 25, here and in k9i, is the number of year columns a row is laid out for;
  // the two must stay equal for the values to stand under their year numbers.
  const Layout k9b{R"t(('"PROJECT","ALTERNATIVE"',25(',',I2),/,/))t", kCell};
  // Block titles, in the order of YearlyBlock.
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
  // Built on the first call and then shared, so the templates are not set up again for each
  // export.
  static const CsvTemplates t;
  return t;
}

class CsvRows : public ExportRows {
 public:
  using ExportRows::ExportRows;

  void Heading(const Word& method, float discountRate, std::int32_t projects,
               std::int32_t periods, std::int32_t resources, std::int32_t years) override {
    Put(t_.k3, {method, discountRate, projects, periods, resources, years});
    Put(t_.k4);
  }
  void ProjectRow(const ExportProjectRow& row) override {
    Put(t_.k5, {row.project, row.alternative, row.npv, row.pvCapital, row.pvRecurrent,
                row.length, row.npvPerKm});
  }
  void Totals(const ExportTotals& totals) override {
    Put(t_.k6, {totals.npv, totals.pvCapital, totals.pvRecurrent, totals.length});
  }

  void SearchStatus(const MethodStatus& status) override {
    PutStatus(StatusStyle::kCsv, status);
  }

  void BudgetHeading() override { Put(t_.k7a); }
  void BudgetRow(const ExportBudgetRow& row) override {
    // The name comes in three parts, laid out in fields of 4, 4 and 2 characters. Later periods of
    // the resource use k7c, which has an empty first cell in place of the name, so the columns
    // stay aligned.
    const Text12& name = row.resourceName;
    if (row.firstPeriod) {
      Put(t_.k7b, {name[0], name[1], name[2], row.firstYear, row.lastYear, row.limit, row.use,
                   row.perYear});
    } else {
      Put(t_.k7c, {row.firstYear, row.lastYear, row.limit, row.use, row.perYear});
    }
  }

  void OneResourceHeading(const Text12& top, const Text12& bottom) override {
    Put(t_.k8a, {top[0], top[1], top[2]});
    Put(t_.k8b, {bottom[0], bottom[1], bottom[2]});
  }
  void OneResourceYear(std::int32_t year, float use) override { Put(t_.k8c, {year, use}); }
  void TwoResourceHeading(const Text12& top1, const Text12& bottom1, const Text12& top2,
                          const Text12& bottom2) override {
    Put(t_.k8d, {top1[0], top1[1], top1[2], top2[0], top2[1], top2[2]});
    Put(t_.k8e, {bottom1[0], bottom1[1], bottom1[2], bottom2[0], bottom2[1], bottom2[2]});
  }
  void TwoResourceYear(std::int32_t year, float use1, float use2) override {
    Put(t_.k8f, {year, use1, use2});
  }

  void YearNumbers(std::int32_t years) override {
    Put(t_.k9a);
    // items_ is shared with BlockRow, so each of them empties it before filling it; left-over
    // items would shift the cells of the row.
    items_.clear();
    for (std::int32_t y = 1; y <= years; ++y) items_.emplace_back(y);
    Put(t_.k9b, items_);
  }
  // The block's numeric value is the index of its title, so a block added to YearlyBlock needs a
  // title at the same position in k9Titles.
  void BlockTitle(YearlyBlock block) override { Put(t_.k9Titles[static_cast<int>(block)]); }
  void BlockRow(const Word& project, const Word& alternative,
                std::span<const float> values) override {
    items_.clear();
    items_.emplace_back(project);
    items_.emplace_back(alternative);
    for (float value : values) items_.emplace_back(value);
    Put(t_.k9i, items_);
  }
  void Closing() override { Put(t_.k10); }

 private:
  const CsvTemplates& t_ = Templates();
  // Kept as a member so that its storage is used again from row to row.
  std::vector<Item> items_;
};

bool NamesNoFile(const std::string& name) {
  const std::string trimmed = TrimTrailingBlanks(name);
  // The comparison is exact: ".CSV" followed by blanks names no file, but ".csv" in small letters
  // does count as a name.
  return trimmed.empty() || trimmed == ".CSV";
}

}  // namespace

void ExportSolutionCsv(Session& s, const Word& methodWord, CsvFile file,
                       const std::string& fileName) {
  // Nothing is exported unless a destination is open: an unusable name, a failed opening or no
  // answer at the prompt ends the call before any row is written.
  const CsvTemplates& t = Templates();
  ReportDestination destination(s);
  if (file == CsvFile::kNamed) {
    if (NamesNoFile(fileName)) {
      Write(s, kTerminal, t.kNoPmsName);
      return;
    }
    if (!destination.OpenFile(kExportChannel, TrimTrailingBlanks(fileName))) return;
  } else if (!OpenExportFile(s, destination, t.kPrompt)) {
    return;
  }
  CsvRows rows(s);
  WriteExport(s, destination, methodWord, rows);
}

std::string PmsExportName(const TokenList& tokens) {
  // Tokens are counted from 1, the command being the first. "PMS RUN1" gives "RUN1.CSV", while a
  // number as the second token gives an empty name, which ExportSolutionCsv then reports.
  if (tokens.tokenCount < 2 || tokens.IsNumber(2)) return std::string();
  // The word has a variable of its own because the view taken from it on the next line may point
  // into it.
  const Word second = tokens.WordAt(2);
  const std::string_view word = second.trimmed();
  if (word.empty()) return std::string();
  return std::string(word) + ".CSV";
}

}  // namespace qor
