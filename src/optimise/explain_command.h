// EXPL: why the last solution is what it is. For each budget: its limit,
// use and slack, whether it binds, and the marginal value of its limit (the
// network NPV gained by raising it by 1 %, measured by solving again with
// the method of the last optimisation, beside the LP relaxation's
// multiplier as the estimate). For each project: the chosen alternative,
// the best other one by NPV, the NPV given up for the choice and what more
// of each resource the other would need. For each project left at doing
// nothing: the smallest raise of one limit, of those tried, that brings it
// in. The problem and the last solution stay as they were.
#pragma once

namespace qor {

struct Session;

void ExplainSolution(Session& s);

}  // namespace qor
