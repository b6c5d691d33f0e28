#include "optimise/network_bound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "optimise/rounding_allowance.h"

namespace qor {

double NetworkBound(double candidateBound, const OptimiserState& o,
                    const std::vector<float>& fixedNpv) {
  // The largest magnitude each project adds, in project order.
  std::vector<double> largest(fixedNpv.size(), 0.0);
  int lowest = std::numeric_limits<int>::max();
  double fixed = 0.0;
  for (std::size_t i = 0; i < fixedNpv.size(); ++i) {
    const float v = fixedNpv[i];
    fixed += v;
    largest[i] = std::fabs(static_cast<double>(v));
    if (v != 0.0f && std::isfinite(v)) lowest = std::min(lowest, LowestBit(v));
  }
  std::vector<double> candidateLargest;
  for (int k = 1; k <= std::min(o.candidateCount, kMaxProjects); ++k) {
    double most = 0.0;
    for (int a = 1; a <= std::clamp(o.candidateAlternatives(k), 1, kMaxAlternatives); ++a) {
      const float v = o.Candidate(k, a, 0);
      most = std::max(most, std::fabs(static_cast<double>(v)));
      if (v != 0.0f && std::isfinite(v)) lowest = std::min(lowest, LowestBit(v));
    }
    candidateLargest.push_back(most);
    const std::size_t p = static_cast<std::size_t>(o.candidateProject(k));
    if (p >= 1 && p <= largest.size()) {
      largest[p - 1] = std::max(largest[p - 1], most);
    } else {
      largest.push_back(most);
    }
  }
  const double bound = candidateBound + fixed;
  if (lowest == std::numeric_limits<int>::max()) return bound;  // every figure 0
  // The network sum may round up from the exact total, and the exact total
  // of the candidates may lie above their binary32 total that the search
  // bounds; where neither sum can round, nothing is added.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  bool exact = true;
  const double network = SumErrorBound(largest, lowest, kInf, &exact);
  const double candidates = SumErrorBound(candidateLargest, lowest, kInf, &exact);
  return exact ? bound : bound + network + candidates;
}

double ShownBound(double bound, float networkNpv) {
  return std::max(bound, static_cast<double>(networkNpv));
}

double GapPercent(double bound, float networkNpv) {
  if (networkNpv == 0.0f) return 0.0;
  return 100.0 * (ShownBound(bound, networkNpv) - networkNpv) / std::fabs(networkNpv);
}

}  // namespace qor
