// The exact search's driver: best first over the open nodes, in rounds
// spread over worker threads.
//
// Each round is a fixed list of tasks, whatever the number of threads,
// which every worker takes one at a time, each starting from the incumbent
// as the round began:
//  - the open nodes of highest bound: the first dives towards a leaf for a
//    few tens of milliseconds, the others go down a few levels; each
//    leaves the children it did not follow open;
//  - the next nodes of the pass of falling thresholds (threshold_passes.h),
//    each searched depth first for a few tens of milliseconds, which find
//    most of the good selections;
//  - a search of the incumbent's neighbourhood (incumbent_neighbourhood.h)
//    from the LP of the last round's best node.
// After the round the driver merges, in the order the tasks were taken,
// the nodes left open and the selections found. So the work of a round
// depends only on what the round began with: a search that runs to its
// end makes the same nodes and the same answer on any number of threads;
// only a stop (a time limit, Ctrl-C) falls where it falls.
//
// The bound at every instant is the highest bound of a node still open (or
// being searched), never above the root's; it falls as the rounds close
// nodes. When the open nodes reach ExactOptions::openNodeBytes the rounds
// search each node they take depth first, within a task's work, and leave
// open only what that search did not reach (a few siblings per level of
// its path), so memory grows slowly and the rounds, and the bound, keep
// moving; at half as much again each node is searched to its end and
// nothing more is left open.
//
// Before the first round the root is cut and narrowed (root_cuts.h). Once
// the incumbent has risen by SearchTuning::restartGain of the gap between
// the root's bound and the incumbent the search began with, the search
// starts again from a new root, narrowed by the new incumbent and cut
// afresh, at most SearchTuning::restarts times; the bound an earlier root
// reached still holds and is carried. A restart falls between rounds, so
// it too falls where it falls on any number of threads.
//
// The rounds search ties beside the better totals until a step of the
// grid of the totals is a tenth of the gap between the bound and the
// incumbent (ExactSearch::TiesApart); from that round on they cut off
// every node that can only tie with the incumbent, and when no open node
// can hold a better selection, or a pass has searched all that could, the
// best total is proved. A second search then starts again from the root
// with that total as the bound, searches only ties, and only those the
// enumeration visits before the incumbent; once the root is split its
// passes carry it alone, depth first in the enumeration's order. When it
// ends, the incumbent is the enumeration's answer; a stop within it leaves
// the best total proved and the bound equal to it. A search that ends
// before the switch has taken the ties in as it went.
#pragma once

#include "optimise/branch_and_bound.h"

namespace qor {

// REQUIRES: 1 <= budgets <= 24.
ExactResult SearchInRounds(const OptimiserState& o, int budgets, const ExactOptions& options);

}  // namespace qor
