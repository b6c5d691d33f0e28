// The exact method for more candidates than the total enumeration holds: a
// branch and bound on the candidate tables that chooses exactly
// what the enumeration would choose if it could run.
//
// What "exactly" means: the total NPV of a selection is the binary32 sum of
// its alternatives' NPVs in candidate order, and a selection fits when, at
// every budget, the binary32 sum of its uses in candidate order does not
// exceed the slack (the complete sum counts, so a later negative need may
// bring a budget back). The best total wins; among equal totals the
// selection that the enumeration's odometer visits first, that is the
// lexicographically greatest vector of alternatives (candidate 1 first).
//
// How: every node is bounded by the Lagrangian dual of the multiple-choice
// knapsack relaxation at the multipliers of its exact LP relaxation
// (mckp_lp.h, warm-started from the parent's basis); the bound then fixes
// alternatives by reduced cost. It branches on the candidate the LP splits
// (near the root, the one whose children's LPs fall furthest) and takes
// the open node of highest bound first, diving from it to a leaf, on
// every worker thread (search_rounds.h); so the bound it reports falls as
// the search goes. Within the rounds, depth-first passes of falling
// thresholds over the whole tree find the good selections early
// (threshold_passes.h), and a search of the incumbent's neighbourhood
// improves on them (incumbent_neighbourhood.h); the best-first nodes or a
// pass may end the search. Every total lies on the grid of the NPV
// figures' lowest bit (whole units for whole numbers), so a node must
// promise a whole step more than the incumbent. Where a node can only tie
// with the incumbent, only selections the enumeration visits earlier are
// searched; once such ties are many (a step of the grid is a tenth of the
// gap between the bound and the incumbent), they are cut off until the
// best total is proved, and a second search among the selections of that
// total only then takes them in the enumeration's order. Where every binary32 sum is exact, identical
// candidates are kept in the order the enumeration's first optimum has
// them. The bounds work in double on
// capacities widened by the largest rounding error the binary32 sums can
// make, and a node is cut off only when even the largest rounding of a
// total of its own figures cannot lift any of its selections to the
// incumbent's total; every selection that becomes the incumbent is checked
// with the binary32 sums themselves. So a bound never cuts off a selection
// that the enumeration would accept.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "optimise/exact/search_tuning.h"
#include "optimise/optimiser_state.h"
#include "optimise/run_control.h"

namespace qor {

struct Session;

using ExactProgress = RunProgress;
using ExactProgressFn = RunProgressFn;

// The run control (the threads, the stop flag, the time limit, the
// progress calls; the search stops at the next node) and the search's own
// settings.
struct ExactOptions : RunControl {
  // The open nodes and their snapshots may hold this much memory; beyond
  // it the rounds make no more and search their nodes depth first, as the
  // passes do. At some 100 bytes a node that is 2.5 million open nodes,
  // what some 40 s on eight threads make on 400 candidates, 17
  // alternatives and 24 budgets (the whole search then stays under
  // 300 MB), and a search left running for hours stays within a small
  // machine's memory.
  std::size_t openNodeBytes = std::size_t{256} << 20;
  // The work, in the search's own measure (about a multiply-add each), a
  // task of the passes may do before it leaves the rest of its subtree
  // for a later round: some 60 ms. A dive from the best open node gets half
  // as much, the search of the incumbent's neighbourhood a quarter. Small
  // values split the search finely; the answer stays the same.
  long long taskWork = 64000000;
  // Whether the selections that tie with the best total are searched
  // apart, after the best total is proved, or beside the better ones. The
  // search chooses (kAuto) by how coarse the grid of the totals is against
  // the root's gap; the answer is the same either way.
  enum class Ties { kAuto, kApart, kAlongside };
  Ties ties = Ties::kAuto;
  // The search's tuning constants (exact/search_tuning.h).
  SearchTuning tuning;
};

// The run's outcome (a proof: the enumeration's answer), and the
// search's own figures.
struct ExactResult : RunOutcome {
  // False when a candidate figure or slack is not a finite number: no
  // search is made and nothing else here is meaningful.
  bool finite = true;
  long long nodes = 0;
};

// The search on the candidate tables alone; reads candidateCount,
// candidateAlternatives, candidateTable and slack at indices 1..budgets.
// REQUIRES: 1 <= budgets <= 24.
ExactResult SolveExactly(const OptimiserState& o, int budgets, const ExactOptions& options);

// Records the result (RecordChoice of every candidate when it fits, nothing
// otherwise) and writes its one closing line to the terminal.
void RecordExactResult(Session& s, const ExactResult& r);

// The OPTI path: searches the session's candidate tables on as many
// threads as the thread limit (CORE) allows, with progress on
// standard error (when that is a terminal), stops on Ctrl-C (or a signal
// that ends the run) or after timeLimitSeconds (0: no limit), then records
// and reports. Sets
// optimisationFailed only when the data are not finite numbers.
void ExactSelection(Session& s, double timeLimitSeconds);

}  // namespace qor
