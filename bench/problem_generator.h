// Seeded generators of candidate tables for the exact method's benchmark
// and tests: problems shaped like a road agency's (400 projects, a
// do-nothing alternative and treatments of rising cost and falling
// incremental return at several start years, capital and recurrent budgets
// over 12 periods) and uncorrelated problems with tight budgets. The same
// seed gives the same problem on every platform: the random numbers are
// drawn by hand, not through the standard distributions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "optimise/optimiser_state.h"

namespace qor::bench {

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1p-53;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

struct GeneratedProblem {
  std::unique_ptr<OptimiserState> state = std::make_unique<OptimiserState>();
  int budgets = 0;
};

// The loose road family: 400 projects x 17 alternatives x 2 resources x 12
// periods. Alternative 1 does nothing (no NPV, routine upkeep that grows
// as the road wears); alternatives 2..17 are 4 treatments at 4 start
// years. Bigger treatments cost more capital, return less per unit of
// extra cost and lower the upkeep for longer; a later start loses NPV.
// Capital is limited in each period to a fifth of what every project's
// best treatment would need over all twelve periods (some 2.4 times a
// period's share, so it hardly binds), upkeep to the do-nothing level in
// the first two periods and a little below it later.
inline GeneratedProblem RoadLooseProblem(std::uint64_t seed, int projects = 400) {
  constexpr int kPeriods = 12, kTreatments = 4, kStarts = 4;
  constexpr double kCostFactor[kTreatments] = {1.0, 1.7, 2.6, 3.8};
  constexpr double kReturn[kTreatments] = {1.6, 2.5, 3.2, 3.6};  // falling increments
  constexpr int kStartPeriod[kStarts] = {1, 3, 6, 9};
  Random rng(seed);
  GeneratedProblem g;
  OptimiserState& o = *g.state;
  g.budgets = 2 * kPeriods;
  o.candidateCount = projects;
  std::vector<double> bestCapital(kPeriods, 0.0), upkeep(kPeriods, 0.0);
  for (int k = 1; k <= projects; ++k) {
    o.candidateProject(k) = k;
    o.candidateAlternatives(k) = 1 + kTreatments * kStarts;
    const double cost = 20.0 * std::exp(rng.Uniform(0.0, 3.0));  // 20 .. 400
    const double quality = rng.Uniform(0.35, 1.4);               // benefit per cost
    const double wear = rng.Uniform(0.02, 0.09);
    const double routine = cost * rng.Uniform(0.04, 0.10);
    auto routineAt = [&](int t) { return routine * (1.0 + wear * (t - 1)); };
    for (int t = 1; t <= kPeriods; ++t) {
      o.Candidate(k, 1, kPeriods + t) = static_cast<float>(routineAt(t));
      upkeep[t - 1] += routineAt(t);
    }
    double bestNpv = 0.0;
    int bestAlt = 1;
    for (int j = 0; j < kTreatments; ++j) {
      for (int s = 0; s < kStarts; ++s) {
        const int a = 2 + j * kStarts + s;
        const int start = kStartPeriod[s];
        const double delay = std::pow(0.93, start - 1) - 0.01 * wear * (start - 1) * 10.0;
        const double npv =
            cost * (quality * kReturn[j] - kCostFactor[j]) * delay * rng.Uniform(0.9, 1.1);
        o.Candidate(k, a, 0) = static_cast<float>(npv);
        const double capital = cost * kCostFactor[j];
        // The two biggest treatments spread their capital over two periods.
        if (j >= 2 && start < kPeriods) {
          o.Candidate(k, a, start) = static_cast<float>(0.6 * capital);
          o.Candidate(k, a, start + 1) = static_cast<float>(0.4 * capital);
        } else {
          o.Candidate(k, a, start) = static_cast<float>(capital);
        }
        for (int t = 1; t <= kPeriods; ++t) {
          const double u = t <= start ? routineAt(t)
                                      : routine * (1.0 - 0.15 * (j + 1)) *
                                            (1.0 + 0.3 * wear * (t - start));
          o.Candidate(k, a, kPeriods + t) = static_cast<float>(u);
        }
        if (npv > bestNpv) bestNpv = npv, bestAlt = a;
      }
    }
    for (int t = 1; t <= kPeriods; ++t) bestCapital[t - 1] += o.Candidate(k, bestAlt, t);
  }
  double demand = 0.0;
  for (double c : bestCapital) demand += c;
  for (int t = 1; t <= kPeriods; ++t) {
    o.slack(t) = static_cast<float>(0.2 * demand);
    o.slack(kPeriods + t) = static_cast<float>(upkeep[t - 1] * (t <= 2 ? 1.001 : 0.99));
  }
  return g;
}

// A draw of N(mean, sd) by Box and Muller, from two uniform draws.
inline double Normal(Random& rng, double mean, double sd) {
  const double u = 1.0 - rng.Uniform(0.0, 1.0);  // in (0, 1]
  const double v = rng.Uniform(0.0, 1.0);
  return mean + sd * std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
}

// The road family: 400 projects x 17 alternatives, 2 resources (capital,
// upkeep) x 12 one-year periods, every figure a whole number after scaling
// by 1000. Per project a size exp(N(0, 0.8)), a benefit-cost ratio of its
// cheapest treatment bcr0 = exp(N(0.6, 0.5)) and a routine upkeep of
// 0.05 size U(0.8, 1.2) a year. Alternative 1 does nothing: no NPV, no
// capital, the routine upkeep every year. Alternatives 2..17 are 4
// treatment types (cost factors 0.3, 1.0, 2.5, 5.0 of the size, relative
// benefit-cost ratios 1.0, 0.8, 0.6, 0.45) at start years 0, 2, 5, 8 of
// 0..11: cost = factor size U(0.9, 1.1), bcr = bcr0 sqrt(relative)
// U(0.85, 1.15), NPV = (bcr - 1) cost 0.92^start (1 - 0.03 start), capital
// 70 % in the start year and 30 % in the next, upkeep the routine before
// the start and 0.6 of it (the two big types) or 0.8 from the start. The
// capital limit of each period is 45 % of the mean per period of what
// every project's highest-NPV alternative needs; the upkeep limit of each
// period 98 % of what doing nothing everywhere needs, so that early
// treatments must bring the upkeep down.
inline GeneratedProblem RoadProblem(std::uint64_t seed, int projects = 400) {
  constexpr int kPeriods = 12, kTypes = 4, kStarts = 4;
  constexpr double kCostFactor[kTypes] = {0.3, 1.0, 2.5, 5.0};
  constexpr double kRelativeBcr[kTypes] = {1.0, 0.8, 0.6, 0.45};
  constexpr double kUpkeepFrom[kTypes] = {0.8, 0.8, 0.6, 0.6};
  constexpr int kStartYear[kStarts] = {0, 2, 5, 8};
  constexpr double kScale = 1000.0;
  Random rng(seed);
  GeneratedProblem g;
  OptimiserState& o = *g.state;
  g.budgets = 2 * kPeriods;
  o.candidateCount = projects;
  auto whole = [](double v) { return static_cast<float>(std::round(v * kScale)); };
  double bestCapital = 0.0;
  std::vector<double> doNothing(kPeriods, 0.0);
  for (int k = 1; k <= projects; ++k) {
    o.candidateProject(k) = k;
    o.candidateAlternatives(k) = 1 + kTypes * kStarts;
    const double size = std::exp(Normal(rng, 0.0, 0.8));
    const double bcr0 = std::exp(Normal(rng, 0.6, 0.5));
    const double routine = 0.05 * size * rng.Uniform(0.8, 1.2);
    for (int t = 1; t <= kPeriods; ++t) {
      o.Candidate(k, 1, kPeriods + t) = whole(routine);
      doNothing[t - 1] += o.Candidate(k, 1, kPeriods + t);
    }
    float bestNpv = 0.0f;
    int bestAlternative = 1;
    for (int j = 0; j < kTypes; ++j) {
      for (int s = 0; s < kStarts; ++s) {
        const int a = 2 + j * kStarts + s;
        const int start = kStartYear[s];
        const double cost = kCostFactor[j] * size * rng.Uniform(0.9, 1.1);
        const double bcr = bcr0 * std::sqrt(kRelativeBcr[j]) * rng.Uniform(0.85, 1.15);
        const double npv = (bcr - 1.0) * cost * std::pow(0.92, start) * (1.0 - 0.03 * start);
        o.Candidate(k, a, 0) = whole(npv);
        o.Candidate(k, a, start + 1) = whole(0.7 * cost);
        o.Candidate(k, a, start + 2) = whole(0.3 * cost);
        for (int t = 1; t <= kPeriods; ++t) {
          const double upkeep = t <= start ? routine : kUpkeepFrom[j] * routine;
          o.Candidate(k, a, kPeriods + t) = whole(upkeep);
        }
        if (o.Candidate(k, a, 0) > bestNpv) bestNpv = o.Candidate(k, a, 0), bestAlternative = a;
      }
    }
    for (int t = 1; t <= kPeriods; ++t) bestCapital += o.Candidate(k, bestAlternative, t);
  }
  for (int t = 1; t <= kPeriods; ++t) {
    o.slack(t) = static_cast<float>(std::round(0.45 * bestCapital / kPeriods));
    o.slack(kPeriods + t) = static_cast<float>(std::round(0.98 * doNothing[t - 1]));
  }
  return g;
}

// Every alternative uses every budget, NPV and uses drawn independently;
// each slack is 90 % of the candidates' summed mean use: the highest NPVs
// are far out of reach and few selections fit at all.
inline GeneratedProblem UncorrelatedProblem(std::uint64_t seed, int projects = 400,
                                            int alternatives = 17, int budgets = 24) {
  Random rng(seed);
  GeneratedProblem g;
  OptimiserState& o = *g.state;
  g.budgets = budgets;
  o.candidateCount = projects;
  std::vector<double> mean(budgets, 0.0);
  for (int k = 1; k <= projects; ++k) {
    o.candidateProject(k) = k;
    o.candidateAlternatives(k) = alternatives;
    for (int a = 1; a <= alternatives; ++a) {
      o.Candidate(k, a, 0) = static_cast<float>(std::floor(rng.Uniform(0.0, 1000.0)));
      for (int i = 1; i <= budgets; ++i) {
        const float u = static_cast<float>(std::floor(rng.Uniform(0.0, 100.0)));
        o.Candidate(k, a, i) = u;
        mean[i - 1] += u / alternatives;
      }
    }
  }
  for (int i = 1; i <= budgets; ++i) o.slack(i) = static_cast<float>(0.9 * mean[i - 1]);
  return g;
}

}  // namespace qor::bench
