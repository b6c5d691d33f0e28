// The figures a stopped search states, of the network NPV: the search
// bounds the candidates' total, but the reports show the total of every
// project, the fixed ones (one alternative, or held by PRES ALTE) with it.
// So the bound gets the fixed projects' NPVs added, and the gap is taken of
// the network NPV the solution report shows.
#pragma once

#include <vector>

#include "optimise/optimiser_state.h"

namespace qor {

// No programme's network NPV, the binary32 sum in project order, exceeds
// this when no fitting selection's candidate total exceeds candidateBound.
// fixedNpv[p - 1] is the NPV of fixed project p, 0 for candidates and empty
// projects (projects beyond its size count as candidates or empty). The
// allowance for the two sums' rounding is 0 where they cannot round, as
// with whole numbers.
double NetworkBound(double candidateBound, const OptimiserState& o,
                    const std::vector<float>& fixedNpv);

// The bound as the reports state it: at least the programme's own NPV.
double ShownBound(double bound, float networkNpv);

// How far below the bound the network NPV may be, in percent of that NPV;
// 0 for an NPV of 0.
double GapPercent(double bound, float networkNpv);

}  // namespace qor
