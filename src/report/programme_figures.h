// The programme of the last solution and its budgets as rows of figures, for
// the tidy tables and the HTML report. The figures are those of the
// solution report and the CSV export: the solution's present values in
// project order, the running totals added in that order, one binary32
// operation for each derived amount.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/word.h"

namespace qor {

struct ProblemData;

// A project with a selected alternative.
struct ProgrammeLine {
  int project = 0;
  Word name;
  int alternative = 0;
  Word alternativeName;
  float npv = 0.0f;
  float pvCapital = 0.0f;
  float pvRecurrent = 0.0f;
  float roadLength = 0.0f;
  // npv / roadLength; none for a project without a road length, where the
  // CSV export shows 0.
  std::optional<float> npvPerKm;
};

struct ProgrammeTotals {
  float npv = 0.0f;  // the network NPV
  float pvCapital = 0.0f;
  float pvRecurrent = 0.0f;
  float roadLength = 0.0f;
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
std::vector<ProgrammeLine> ProgrammeLines(const ProblemData& d);
ProgrammeTotals Totals(const std::vector<ProgrammeLine>& lines);
// By resource, then by period.
std::vector<BudgetLine> BudgetLines(const ProblemData& d);

// The name of resource r as the reports show it: words 1 and 2 and the first
// two characters of word 3, without trailing blanks.
std::string ResourceName(const ProblemData& d, int r);

}  // namespace qor
