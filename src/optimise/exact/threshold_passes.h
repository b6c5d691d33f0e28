// The passes of falling thresholds that the rounds (search_rounds.h) carry
// beside their best-first nodes: depth-first searches of the whole tree,
// each bounded at an artificial cutoff below the root's bound, the cutoff
// falling from pass to pass. They reach good selections long before the
// best-first order does; the best-first nodes keep the bound.
//
// A pass is cut into tasks by work, never by time: each round takes the
// next nodes of the pass in depth-first order, every task searches its
// node's subtree until its work cap and leaves what it has not searched,
// in order, for the next round. So what the passes find, and when the
// rounds learn of it, depends only on the problem, never on the number of
// threads or the machine's speed, and the passes use every thread.
#pragma once

#include <cstddef>
#include <vector>

#include "optimise/exact/search_tuning.h"
#include "optimise/exact/exact_search.h"
#include "optimise/exact/open_nodes.h"

namespace qor {

class ThresholdPasses {
 public:
  // Each task may do taskWork (ExactSearch::work), or search
  // tuning.passTaskNodes nodes, before it leaves the rest for the next
  // round.
  explicit ThresholdPasses(long long taskWork, const SearchTuning& tuning = SearchTuning())
      : taskWork_(taskWork), tuning_(tuning) {}

  // Starts the first pass below the root's bound from the root's children
  // (as the rounds' root task left them, in order); errNpv is the largest
  // rounding of a total. Here and below, level is the total a selection
  // must reach to matter (the incumbent's, or the next above it when ties
  // are cut off; -infinity without an incumbent).
  void Start(double rootBound, double errNpv, std::vector<OpenNode> rootChildren, double level);
  bool started() const { return started_; }
  // The pass searched every node that could reach the level it was last
  // given: the incumbent is the optimum.
  bool proved() const { return proved_; }

  // Moves up to n nodes, the next in depth-first order, to *tasks.
  void Take(std::size_t n, std::vector<OpenNode>* tasks);
  TaskPlan Plan() const;
  // What every task taken in one round left, in the order they were taken.
  // When that ends the pass, starts the next one or, when nothing it left
  // out can beat the incumbent, ends the passes with proved().
  void Merge(std::vector<TaskOutput*>& outputs, double level);

 private:
  void NextPass(double level);
  void Begin(double level);

  const long long taskWork_;
  const SearchTuning tuning_;
  bool started_ = false, proved_ = false;
  double errNpv_ = 0.0;
  double threshold_ = 0.0, step_ = 0.0;
  double deferred_ = 0.0, deferredTop_ = 0.0;
  // The nodes of this pass not yet searched: the next one last.
  std::vector<OpenNode> stack_;
  std::vector<OpenNode> rootChildren_;
};

}  // namespace qor
