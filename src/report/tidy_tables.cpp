/*
 * Writes the programme as a set of CSV files that appear together or not at all. WriteTidyTables
 * asks for a name, takes the stem from it and runs the writers in kTables one after another, each
 * on its own file, then adds the sweep table where there is one and commits the group. The writers
 * build each line in a Row, which sets the commas, and send it out through WriteRow. Row.Text
 * converts and quotes, while Row.Add takes a field as it is, so text from the problem must go
 * through the former or through TextField.
 */
#include "report/tidy_tables.h"

#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "base/version.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "report/planning_records.h"
#include "report/portable_text.h"
#include "report/programme_export.h"
#include "report/programme_figures.h"
#include "report/report_common.h"
#include "report/run_facts.h"
#include "report/run_status.h"

namespace qor {

namespace {

// An A field without a width takes the length of its item, so a row of any length goes out
// unpadded.
const Layout& RowLayout() {
  static const Layout kRow(R"t((A))t");
  return kRow;
}

// The names of the yearly quantities, in the order of kYearlyBlocks.
constexpr std::string_view kQuantityNames[] = {
    "capital", "recurrent", "net_benefits", "roughness", "daily_traffic", "road_user_costs"};
// Checks the number of names but not their order: reordering kYearlyBlocks without the names would
// compile and label the values wrongly.
static_assert(std::size(kQuantityNames) == std::size(kYearlyBlocks));

// Conversion to UTF-8 comes first, so that the CSV quoting works on the text as it will stand in
// the file.
std::string TextField(std::string_view bytes) { return CsvTextField(Utf8Text(bytes)); }

// One row of already formed fields.
class Row {
 public:
  // The comma depends on the count of fields, not on whether the text is empty: an empty first
  // field followed by "a" must give ",a", or every later column would shift left.
  Row& Add(std::string field) {
    if (fields_ > 0) text_ += ',';
    text_ += field;
    ++fields_;
    return *this;
  }
  Row& Text(std::string_view bytes) { return Add(TextField(bytes)); }
  Row& Number(float value) { return Add(ShortestFloat(value)); }
  Row& Number(std::int32_t value) { return Add(std::to_string(value)); }
  template <typename T>
  Row& Number(const std::optional<T>& value) {
    // An unknown figure becomes an empty field, so it cannot be mistaken for a zero and the row
    // keeps its number of columns.
    return value ? Number(*value) : Empty();
  }
  Row& Truth(bool value) { return Add(value ? "true" : "false"); }
  Row& Empty() { return Add(std::string()); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  int fields_ = 0;
};

void WriteRow(Session& s, int channel, const Row& row) {
  Write(s, channel, RowLayout(), {row.text()});
}

void WriteHeader(Session& s, int channel, std::initializer_list<std::string_view> names) {
  Row row;
  // Column names are added without quoting, so they must contain no commas or quotes.
  for (std::string_view name : names) row.Add(std::string(name));
  WriteRow(s, channel, row);
}

void WriteProgramme(Session& s, int ch) {
  WriteHeader(s, ch,
              {"project", "alternative", "npv", "pv_capital", "pv_recurrent", "road_length_km",
               "npv_per_km", "in_programme", "fixed"});
  for (const ProgrammeLine& line : ProgrammeLines(s)) {
    Row row;
    row.Text(line.name.trimmed()).Text(line.alternativeName.trimmed());
    row.Number(line.npv).Number(line.pvCapital).Number(line.pvRecurrent);
    // Without a length the field stays empty, but it must still be added to keep the columns after
    // it in place.
    if (line.HasRoadLength()) {
      row.Number(line.roadLength);
    } else {
      row.Empty();
    }
    row.Number(line.npvPerKm);
    row.Truth(line.works).Truth(line.fixed);
    WriteRow(s, ch, row);
  }
}

void WriteBudgets(Session& s, int ch) {
  WriteHeader(s, ch,
              {"resource", "period", "first_year", "last_year", "limit", "used", "used_per_year",
               "slack"});
  for (const BudgetLine& line : BudgetLines(s.problem)) {
    Row row;
    // The braces select the integer overload of Number and would not compile if the conversion
    // could lose part of the value.
    row.Text(line.resourceName).Number(std::int32_t{line.period});
    row.Number(line.firstYear).Number(line.lastYear);
    row.Number(line.limit).Number(line.used).Number(line.usedPerYear).Number(line.slack);
    WriteRow(s, ch, row);
  }
}

void WriteYearly(Session& s, int ch) {
  WriteHeader(s, ch, {"project", "alternative", "year", "quantity", "value"});
  const ProblemData& d = s.problem;
  for (int p = 1; p <= ShownProjects(d); ++p) {
    // Tested before loading, so that projects without a selection are not paged in for nothing.
    if (SelectedAlternative(d, p) == 0) continue;
    LoadProject(s, p);
    // Read after paging in: the store refills the workspace.
    const int a = SelectedAlternative(d, p);
    const ProjectWorkspace& w = d.workspace;
    // The names are formed once per project, already quoted, and reused through Add; with 20 years
    // a project has 6 * 20 = 120 rows. Sending them through Text would quote them a second time.
    const std::string project = TextField(d.directory.projectName(p).trimmed());
    const std::string alternative = TextField(d.directory.alternativeName(p, a).trimmed());
    for (std::size_t q = 0; q < std::size(kYearlyBlocks); ++q) {
      for (int y = 1; y <= ShownYears(d); ++y) {
        const std::int32_t year = CalendarYear(d, y);
        Row row;
        row.Add(project).Add(alternative).Number(year);
        row.Add(std::string(kQuantityNames[q]));
        // The value is looked up by calendar year, not by the position y in the horizon.
        row.Number(YearlyValue(w, a, kYearlyBlocks[q], year));
        WriteRow(s, ch, row);
      }
    }
  }
}

// The sweep of this programme, one row per level; empty fields where a
// level has no programme, nothing to compare with or no known gap or bound.
void WriteSweep(Session& s, int ch) {
  WriteHeader(s, ch,
              {"resource", "method", "level_percent", "total_limit", "network_npv",
               "projects_changed", "status", "gap_percent", "bound"});
  // The header is already out at this point, so a call without a sweep would give a table of the
  // header alone; the caller asks for the sweep first.
  const std::optional<SweepView> sweep = SweepOfProgramme(s);
  if (!sweep) return;
  for (const SweepPoint& p : sweep->points) {
    Row row;
    row.Text(sweep->resource).Text(sweep->method).Number(p.level).Number(p.totalLimit);
    // An NPV of 0 would read as a result, so a level without a programme gets an empty field.
    if (p.standing != LevelStanding::kNoProgramme) {
      row.Number(p.networkNpv);
    } else {
      row.Empty();
    }
    row.Number(p.changed).Text(p.status).Number(p.gapPercent).Number(p.bound);
    WriteRow(s, ch, row);
  }
}

// The run the figures belong to, in one row; empty fields for what is not
// known (the date before any recorded optimisation, the bound and gap of
// the heuristic, the best of a failed optimisation).
void WriteRun(Session& s, int ch) {
  WriteHeader(s, ch,
              {"source", "date", "version", "method", "status", "best", "bound", "gap_percent",
               "discount_rate", "periods", "projects"});
  const ProblemData& d = s.problem;
  // The NPV handed over is the total of the same programme lines that the programme table lists,
  // so the two files agree.
  const RunStatus status = StatusOfRun(s, Totals(ProgrammeLines(s)).npv);
  const OptimisationRecord& record = s.run.optimisation;
  Row row;
  row.Text(SourceDescription(s.run));
  // A serial of 0 means that no optimisation has been recorded, and its date would have no
  // meaning.
  if (record.serial > 0) {
    row.Add(IsoDate(record.at));
  } else {
    row.Empty();
  }
  row.Text(kProgramVersion).Text(status.method);
  std::string words = OutcomeWords(status.outcome);
  // The reason for a failure joins the outcome in the same field, so the status remains one
  // column.
  if (status.outcome == RunOutcome::kFailed) words += " " + status.failure;
  row.Text(words);
  row.Number(status.best).Number(status.bound).Number(status.gapPercent);
  row.Number(d.definition.discountRate).Number(d.definition.periodCount);
  row.Number(d.directory.projectCount);
  WriteRow(s, ch, row);
}

// Ties the ending of a file name to the function that fills the file.
struct TidyTable {
  std::string_view suffix;
  void (*write)(Session& s, int channel);
};
// The tables are written in this order. The sweep table is not listed because it depends on
// whether there is a sweep.
constexpr TidyTable kTables[] = {
    {"_programme.csv", &WriteProgramme},
    {"_budgets.csv", &WriteBudgets},
    {"_yearly.csv", &WriteYearly},
    {"_run.csv", &WriteRun},
};

// A name given with the ".csv" of one table names the stem.
std::string StemOf(const std::string& name) {
  // The ending counts in any case: "roads.CSV" gives "roads". Only one ending is removed, so
  // "a.csv.csv" gives "a.csv", and a name that is just ".csv" stays whole because its stem would
  // be empty.
  constexpr std::string_view kCsv = ".csv";
  if (name.size() <= kCsv.size()) return name;
  const std::string_view end = std::string_view(name).substr(name.size() - kCsv.size());
  for (std::size_t i = 0; i < kCsv.size(); ++i) {
    // The cast matters for bytes above 127: tolower is undefined for negative values, which a
    // plain char may hold.
    if (std::tolower(static_cast<unsigned char>(end[i])) != kCsv[i]) return name;
  }
  return name.substr(0, name.size() - kCsv.size());
}

}  // namespace

void WriteTidyTables(Session& s) {
  static const Layout kWriting(R"t((/,' ','Writing tidy tables ....',/))t");
  // Both this test and the question for the name come before any file is touched, so leaving at
  // either changes nothing.
  if (!ProgrammeToWrite(s)) return;
  const std::optional<std::string> answer = AskProgrammeFileName(s);
  if (!answer) return;
  const std::string stem = StemOf(*answer);
  Write(s, kTerminal, kWriting);
  // The tables take their names together once every one is whole: a failure
  // ends the command and leaves every old table as it was.
  DestinationGroup group(s);
  // Names are gathered rather than reported at once, because no table has its final name before
  // the commit.
  std::vector<std::string> written;
  for (const TidyTable& table : kTables) {
    const std::string name = stem + std::string(table.suffix);
    // Lives for one turn of the loop, so each table's destination is gone before the next one
    // opens the same channel.
    ReportDestination destination(s);
    if (!destination.OpenFile(kExportChannel, name)) return;
    table.write(s, destination.channel());
    if (!destination.Finish()) return;
    written.push_back(name);
  }
  // After a SWEE of this programme, the sweep as one table more.
  if (SweepOfProgramme(s)) {
    const std::string name = stem + "_sweep.csv";
    ReportDestination destination(s);
    if (!destination.OpenFile(kExportChannel, name)) return;
    WriteSweep(s, destination.channel());
    if (!destination.Finish()) return;
    written.push_back(name);
  }
  // The files are reported as written only after the commit has succeeded.
  if (!group.Commit()) return;
  for (const std::string& name : written) ReportFileWritten(s, name);
}

}  // namespace qor
