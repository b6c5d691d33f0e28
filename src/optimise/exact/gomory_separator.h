// Gomory mixed-integer cuts from the rows of the root LP's tableau.
//
// A row of the tableau, with the candidates' keys put in through their
// choice rows, is an equation over the non-key alternatives (0 or 1) and
// the rows' slacks (whole numbers on a row of whole figures, else
// continuous) that every selection satisfies; where its basic
// alternative takes a fractional value, the Gomory function of the row
// gives an inequality that every selection satisfies and the LP's point
// does not. The slacks are then put back in terms of the alternatives, so
// the cut is a row like a budget's: a use per alternative and a limit.
//
// The rounding of the double arithmetic is bounded term by term and the
// limit widened by it, so a cut never takes away a selection that fits
// the budgets in binary32 within the domain's allowed alternatives. Only
// the root's domain is meant: a cut made at a deeper node would hold only
// in its subtree.
#pragma once

#include <vector>

#include "optimise/exact/separator.h"

namespace qor {

class GomorySeparator : public Separator {
 public:
  // Rows whose basic alternative lies within this of a whole number make
  // no cut: the Gomory function divides by the distance.
  static constexpr double kLeastFraction = 0.01;

  int Separate(const SeparationContext& node, std::vector<Cut>* cuts) override;
};

}  // namespace qor
