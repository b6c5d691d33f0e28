// The neighbourhood of the incumbent that the rounds search now and then
// for a better selection (relaxation-induced: Danna, Rothberg and Le Pape
// 2005): every candidate whose alternative in the incumbent is the one the
// root's LP takes whole keeps it, and every other candidate may take only
// its incumbent's alternative or one the root's LP uses. What is left is a
// small problem whose optimum is often a better selection than any the
// tree has reached; searching it never proves anything, and what it finds
// is checked like every other selection.
#pragma once

#include <cstdint>
#include <vector>

#include "optimise/exact/exact_search.h"
#include "optimise/mckp_lp.h"
#include "optimise/exact/open_nodes.h"

namespace qor {

// The neighbourhood as a node to search, starting from the root's basis.
// counts[k]: the alternatives of candidate k; choice: the incumbent,
// 1-based at 1..K; err: the rounding allowance of a total.
// REQUIRES: root holds the keys and slots of a basis of the same problem.
OpenNode IncumbentNeighbourhood(const LpBasis& root, int stride, const std::vector<int>& counts,
                                const std::vector<std::int32_t>& choice, double err);

}  // namespace qor
