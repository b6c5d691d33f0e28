// The evaluation of one alternative of the workspace project: its NPV, the
// present values of its costs and first two quantities, and its use of each
// resource in each budget period.
//
// The discount factor starts at 1 in the first year of the first budget
// period and grows by 1 + rate/100 every year from there, with or without
// data; years before that first year are ignored, years after the last
// period count in the present values but in no period's use.
//
// Under the project's NPV option the NPV starts from the entered one
// (enteredNpv) instead of 0. The entered value covers the budget horizon:
// a year of data inside it adds only its use and leaves the discount factor
// where it is; the years after the last period add to the NPV and the
// present values as without the option. The entered value itself is never
// changed, so evaluating an alternative any number of times gives the same
// figures.
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

// REQUIRES: the project is in the workspace; the caller sets workspaceDirty
// when the figures are to persist. a outside 1..17 changes nothing.
void EvaluateAlternative(Session& s, int a);

}  // namespace qor
