#include "problem/delay_alternatives.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "problem/entered_names.h"
#include "problem/integer_part.h"
#include "problem/problem_data.h"

namespace qor {

namespace {

// Names of the generated alternatives by (row, column): "D" delay "Y" year,
// "ABY" year for abandonment.
constexpr std::array<std::array<Word, kPenaltyColumns>, kPenaltyRows> kDelayAlternativeNames = {{
    {Word("D1Y1"), Word("D2Y1"), Word("D3Y1"), Word("ABY1")},
    {Word("D1Y2"), Word("D2Y2"), Word("D3Y2"), Word("ABY2")},
    {Word("D1Y3"), Word("D2Y3"), Word("D3Y3"), Word("ABY3")},
    {Word("D1Y4"), Word("D2Y4"), Word("D3Y4"), Word("ABY4")},
}};
static_assert(1 + kPenaltyRows * kPenaltyColumns <= kMaxAlternatives);

constexpr int kAbandonment = 4;

// Copies data row `from` of the base alternative 1 into row `to` of m: every
// quantity column, whatever the number of resources defined now, so that the
// columns of the network import and a resource defined later travel too.
void CopyBaseRow(ProjectWorkspace& w, int from, int m, int to) {
  w.economicCosts(m, to) = w.economicCosts(1, from);
  w.economicBenefits(m, to) = w.economicBenefits(1, from);
  for (int q = 1; q <= kQuantityColumns; ++q) {
    w.annualQuantity(m, q, to) = w.annualQuantity(1, q, from);
  }
}

}  // namespace

void EnterPenaltyRow(Session& s) {
  const TokenList& t = s.tokens;
  ProjectWorkspace& w = s.problem.workspace;
  const std::string takes = "PENA TABL takes the project year after which the delay begins (1 to " +
                            std::to_string(kPenaltyRows) + ") and up to " +
                            std::to_string(kPenaltyColumns) + " penalties";
  const int first = t.firstArgument;
  if (!t.IsNumber(first)) {
    return ReportError(s, 0, 2, NthValue(s, first) + ", is not a number; " + takes);
  }
  const std::int32_t row = IntegerPart(t.Number(first));
  if (row < 1 || row > kPenaltyRows) {
    return ReportError(s, 3, 5, NthValue(s, first) + ", is not a row of the table; " + takes);
  }
  if (std::trunc(t.Number(first)) != t.Number(first)) {
    Warn(s, TypedToken(s, first) + " is read as row " + std::to_string(row));
  }
  for (int j = 1; j <= kPenaltyColumns; ++j) w.penaltyTable(row, j) = 0.0f;
  if (t.tokenCount < first + 1) {
    return ReportError(s, 0, 4,
                       "row " + std::to_string(row) +
                           " is given no penalties, and is now all 0 (no "
                           "delay after project year " +
                           std::to_string(row) + ")");
  }
  for (int i = first + 1, j = 1; i <= t.tokenCount; ++i, ++j) {
    if (!t.IsNumber(i)) {
      return ReportError(s, 0, 2,
                         NthValue(s, i) + ", is not a number; the penalties before it are stored");
    }
    if (j > kPenaltyColumns) {
      return ReportError(s, 3, 6,
                         "the line has " + std::to_string(t.tokenCount - first) +
                             " penalties; a row takes " + std::to_string(kPenaltyColumns) +
                             ": delays of 1, 2 and 3 years and abandonment");
    }
    w.penaltyTable(row, j) = t.Number(i);
  }
}

void GenerateDelayAlternatives(Session& s) {
  ProblemData& pd = s.problem;
  ProjectWorkspace& w = pd.workspace;
  const int p = pd.entry.workspaceProject;
  const std::int32_t F = w.firstYear(1);
  const std::int32_t L = w.lastYear(1);
  const std::int32_t N = w.rowCount(1);
  const std::int64_t S = std::int64_t{L} - F + 1;
  // The base's row of project year y; 0 outside its span (the map may hold
  // old entries there) or when it has no data at all.
  auto baseRow = [&](std::int64_t y) -> std::int32_t {
    if (N < 1 || y < 1 || y > S || y > kMaxYears) return 0;
    return w.yearRow(1, static_cast<int>(y));
  };

  int m = 1;
  for (int i = 1; i <= kPenaltyRows; ++i) {
    for (int j = 1; j <= kPenaltyColumns; ++j) {
      const float penalty = w.penaltyTable(i, j);
      if (penalty == 0.0f) continue;  // +0 and -0: not an option
      // A delay whose span or rows would not fit the year tables is left
      // out rather than offered with its last years cut off; so is one whose
      // last year would lie beyond the 32-bit years.
      const Word name = kDelayAlternativeNames[i - 1][j - 1];
      const std::int64_t last = j == kAbandonment ? std::int64_t{F} + i : std::int64_t{L} + j;
      if ((j != kAbandonment && (S + j > kMaxYears || N >= kMaxYears)) || last > INT32_MAX) {
        Warn(s, "project " + std::string(pd.directory.projectName(p).trimmed()) + ": the " +
                    std::to_string(j) + "-year delay after project year " + std::to_string(i) +
                    " (" + std::string(name.trimmed()) + ", penalty " + AmountShown(penalty) +
                    ") is left out: the base plan's " + std::to_string(S) +
                    " years and the delay would pass the " + std::to_string(kMaxYears) +
                    " years an alternative holds");
        continue;
      }
      ++m;
      pd.directory.alternativeName(p, m) = name;
      ForgetAlternativeName(s, p, m);
      w.firstYear(m) = F;
      for (int y = 1; y <= kMaxYears; ++y) w.yearRow(m, y) = 0;

      if (j == kAbandonment) {
        // Project years 1..i, then the work stops.
        w.lastYear(m) = static_cast<std::int32_t>(last);
        int copied = 0;
        for (int y = 1; y <= i; ++y) {
          const std::int32_t from = baseRow(y);
          if (from == 0) continue;
          ++copied;
          w.yearRow(m, y) = copied;
          CopyBaseRow(w, from, m, copied);
        }
        w.rowCount(m) = copied + 1;
      } else {
        // The years after i move j years later; rows keep their numbers.
        w.lastYear(m) = static_cast<std::int32_t>(last);
        w.rowCount(m) = N + 1;
        const int span = static_cast<int>(S + j);
        for (int y = 1; y <= span; ++y) {
          if (y > i && y <= i + j) continue;  // the delay years
          const std::int32_t from = baseRow(y <= i ? y : y - j);
          w.yearRow(m, y) = from;
          if (from != 0) CopyBaseRow(w, from, m, from);
        }
      }

      // The penalty falls in project year i + 1, as a need of resource 1
      // without economic cost.
      const int e = w.rowCount(m);
      w.yearRow(m, i + 1) = e;
      w.economicCosts(m, e) = 0.0f;
      w.economicBenefits(m, e) = 0.0f;
      w.annualQuantity(m, 1, e) = penalty;
      for (int q = 2; q <= kQuantityColumns; ++q) w.annualQuantity(m, q, e) = 0.0f;

      // Nothing left over from the slot's earlier use. The delayed or
      // abandoned plan carries the NPV entered for the base plan (the
      // evaluation starts from it under the NPV option); without the option
      // the evaluation computes the NPV anew.
      w.enteredNpv(m) = w.enteredNpv(1);
      w.alternativeNpv(m) = w.npvOption == 1 ? w.enteredNpv(1) : 0.0f;
      w.alternativePvCost(m) = 0.0f;
      w.alternativePvCapital(m) = 0.0f;
      w.alternativePvRecurrent(m) = 0.0f;
    }
  }
  pd.directory.alternativeCount(p) = m;
  pd.entry.currentAlternative = m;
}

}  // namespace qor
