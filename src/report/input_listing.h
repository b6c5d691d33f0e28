// PRIN INPU: the annual data summary (every project's alternatives with
// their span of years and number of data years), the year-by-year data of
// chosen alternatives, and the penalty tables of ongoing projects.
//
// Output goes to the report channel and is counted for the page break; no
// data are changed and nothing is evaluated.
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

// Handler of PRIN INPU: reads the options of the command line in order.
void ListInput(Session& s);
void ListAnnualSummary(Session& s);
// REQUIRES: p is the workspace project and a one of its alternatives.
void ListAnnualData(Session& s, int p, int a);
// REQUIRES: p is the workspace project.
void ListPenaltyTable(Session& s, int p);

}  // namespace qor
