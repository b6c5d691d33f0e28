// The seam for cuts: one Separator per cut family, all behind one
// interface, and the Separation that asks each of them in turn for the
// cuts the node's relaxation violates.
//
// A cut is a row over the alternatives, sum of coefficient x[k][a] <= rhs,
// valid for every selection that fits the budgets in binary32 (so it must
// hold with the capacities widened as ExactProblem::cap widens them)
// within the alternatives the node's domain allows. A new cut family goes
// into its own file beside this one as a class derived from Separator,
// registered with Separation::Add in AddRootCuts (root_cuts.h); its cuts
// become rows of the problem after the budget rows, before the workers
// start, with their basis slots kept in the node snapshots like the budget
// rows'.
#pragma once

#include <memory>
#include <vector>

#include "optimise/exact/domain.h"
#include "optimise/exact/exact_problem.h"
#include "optimise/exact/relaxation.h"

namespace qor {

struct Cut {
  struct Term {
    int k, a;
    double coefficient;
  };
  std::vector<Term> terms;
  double rhs = 0.0;
};

// What a separator sees of the node at depth d: the problem, the domain
// (its allowed alternatives and fixed sums) and the relaxation as its last
// solve left it (the basis, the multipliers and the reduced profits).
struct SeparationContext {
  const ExactProblem& problem;
  const Domain& domain;
  const Relaxation& relaxation;
  int d;
};

class Separator {
 public:
  virtual ~Separator() = default;
  // Appends to cuts the cuts of its family that the node's relaxation
  // violates; returns how many it appended.
  virtual int Separate(const SeparationContext& node, std::vector<Cut>* cuts) = 0;
};

class Separation {
 public:
  void Add(std::unique_ptr<Separator> separator) { separators_.push_back(std::move(separator)); }
  bool empty() const { return separators_.empty(); }
  // One round: every family in the order added; returns the cuts found.
  int Separate(const SeparationContext& node, std::vector<Cut>* cuts) {
    int found = 0;
    for (const auto& s : separators_) found += s->Separate(node, cuts);
    return found;
  }

 private:
  std::vector<std::unique_ptr<Separator>> separators_;
};

}  // namespace qor
