// The exact search's driver: best first over the open nodes, in rounds
// spread over worker threads.
//
// Each round takes the open nodes of highest bound (at most a fixed number,
// whatever the number of threads), and every worker takes them one at a
// time: it starts from the incumbent as the round began, follows the best
// child of each node down to a leaf or a cut and leaves the other children
// open. After the round the driver merges, in the order the nodes were
// taken, the nodes left open and the selections found. So the work of a
// round depends only on what the round began with: a search that runs to
// its end makes the same nodes and the same answer on any number of
// threads; only a stop (a time limit, Ctrl-C) falls where it falls.
//
// The bound at every instant is the highest bound of a node still open (or
// being searched), never above the root's; it falls as the rounds close
// nodes. When the open nodes reach ExactOptions::openNodeBytes the rounds
// search each node they take depth first to its end and leave nothing
// open, so memory stops growing.
//
// Between rounds the driver also trades incumbents with the passes of
// falling thresholds (threshold_passes.h), which run on a thread of their
// own (on one thread, in turn with the rounds) for a fixed share of the
// rounds' work; when they run to their end, they have proved the
// optimum.
#pragma once

#include "optimise/branch_and_bound.h"

namespace qor {

// REQUIRES: 1 <= budgets <= 24.
ExactResult SearchInRounds(const OptimiserState& o, int budgets, const ExactOptions& options);

}  // namespace qor
