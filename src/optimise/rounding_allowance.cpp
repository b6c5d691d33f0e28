#include "optimise/rounding_allowance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qor {

int LowestBit(float v) {
  int e;
  const double f = std::frexp(static_cast<double>(v), &e);
  const auto mantissa = static_cast<std::int64_t>(std::ldexp(std::fabs(f), 24));
  return e - 24 + __builtin_ctzll(static_cast<std::uint64_t>(mantissa));
}

// Each addition rounds by at most half an ulp of its exact result, whose
// magnitude is at most the sum of the first j largest magnitudes plus the
// error so far, and at most about `ceiling` when that bounds every partial
// sum of the selections that matter; a candidate whose figures are all
// zero adds nothing and rounds nothing. No error at all when every figure
// is a multiple of 2^lowest and no partial sum can reach 2^24 of those
// steps, as with whole numbers. The last term covers the rounding of the
// bounds' own double arithmetic.
double SumErrorBound(const std::vector<double>& largest, int lowest, double ceiling,
                     bool* exact) {
  double prefix = 0.0, error = 0.0;
  // A result at most the ceiling may come from an exact sum a rounding above it.
  const double reachCap = ceiling * (1.0 + 0x1p-23);
  for (double v : largest) {
    prefix += v;
    if (v == 0.0) continue;
    const double reach = std::min(prefix + error, reachCap);
    if (!(reach > 0.0)) continue;
    int e;
    std::frexp(reach, &e);  // reach < 2^e: half an ulp is at most 2^(e-25)
    error += std::ldexp(1.0, std::max(e - 25, -150));
  }
  const double margin = 1e-9 * (prefix + 1.0);
  if (prefix <= std::ldexp(1.0, lowest + 24)) return margin;
  *exact = false;
  return error * (1.0 + 1e-6) + margin;
}

// A partial sum of a selection whose total is at most `total`: at most the
// largest magnitudes so far, at least the least figures so far, and at most
// the total less the least figures still to come.
double SelectionErrorBound(const double* largest, const double* least, int n, double total) {
  double rest = 0.0;
  for (int k = 0; k < n; ++k) rest += least[k];
  double prefix = 0.0, leastSoFar = 0.0, error = 0.0;
  for (int k = 0; k < n; ++k) {
    rest -= least[k];
    prefix += largest[k];
    leastSoFar += least[k];
    if (largest[k] == 0.0) continue;
    const double reach =
        std::min(prefix, std::max(total - rest, -leastSoFar) + 1e-9 * prefix) + error;
    if (!(reach > 0.0)) continue;
    int e;
    std::frexp(reach, &e);
    error += std::ldexp(1.0, std::max(e - 25, -150));
  }
  return error * (1.0 + 1e-6) + 1e-9 * (prefix + 1.0);
}

}  // namespace qor
