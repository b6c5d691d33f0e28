// Writes one generated problem twice: as a CPLEX LP file for the open MIP
// solvers and as the commands that type the same problem into qor32, so
// that every solver of bench/solvers_side_by_side.sh sees the very same
// figures.
//
//   write_instance family seed prefix      writes prefix.lp and prefix.txt
//
// Families: road, road_loose and tight (bench/problem_generator.h as they
// stand; road is whole numbers already and keeps its figures as they are),
// tight100 (the tight family at 100 candidates of 10 alternatives under 10
// budgets), uncorrelated (the tight family with every limit at the
// candidates' mean use instead of 90 % of it), classical (shaped like the published
// multiple-choice multidimensional knapsack sets: 50 to 400 groups of 10
// items under 10 or 20 constraints, weights uniform in 0..99, every
// capacity 90 % of the groups' summed mean weight, so the lightest items
// fit and the most profitable do not; profits correlated with the weights
// on even seeds and uncorrelated on odd ones), correlated100 (classical,
// always correlated, at 100 groups under 10 constraints).
//
// Every figure is rounded to a whole number, the uses and limits scaled
// first so that no limit exceeds 9999: a limit line of 12 periods then fits
// the 72 columns of a command's area, and every binary32 sum qor32 makes is
// exact, so its NPV is the LP's objective.
//
// The commands use one-year periods 1..P, one or two resources (two when
// there are more than 12 budgets), no discounting, and put each
// alternative's NPV on the benefits (or costs) of its first year, its use
// of budget (r, t) on quantity r of year t.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../problem_generator.h"

namespace {

using qor::OptimiserState;
using qor::bench::GeneratedProblem;
using qor::bench::Random;

// Sizes and data kind follow the seed unless given (groups > 0).
GeneratedProblem Classical(std::uint64_t seed, int groups = 0, int budgets = 0,
                           bool correlated = false) {
  constexpr int kGroups[] = {50, 100, 200, 400};
  constexpr int kItems = 10, kRange = 100;
  Random rng(seed);
  GeneratedProblem g;
  OptimiserState& o = *g.state;
  if (groups <= 0) {
    groups = kGroups[(seed / 2) % 4];
    budgets = seed % 4 < 2 ? 10 : 20;
    correlated = seed % 2 == 0;
  }
  g.budgets = budgets;
  o.candidateCount = groups;
  for (int k = 1; k <= groups; ++k) {
    o.candidateProject(k) = k;
    o.candidateAlternatives(k) = kItems;
    for (int a = 1; a <= kItems; ++a) {
      int total = 0;
      for (int i = 1; i <= g.budgets; ++i) {
        const int w = rng.Below(kRange);
        o.Candidate(k, a, i) = static_cast<float>(w);
        total += w;
      }
      const int profit = correlated ? total / g.budgets * 10 + rng.Below(10 * kRange / 10)
                                    : rng.Below(10 * kRange);
      o.Candidate(k, a, 0) = static_cast<float>(profit);
    }
  }
  for (int i = 1; i <= g.budgets; ++i) {
    double mean = 0.0;
    for (int k = 1; k <= groups; ++k)
      for (int a = 1; a <= kItems; ++a) mean += o.Candidate(k, a, i) / kItems;
    o.slack(i) = static_cast<float>(std::floor(0.9 * mean));
  }
  return g;
}

bool Make(const std::string& family, std::uint64_t seed, GeneratedProblem* g) {
  if (family == "road") {
    *g = qor::bench::RoadProblem(seed);
  } else if (family == "road_loose") {
    *g = qor::bench::RoadLooseProblem(seed);
  } else if (family == "tight") {
    *g = qor::bench::UncorrelatedProblem(seed);
  } else if (family == "tight100") {
    *g = qor::bench::UncorrelatedProblem(seed, 100, 10, 10);
  } else if (family == "uncorrelated") {
    *g = qor::bench::UncorrelatedProblem(seed);
    for (int i = 1; i <= g->budgets; ++i) g->state->slack(i) = g->state->slack(i) / 0.9f;
  } else if (family == "classical") {
    *g = Classical(seed);
  } else if (family == "correlated100") {
    *g = Classical(seed, 100, 10, true);
  } else {
    return false;
  }
  return true;
}

// Whole figures; unless the family is whole already, the limits scaled
// with the uses so that they fit a field of four digits.
void Round(GeneratedProblem* g, bool scaled) {
  OptimiserState& o = *g->state;
  double top = 0.0;
  for (int i = 1; i <= g->budgets; ++i) top = std::max(top, static_cast<double>(o.slack(i)));
  const double scale = scaled && top > 9999.0 ? 9999.0 / top : 1.0;
  for (int k = 1; k <= o.candidateCount; ++k)
    for (int a = 1; a <= o.candidateAlternatives(k); ++a) {
      o.Candidate(k, a, 0) = std::round(o.Candidate(k, a, 0));
      for (int i = 1; i <= g->budgets; ++i)
        o.Candidate(k, a, i) = std::round(o.Candidate(k, a, i) * scale);
    }
  // A limit set at the do-nothing level (the road family's upkeep) must
  // still hold the rounded uses of doing nothing.
  for (int i = 1; i <= g->budgets; ++i) {
    double lowest = 0.0;
    for (int k = 1; k <= o.candidateCount; ++k) {
      float least = o.Candidate(k, 1, i);
      for (int a = 2; a <= o.candidateAlternatives(k); ++a)
        least = std::min(least, o.Candidate(k, a, i));
      lowest += least;
    }
    o.slack(i) = static_cast<float>(std::max(std::floor(o.slack(i) * scale), lowest));
  }
}

void WriteLp(const GeneratedProblem& g, std::FILE* f) {
  const OptimiserState& o = *g.state;
  auto terms = [&](int i, const char* name, const char* sense, double rhs) {
    std::fprintf(f, " %s:", name);
    int n = 0;
    for (int k = 1; k <= o.candidateCount; ++k)
      for (int a = 1; a <= o.candidateAlternatives(k); ++a) {
        const double c = i < 0 ? 1.0 : o.Candidate(k, a, i);
        if (c == 0.0 && i != 0) continue;
        std::fprintf(f, " %+.0f x%d_%d", c, k, a);
        if (++n % 8 == 0) std::fprintf(f, "\n  ");
      }
    if (n == 0) std::fprintf(f, " 0 x1_1");  // a budget nothing uses: GLPK wants a term
    if (sense != nullptr) std::fprintf(f, " %s %.0f", sense, rhs);
    std::fprintf(f, "\n");
  };
  std::fprintf(f, "Maximize\n");
  terms(0, "npv", nullptr, 0.0);
  std::fprintf(f, "Subject To\n");
  for (int k = 1; k <= o.candidateCount; ++k) {
    std::fprintf(f, " one%d:", k);
    for (int a = 1; a <= o.candidateAlternatives(k); ++a) std::fprintf(f, " + x%d_%d", k, a);
    std::fprintf(f, " = 1\n");
  }
  for (int i = 1; i <= g.budgets; ++i) {
    const std::string name = "b" + std::to_string(i);
    terms(i, name.c_str(), "<=", o.slack(i));
  }
  std::fprintf(f, "Binary\n");
  for (int k = 1; k <= o.candidateCount; ++k)
    for (int a = 1; a <= o.candidateAlternatives(k); ++a) std::fprintf(f, " x%d_%d\n", k, a);
  std::fprintf(f, "End\n");
}

void WriteCommands(const GeneratedProblem& g, std::FILE* f) {
  const OptimiserState& o = *g.state;
  const int resources = g.budgets > qor::kMaxPeriods ? 2 : 1;
  const int periods = g.budgets / resources;
  std::fprintf(f, "TIME PERI");
  for (int t = 1; t <= periods; ++t) std::fprintf(f, " %d %d", t, t);
  std::fprintf(f, "\nDISC RATE 0\n");
  const char* limitWord[] = {"CAPI", "RECU"};
  for (int r = 0; r < 2; ++r) {
    std::fprintf(f, "%s", limitWord[r]);
    // A second resource the problem lacks gets limits nothing reaches. A
    // line that would pass column 72 goes on on the next, which a number
    // begins.
    int column = 4;
    for (int t = 1; t <= periods; ++t) {
      char text[32];
      const int n = std::snprintf(text, sizeof text, "%.0f",
                                  r < resources ? o.slack(r * periods + t) : 9999.0f);
      if (column + 1 + n > 72) {
        std::fprintf(f, "\n%s", text);
        column = n;
      } else {
        std::fprintf(f, " %s", text);
        column += 1 + n;
      }
    }
    std::fprintf(f, "\n");
  }
  for (int k = 1; k <= o.candidateCount; ++k) {
    std::fprintf(f, "PROJ P%03d MAIN\n", k);
    for (int a = 1; a <= o.candidateAlternatives(k); ++a) {
      std::fprintf(f, "ALTE A%02d\n", a);
      const float npv = o.Candidate(k, a, 0);
      for (int t = 1; t <= periods; ++t) {
        const float costs = t == 1 && npv < 0.0f ? -npv : 0.0f;
        const float benefits = t == 1 && npv > 0.0f ? npv : 0.0f;
        const float q1 = o.Candidate(k, a, t);
        const float q2 = resources == 2 ? o.Candidate(k, a, periods + t) : 0.0f;
        if (costs == 0.0f && benefits == 0.0f && q1 == 0.0f && q2 == 0.0f) continue;
        std::fprintf(f, "ANNU VALU %d %.0f %.0f %.0f %.0f\n", t, costs, benefits, q1, q2);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  GeneratedProblem g;
  if (argc != 4 || !Make(argv[1], std::strtoull(argv[2], nullptr, 10), &g)) {
    std::fprintf(stderr,
                 "usage: write_instance road|road_loose|uncorrelated|tight|tight100|classical|"
                 "correlated100 seed prefix\n");
    return 2;
  }
  Round(&g, std::string(argv[1]) != "road");
  const std::string prefix = argv[3];
  std::FILE* lp = std::fopen((prefix + ".lp").c_str(), "w");
  std::FILE* commands = std::fopen((prefix + ".txt").c_str(), "w");
  if (lp == nullptr || commands == nullptr) return 1;
  WriteLp(g, lp);
  WriteCommands(g, commands);
  std::printf("%d %d\n", g.state->candidateCount, g.budgets);
  return std::fclose(lp) == 0 && std::fclose(commands) == 0 ? 0 : 1;
}
