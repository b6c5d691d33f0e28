/*
 * Fills in the default resource names and headings, works out the length of the budget horizon,
 * and resets a single project's directory entry.
 */
#include "problem/problem_data.h"

#include <cstdint>

namespace qor {

ProblemDefinition::ProblemDefinition() {
  resourceName(1) = {Word("CAPI"), Word("TAL"), Word()};
  resourceName(2) = {Word("RECU"), Word("RREN"), Word("T")};
  resourceName(3) = {Word("RES3"), Word(), Word()};
  resourceHeading(1, 1) = {Word("  CA"), Word("PITA"), Word("L   ")};
  resourceHeading(1, 2) = {Word("  RE"), Word("SOUR"), Word("CE  ")};
  resourceHeading(2, 1) = {Word("  RE"), Word("CURR"), Word("ENT ")};
  resourceHeading(2, 2) = {Word("  RE"), Word("SOUR"), Word("CE  ")};
  resourceHeading(3, 1) = {Word("  RE"), Word("SOUR"), Word("CE  ")};
  resourceHeading(3, 2) = {Word(), Word(), Word()};
}

std::int32_t ProblemDefinition::HorizonYears() const {
  // The range check comes first because periodCount is the index into periodLastYear below.
  if (periodCount < 1 || periodCount > kMaxPeriods) return 0;
  // Years are stored as entered, so the difference may not fit 32 bits.
  const std::int64_t years =
      std::int64_t{periodLastYear(periodCount)} - periodFirstYear(1) + 1;
  // Out-of-range results are clamped rather than wrapped, so the sign stays right; periods running
  // from 1999 to 2003 give 5.
  if (years > INT32_MAX) return INT32_MAX;
  if (years < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(years);
}

void ProjectDirectory::ClearEntry(int p) {
  projectName(p) = Word();
  projectType(p) = kTypeNone;
  alternativeCount(p) = 0;
  projectEntered(p) = EnteredName();
  // Clears all the alternative slots, not just those in use, so no old name is left when
  // alternativeCount grows again.
  for (int a = 1; a <= kMaxAlternatives; ++a) {
    alternativeName(p, a) = Word();
    alternativeEntered(p, a) = EnteredName();
  }
  roadLength(p) = 0.0f;
  predeterminedChoice(p) = 0;
}

}  // namespace qor
