// What the comma-separated and the tab-separated exports of the solution
// share: the rows they write, in their order, with the figures each row
// shows, and the file they write into. Each export lays every row out in
// templates of its own (an ExportRows), so the two cannot drift apart in
// what they show or in the arithmetic of their totals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "base/layout.h"
#include "base/word.h"
#include "problem/problem_data.h"
#include "report/report_common.h"
#include "report/search_status.h"

namespace qor {

struct Session;

// The rows are read by spreadsheets, which take each field between the
// separators whole: a number too wide for its field is written with all its
// digits rather than as asterisks that would lose it. Numbers that fit keep
// their fixed-width fields, leading blanks included.
inline constexpr Overflow kExportCell = Overflow::kWiden;

// A selected project in the project table.
struct ExportProjectRow {
  const Word& project;
  const Word& alternative;
  float npv;
  float pvCapital;
  float pvRecurrent;
  float length;
  float npvPerKm;  // the length itself where it is not above 0
};

// The totals of the project table, summed in project order.
struct ExportTotals {
  float npv;
  float pvCapital;
  float pvRecurrent;
  float length;
};

// A resource in a budget period; the resource's name shows on the row of
// its first period only.
struct ExportBudgetRow {
  const Text12& resourceName;
  bool firstPeriod;
  std::int32_t firstYear;
  std::int32_t lastYear;
  float limit;
  float use;
  float perYear;
};

// The rows of an export, each written by the export in its own layout into
// the report channel.
class ExportRows {
 public:
  explicit ExportRows(Session& s);
  virtual ~ExportRows() = default;
  ExportRows(const ExportRows&) = delete;
  ExportRows& operator=(const ExportRows&) = delete;

  // The heading, then the titles of the project table.
  virtual void Heading(const Word& method, float discountRate, std::int32_t projects,
                       std::int32_t periods, std::int32_t resources, std::int32_t years) = 0;
  virtual void ProjectRow(const ExportProjectRow& row) = 0;
  virtual void Totals(const ExportTotals& totals) = 0;
  // After an exact search only (search_status.h): how it ended, one cell
  // followed by an empty row.
  virtual void SearchStatus(const MethodStatus& status) = 0;

  virtual void BudgetHeading() = 0;
  virtual void BudgetRow(const ExportBudgetRow& row) = 0;

  // The use per horizon year: of resource 1 alone when it is the only one
  // defined, else of resources 1 and 2. A heading is given as the two
  // heading lines of each resource shown.
  virtual void OneResourceHeading(const Text12& top, const Text12& bottom) = 0;
  virtual void OneResourceYear(std::int32_t year, float use) = 0;
  virtual void TwoResourceHeading(const Text12& top1, const Text12& bottom1, const Text12& top2,
                                  const Text12& bottom2) = 0;
  virtual void TwoResourceYear(std::int32_t year, float use1, float use2) = 0;

  // The yearly blocks: the horizon years numbered 1 to years, then per
  // block its title and a row per selected project, a value per year.
  virtual void YearNumbers(std::int32_t years) = 0;
  virtual void BlockTitle(YearlyBlock block) = 0;
  virtual void BlockRow(const Word& project, const Word& alternative,
                        std::span<const float> values) = 0;
  virtual void Closing() = 0;

 protected:
  void Put(const Layout& layout, std::span<const Item> items);
  void PutStatus(StatusStyle style, const MethodStatus& status);
  void Put(const Layout& layout, std::initializer_list<Item> items = {}) {
    Put(layout, std::span<const Item>(items.begin(), items.size()));
  }

 private:
  Session& s_;
};

// Opens the file of an export that is not given one: in a batch run the
// batch CSV file, open for the whole run; otherwise the file the user names
// at the prompt. False (reported) when there is none to write.
bool OpenExportFile(Session& s, ReportDestination& destination, const Layout& prompt);

// Says on the terminal that the export is being written, writes every row
// into rows in order, then gives the destination's file its name.
void WriteExport(Session& s, ReportDestination& destination, const Word& methodWord,
                 ExportRows& rows);

}  // namespace qor
