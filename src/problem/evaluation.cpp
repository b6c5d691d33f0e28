#include "problem/evaluation.h"

#include <string>

#include "base/errors.h"
#include "base/session.h"
#include "problem/problem_data.h"

namespace qor {

void EvaluateAlternative(Session& s, int a) {
  if (a < 1 || a > kMaxAlternatives) return;
  const ProblemDefinition& d = s.problem.definition;
  ProjectWorkspace& w = s.problem.workspace;
  const int resources = d.resourceCount < kMaxResources ? d.resourceCount : kMaxResources;
  const int periods = d.periodCount < kMaxPeriods ? d.periodCount : kMaxPeriods;
  const bool npvOption = w.npvOption != 0;

  for (int r = 1; r <= resources; ++r)
    for (int t = 1; t <= periods; ++t) w.alternativeUse(a, r, t) = 0.0f;
  // The entered NPV is never changed here, so every evaluation starts from
  // the same value.
  w.alternativeNpv(a) = npvOption ? w.enteredNpv(a) : 0.0f;
  w.alternativePvCost(a) = 0.0f;
  w.alternativePvCapital(a) = 0.0f;
  w.alternativePvRecurrent(a) = 0.0f;
  if (w.rowCount(a) == 0) return;

  if (periods < 1) {
    return ReportError(s, 2, 7, "no budget period is defined, so no alternative can be evaluated");
  }
  const std::int32_t horizonStart = d.periodFirstYear(1);
  const std::int32_t horizonEnd = d.periodLastYear(periods);
  if (horizonEnd < horizonStart) {
    return ReportError(s, 2, 7,
                       "the last period ends in " + std::to_string(horizonEnd) +
                           ", before the first begins in " + std::to_string(horizonStart));
  }
  const std::int32_t lastYear = w.lastYear(a);
  const std::int32_t endYear = lastYear > horizonEnd ? lastYear : horizonEnd;

  const float growth = 1.0f + d.discountRate * 0.01f;
  float factor = 1.0f;
  int t = 1;
  // endYear bounds the walk like the year count n does; the walk also ends
  // after the alternative's last year. Years are 32-bit but their
  // differences need not be.
  const std::int64_t firstYear = w.firstYear(a);
  for (std::int64_t y = horizonStart; y <= endYear; ++y) {
    if (y > lastYear) break;
    if (y < firstYear) {
      // Years before the alternative's first only advance the factor. The
      // gap can be very long for odd data; once the factor stops changing
      // (it reached infinity, zero or stays at one) the rest of the gap
      // cannot change it, so the walk jumps to the first year.
      const float next = factor * growth;
      if (next == factor || next != next) y = firstYear - 1;
      factor = next;
      continue;
    }
    const std::int64_t k = y - firstYear + 1;
    const std::int32_t m = k <= kMaxYears ? w.yearRow(a, static_cast<int>(k)) : 0;
    if (m <= 0 || m > kMaxYears) {  // no data that year (a row number beyond the table is none)
      factor = factor * growth;
      continue;
    }
    if (y <= horizonEnd) {
      while (t <= periods && d.periodLastYear(t) < y) ++t;
      if (t <= periods) {
        for (int r = 1; r <= resources; ++r)
          w.alternativeUse(a, r, t) = w.alternativeUse(a, r, t) + w.annualQuantity(a, r, m);
        // Inside the horizon the entered NPV already holds the year: only its
        // use counts, and the factor stays.
        if (npvOption) continue;
      }
    }
    const float benefits = w.economicBenefits(a, m);
    const float costs = w.economicCosts(a, m);
    w.alternativeNpv(a) = w.alternativeNpv(a) + (benefits - costs) / factor;
    w.alternativePvCost(a) = w.alternativePvCost(a) + costs / factor;
    w.alternativePvCapital(a) = w.alternativePvCapital(a) + w.annualQuantity(a, 1, m) / factor;
    w.alternativePvRecurrent(a) = w.alternativePvRecurrent(a) + w.annualQuantity(a, 2, m) / factor;
    factor = factor * growth;
  }
}

}  // namespace qor
