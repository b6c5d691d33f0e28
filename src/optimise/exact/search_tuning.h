// The exact search's tuning constants in one place. None of them changes
// an answer: a proved programme and its node count are the same for any
// number of threads whatever they are; they change only how fast a proof
// comes and how the bound falls on the way.
#pragma once

#include <cstddef>

namespace qor {

struct SearchTuning {
  // Nodes per round: enough to keep the workers busy, few enough that an
  // incumbent found in one round soon prunes the next.
  std::size_t roundNodes = 32;
  // The first node of a round dives to a leaf for a better incumbent; the
  // others go down only this far and leave the rest open, so that the
  // nodes searched are mostly those that hold the bound up.
  int shortDive = 4;
  // Pass tasks per round (threshold_passes.h), each up to
  // ExactOptions::taskWork: with the rounds' own nodes they keep eight
  // threads busy, and the passes, which find nearly all of the good
  // selections, take most of the work. A dive from the best node stops
  // after half of that, so that it holds the round up no longer than a
  // pass task, and leaves what it did not search open like the rest.
  std::size_t passTasks = 24;
  // A pass task also stops after this many nodes: where nodes are cheap,
  // tasks stay short and a round's threads end together; where they are
  // dear (tight budgets, long LP solves), the work cap comes first and a
  // pass still goes deep between rounds.
  long long passTaskNodes = 32;
  // The first pass's threshold lies below the root's bound by this fraction
  // of it, or by this many of the largest roundings of a total where that
  // is more; each later pass doubles the step.
  double passFirstStep = 1e-4;
  double passFirstStepRoundings = 4.0;
  // Nodes above this depth choose their branching candidate by solving
  // the LP of every child of every candidate the LP splits. Only the
  // root: the best-first order takes the shallow nodes early, and with
  // strong branching on them the first rounds of a tight problem took
  // seconds.
  int strongBranchDepth = 1;
  // The passes search the top of the tree again in every pass, where a
  // good choice of candidate pays many times over: they branch strongly
  // deeper.
  int passStrongBranchDepth = 4;
  // The most pivots of a node's LP solve, at the root and below it (a
  // solve stopped early only weakens the bound).
  int rootPivots = 100000;
  int nodePivots = 2000;
  // The repair of the Lagrangian selection costs some hundred
  // evaluations: at the root, and after every this many nodes' worth of
  // work, so that a task whose nodes are dear (long LP solves) repairs as
  // often as its nodes call for.
  long long repairNodes = 16;
  // Ties are searched apart once a step of the grid of the totals is at
  // least this fraction of the gap between the bound and the incumbent.
  // Measured on road problems of whole figures: with a gap of two or three
  // units, two searches proved in a fifth of the time of one; with the
  // figures ten times as large, one search took half the time of two.
  double coarseStep = 0.1;
};

}  // namespace qor
