// PRIN PROB: the problem summary (resources and their limits per period, the
// discount rate, the projects with their predetermined choice and
// alternatives) and, for chosen alternatives, what each requires of every
// resource in every period, with its NPV and NPV/COST.
//
// Output goes to the report channel and is counted for the page break; the
// only data changed are the evaluation figures of the workspace.
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

// Handler of PRIN PROB: reads the options of the command line in order.
void ListProblem(Session& s);
void ListProblemSummary(Session& s);
// REQUIRES: p is the workspace project and a one of its alternatives.
void ListAlternativeRequirements(Session& s, int p, int a);
// NPV over the present value of costs of alternative a of the workspace; 0
// when that present value is zero.
float NpvPerCost(const Session& s, int a);

}  // namespace qor
