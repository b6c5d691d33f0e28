// SWEE: the budget scenario sweep. "SWEE CAPI 50 150 10" solves the
// problem with the capital limits of every period at 50 %, 60 %, ...,
// 150 % of their values, each level by the method OPTI would use, the
// levels spread over the cores; it writes one table (level, total limit,
// network NPV, projects changed against the level before, status) to the
// report channel and keeps it in the session for TIDY and HTML. The
// problem, the last solution and OPTI's settings stay as they were.
#pragma once

namespace qor {

struct Session;

void SweepBudget(Session& s);

}  // namespace qor
