// The allowances the exact search makes for binary32 rounding. Its bounds
// work in double, but a selection's total and uses are binary32 sums in
// candidate order; these say how far such a sum can lie from the exact one,
// so that widening a capacity or a bound by them never cuts off a selection
// that the binary32 test would accept.
#pragma once

#include <vector>

namespace qor {

// The exponent of the lowest set bit of v. REQUIRES: v finite, not zero.
int LowestBit(float v);

// Largest error of a binary32 sum in candidate order, whatever the choice:
// largest[k] is the largest magnitude candidate k can add, every figure is
// a multiple of 2^lowest, and `ceiling` bounds every partial sum of the
// selections that matter (infinity when nothing does). Clears *exact when
// the sum may round; leaves it alone otherwise.
double SumErrorBound(const std::vector<double>& largest, int lowest, double ceiling,
                     bool* exact);

// The same for the NPV total of a node's selections whose exact total is
// at most `total`: largest[k] and least[k] are the largest magnitude and
// the least figure candidate k can add there (k = 0..n-1).
double SelectionErrorBound(const double* largest, const double* least, int n, double total);

}  // namespace qor
