// The programme of the last solution and its budgets as rows of figures, for
// the tidy tables and the HTML report. The figures are those of the
// solution report and the CSV export: the solution's present values in
// project order, the running totals added in that order, one binary32
// operation for each derived amount.
//
// A project is in the programme (its works are) unless its chosen
// alternative adds no NPV and no capital: that is doing nothing beyond the
// base, as the network files' BASE alternatives do. A project is fixed when
// its predetermined choice (PRES ALTE) held for the optimisation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/word.h"

namespace qor {

struct ProblemData;
struct Session;

// A project with a selected alternative.
struct ProgrammeLine {
  int project = 0;
  Word name;
  int alternative = 0;
  Word alternativeName;
  float npv = 0.0f;
  float pvCapital = 0.0f;
  float pvRecurrent = 0.0f;
  // 0 or less: not known (typed projects and RXL imports have none).
  float roadLength = 0.0f;
  // npv / roadLength; none for a project without a road length, where the
  // CSV export shows 0.
  std::optional<float> npvPerKm;
  bool works = false;  // in the programme
  bool fixed = false;

  bool HasRoadLength() const { return roadLength > 0.0f; }
};

struct ProgrammeTotals {
  float npv = 0.0f;  // the network NPV
  float pvCapital = 0.0f;
  float pvRecurrent = 0.0f;
  float roadLength = 0.0f;  // of the projects with a road length
  int withRoadLength = 0;
  int withWorks = 0;        // projects in the programme
};

// One resource in one budget period.
struct BudgetLine {
  int resource = 0;
  int period = 0;
  std::string resourceName;  // the 10 characters the reports show, trimmed
  std::int32_t firstYear = 0;
  std::int32_t lastYear = 0;
  float limit = 0.0f;
  float used = 0.0f;
  float usedPerYear = 0.0f;
  float slack = 0.0f;  // limit - used
};

// In project order, skipping projects without a selected alternative.
std::vector<ProgrammeLine> ProgrammeLines(const Session& s);
ProgrammeTotals Totals(const std::vector<ProgrammeLine>& lines);
// By resource, then by period.
std::vector<BudgetLine> BudgetLines(const ProblemData& d);

// The name of resource r as the reports show it: words 1 and 2 and the first
// two characters of word 3, without trailing blanks.
std::string ResourceName(const ProblemData& d, int r);

}  // namespace qor
