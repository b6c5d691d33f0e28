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
  // Nodes above this depth choose the candidate they split by solving the
  // LP of each child of every candidate the LP splits; the passes, which
  // search the top of the tree again in every pass, do so at every depth.
  // Each candidate has two children (the branching rule), so a choice
  // costs two LP solves per fractional candidate, and it pays many times
  // over: on the road family of 400 x 17 x 24 the proofs took 1 to 2 s
  // with these depths, 3 to 12 s with 8 and 16, and most ran past 30 s
  // with 1 and 4.
  int strongBranchDepth = 16;
  int passStrongBranchDepth = 1 << 20;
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
  // Split a candidate in two where a better total can be (the branching
  // rule) rather than make a child per alternative.
  bool splitInTwo = true;
  // Cuts at the root (root_cuts.h): at most this many rounds, this many
  // cuts a round and this many cut rows in all (the LP's basis grows with
  // every row, and its work with the cube of the rows); the rounds end
  // once one lowers the bound by less than this fraction of it.
  int cutRounds = 20;
  int cutsPerRound = 8;
  int cutRows = 24;
  double cutRoundGain = 1e-7;
  // Whether the tree's nodes keep the cut rows, or the cuts serve only the
  // root's narrowing by reduced cost.
  bool keepCutRows = false;
  // The search starts again from a new root, narrowed by the incumbent
  // and cut afresh, once the incumbent has risen by this fraction of the
  // gap between the root's bound and the incumbent it began with; at most
  // this many times.
  double restartGain = 0.25;
  // Pairs of switches tried on each new incumbent (PrimalHeuristics::
  // ImproveByPairs): each costs a screen of every raising switch against
  // every freeing one.
  int pairSwitches = 16;
  int restarts = 8;
};

}  // namespace qor
