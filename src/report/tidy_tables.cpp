#include "report/tidy_tables.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "report/portable_text.h"
#include "report/programme_export.h"
#include "report/programme_figures.h"
#include "report/report_common.h"

namespace qor {

namespace {

const Layout& RowLayout() {
  static const Layout kRow(R"t((A))t");
  return kRow;
}

// The names of the yearly quantities, in the order of kYearlyBlocks.
constexpr std::string_view kQuantityNames[] = {
    "capital", "recurrent", "net_benefits", "roughness", "daily_traffic", "road_user_costs"};
static_assert(std::size(kQuantityNames) == std::size(kYearlyBlocks));

std::string TextField(std::string_view bytes) { return CsvField(Utf8Text(bytes)); }

// One row of already formed fields.
class Row {
 public:
  Row& Add(std::string field) {
    if (fields_ > 0) text_ += ',';
    text_ += field;
    ++fields_;
    return *this;
  }
  Row& Text(std::string_view bytes) { return Add(TextField(bytes)); }
  Row& Number(float value) { return Add(ShortestFloat(value)); }
  Row& Number(std::int32_t value) { return Add(std::to_string(value)); }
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
  for (std::string_view name : names) row.Add(std::string(name));
  WriteRow(s, channel, row);
}

void WriteProgramme(Session& s, int ch) {
  WriteHeader(s, ch,
              {"project", "alternative", "npv", "pv_capital", "pv_recurrent", "road_length_km",
               "npv_per_km"});
  for (const ProgrammeLine& line : ProgrammeLines(s.problem)) {
    Row row;
    row.Text(line.name.trimmed()).Text(line.alternativeName.trimmed());
    row.Number(line.npv).Number(line.pvCapital).Number(line.pvRecurrent);
    row.Number(line.roadLength);
    if (line.npvPerKm) {
      row.Number(*line.npvPerKm);
    } else {
      row.Empty();
    }
    WriteRow(s, ch, row);
  }
}

void WriteBudgets(Session& s, int ch) {
  WriteHeader(s, ch,
              {"resource", "period", "first_year", "last_year", "limit", "used", "used_per_year",
               "slack"});
  for (const BudgetLine& line : BudgetLines(s.problem)) {
    Row row;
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
    if (SelectedAlternative(d, p) == 0) continue;
    LoadProject(s, p);
    // Read after paging in: the store refills the workspace.
    const int a = SelectedAlternative(d, p);
    const ProjectWorkspace& w = d.workspace;
    const std::string project = TextField(d.directory.projectName(p).trimmed());
    const std::string alternative = TextField(d.directory.alternativeName(p, a).trimmed());
    for (std::size_t q = 0; q < std::size(kYearlyBlocks); ++q) {
      for (int y = 1; y <= ShownYears(d); ++y) {
        const std::int32_t year = CalendarYear(d, y);
        Row row;
        row.Add(project).Add(alternative).Number(year);
        row.Add(std::string(kQuantityNames[q]));
        row.Number(YearlyValue(w, a, kYearlyBlocks[q], year));
        WriteRow(s, ch, row);
      }
    }
  }
}

// The last SWEE, one row per level; empty fields where a level has no
// programme or nothing to compare with.
void WriteSweep(Session& s, int ch) {
  WriteHeader(s, ch,
              {"resource", "method", "level_percent", "total_limit", "network_npv",
               "projects_changed", "status"});
  const BudgetSweep& sweep = s.lastSweep;
  for (const BudgetSweepLevel& level : sweep.levels) {
    Row row;
    row.Text(sweep.resource).Text(sweep.method).Number(level.level).Number(level.totalLimit);
    if (level.solved) {
      row.Number(level.networkNpv);
    } else {
      row.Empty();
    }
    if (level.changed >= 0) {
      row.Number(level.changed);
    } else {
      row.Empty();
    }
    row.Text(level.status);
    WriteRow(s, ch, row);
  }
}

struct TidyTable {
  std::string_view suffix;
  void (*write)(Session& s, int channel);
};
constexpr TidyTable kTables[] = {
    {"_programme.csv", &WriteProgramme},
    {"_budgets.csv", &WriteBudgets},
    {"_yearly.csv", &WriteYearly},
};

}  // namespace

void WriteTidyTables(Session& s) {
  static const Layout kWriting(R"t((/,' ','Writing tidy tables ....',/))t");
  if (!ProgrammeToWrite(s)) return;
  const std::optional<std::string> stem = AskProgrammeFileName(s);
  if (!stem) return;
  Write(s, kTerminal, kWriting);
  // The tables take their names together once every one is whole: a failure
  // ends the command and leaves every old table as it was.
  DestinationGroup group(s);
  std::vector<std::string> written;
  for (const TidyTable& table : kTables) {
    const std::string name = *stem + std::string(table.suffix);
    ReportDestination destination(s);
    if (!destination.OpenFile(kExportChannel, name)) return;
    table.write(s, destination.channel());
    if (!destination.Finish()) return;
    written.push_back(name);
  }
  // After a SWEE, the sweep as one table more.
  if (!s.lastSweep.empty()) {
    const std::string name = *stem + "_sweep.csv";
    ReportDestination destination(s);
    if (!destination.OpenFile(kExportChannel, name)) return;
    WriteSweep(s, destination.channel());
    if (!destination.Finish()) return;
    written.push_back(name);
  }
  if (!group.Commit()) return;
  for (const std::string& name : written) ReportFileWritten(s, name);
}

}  // namespace qor
