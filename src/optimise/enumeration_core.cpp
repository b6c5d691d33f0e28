#include "optimise/enumeration_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "optimise/enumeration_odometer.h"

namespace qor {

// The vector kernel (enumeration_avx2.cpp); false when the processor cannot
// run it.
bool RunEnumerationAvx2(const odometer::Frame& f);

namespace {

// One lane at a time, the budgets in use only.
struct PlainKernel {
  struct Vector {
    float lane[kEnumerationLanes];
  };
  static Vector Load(const float* p, int budgets) {
    Vector v;
    for (int i = 0; i < budgets; ++i) v.lane[i] = p[i];
    return v;
  }
  static Vector Add(const Vector& v, const float* use, int budgets) {
    Vector sum;
    for (int i = 0; i < budgets; ++i) sum.lane[i] = v.lane[i] + use[i];
    return sum;
  }
  static bool Over(const Vector& v, const float* limit, int budgets) {
    for (int i = 0; i < budgets; ++i)
      if (v.lane[i] > limit[i]) return true;
    return false;
  }
  static void Store(float* p, const Vector& v, int budgets) {
    for (int i = 0; i < budgets; ++i) p[i] = v.lane[i];
  }
};

// Smallest float not below x.
float RoundUp(double x) {
  float f = static_cast<float>(x);
  if (static_cast<double>(f) < x) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

// Largest float not above x.
float RoundDown(double x) {
  float f = static_cast<float>(x);
  if (static_cast<double>(f) > x) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

// Fills fitLimit and fitTest. The binary32 sums of a completion differ from
// their exact values by at most half an ulp per addition, each of a sum no
// larger than the total of the largest magnitudes (2^-24 of it, or 2^-150
// below the normal range); the margin takes four times that, which also
// covers the double arithmetic here, and the limit is stepped one float
// lower still.
void BuildFitLimits(EnumerationTables* t) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const int levels = t->levels;
  bool finite = true;
  for (int j = 0; j < levels; ++j)
    for (int a = 0; a < t->alternatives[j]; ++a)
      for (int i = 0; i < t->budgets; ++i) finite = finite && std::isfinite(t->use[j][a][i]);
  t->fitTest = finite;
  for (int i = 0; i < kEnumerationLanes; ++i) {
    for (int j = 0; j < kMaxEnumerationLevels; ++j) t->fitLimit[j][i] = i < t->budgets ? -kInf : kInf;
    if (!finite || i >= t->budgets) continue;
    double highest[kMaxEnumerationLevels] = {};
    double magnitude = 0.0;
    for (int j = 0; j < levels; ++j) {
      double hi = -std::numeric_limits<double>::infinity(), largest = 0.0;
      for (int a = 0; a < t->alternatives[j]; ++a) {
        const double u = t->use[j][a][i];
        hi = std::max(hi, u);
        largest = std::max(largest, std::fabs(u));
      }
      highest[j] = hi;
      magnitude += largest;
    }
    // Far from overflow, so no partial sum can become infinite.
    if (!(magnitude < 0x1p100)) continue;
    double highestLater = 0.0;
    for (int j = levels - 1; j >= 0; --j) {
      highestLater += highest[j];
      const double remaining = levels - j;
      const double margin = remaining * (magnitude * 0x1p-22 + 0x1p-148);
      const double limit = static_cast<double>(t->slack[i]) - highestLater - margin;
      if (std::isnan(limit)) continue;
      t->fitLimit[j][i] = std::nextafter(RoundDown(limit), -kInf);
    }
  }
}

// Leaves out the budgets that no combination can exceed (their whole sums
// provably fit, fitLimit[0] at or above 0) and moves the others to the
// front, so that the kernels compare only budgets that may bind, in fewer
// registers. A budget left out never cut a combination off nor kept a
// prefix from the fit test, so the visit, the count and the winner stay as
// they were. One budget stays when none may bind.
void DropLooseBudgets(EnumerationTables* t) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  if (!t->fitTest) return;
  int kept = 0;
  for (int i = 0; i < t->budgets; ++i) {
    const bool loose = t->fitLimit[0][i] >= 0.0f;
    if (loose && !(kept == 0 && i == t->budgets - 1)) continue;
    if (kept != i) {
      for (int j = 0; j < kMaxEnumerationLevels; ++j) {
        for (int a = 0; a < kMaxAlternatives; ++a) t->use[j][a][kept] = t->use[j][a][i];
        t->threshold[j][kept] = t->threshold[j][i];
        t->fitLimit[j][kept] = t->fitLimit[j][i];
      }
      t->slack[kept] = t->slack[i];
    }
    ++kept;
  }
  for (int i = kept; i < t->budgets; ++i) {
    for (int j = 0; j < kMaxEnumerationLevels; ++j) {
      for (int a = 0; a < kMaxAlternatives; ++a) t->use[j][a][i] = 0.0f;
      t->threshold[j][i] = kInf;
      t->fitLimit[j][i] = kInf;
    }
    t->slack[i] = kInf;
  }
  t->budgets = kept;
}

}  // namespace

void BuildEnumerationTables(const OptimiserState& s, int budgets, EnumerationTables* t) {
  const int levels = s.candidateCount;
  t->levels = levels;
  t->budgets = budgets;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (int j = 0; j < kMaxEnumerationLevels; ++j) {
    t->alternatives[j] = j < levels ? s.candidateAlternatives(j + 1) : 0;
    for (int a = 0; a < kMaxAlternatives; ++a) {
      const bool used = j < levels && a < t->alternatives[j];
      t->npv[j][a] = used ? s.Candidate(j + 1, a + 1, 0) : 0.0f;
      for (int i = 0; i < kEnumerationLanes; ++i)
        t->use[j][a][i] = used && i < budgets ? s.Candidate(j + 1, a + 1, i + 1) : 0.0f;
    }
  }
  for (int i = 0; i < kEnumerationLanes; ++i) t->slack[i] = i < budgets ? s.slack(i + 1) : kInf;

  // Per level and lane: the most the later levels can free (their negative
  // minima) and the largest magnitudes, which bound the rounding error of
  // the sums still to come.
  for (int i = 0; i < kEnumerationLanes; ++i) {
    double lowest[kMaxEnumerationLevels] = {};
    double largest[kMaxEnumerationLevels] = {};
    for (int j = 0; j < levels; ++j) {
      double lo = 0.0, hi = 0.0;
      for (int a = 0; a < t->alternatives[j]; ++a) {
        const double u = t->use[j][a][i];
        lo = std::min(lo, u);
        hi = std::max(hi, std::fabs(u));
        if (std::isnan(u)) lo = hi = u;
      }
      lowest[j] = lo;
      largest[j] = hi;
    }
    double freedLater = 0.0, magnitudeLater = 0.0;
    double magnitudeSoFar = 0.0;
    for (int j = 0; j < levels; ++j) magnitudeSoFar += largest[j];
    for (int j = kMaxEnumerationLevels - 1; j >= 0; --j) {
      if (j >= levels || i >= budgets) {
        t->threshold[j][i] = i < budgets ? t->slack[i] : kInf;
        continue;
      }
      if (freedLater == 0.0) {
        t->threshold[j][i] = t->slack[i];  // no later level can free anything here
      } else {
        // magnitudeSoFar covers every partial and remaining sum; each of the
        // remaining additions rounds by at most half an ulp of it.
        const double remaining = levels - 1 - j;
        const double margin = magnitudeSoFar * remaining * 0x1p-22;
        const double bound = static_cast<double>(t->slack[i]) - freedLater + margin;
        t->threshold[j][i] = std::isnan(bound) ? kInf : RoundUp(bound);
      }
      freedLater += lowest[j];
      magnitudeLater += largest[j];
    }
    (void)magnitudeLater;
  }
  BuildFitLimits(t);
  DropLooseBudgets(t);
}

EnumerationProgress FreshProgress(const EnumerationTables& t) {
  EnumerationProgress p;
  for (int j = 0; j < t.levels; ++j) p.position[j] = t.alternatives[j];
  return p;
}

bool ProgressFits(const EnumerationTables& t, const EnumerationProgress& p) {
  if (p.dataPointCount < 0) return false;
  bool none = true, all = true;
  for (int j = 0; j < t.levels; ++j) {
    if (p.position[j] < 1 || p.position[j] > t.alternatives[j]) return false;
    if (p.bestPosition[j] < 0 || p.bestPosition[j] > t.alternatives[j]) return false;
    if (p.bestPosition[j] == 0) all = false; else none = false;
  }
  if (none) return p.bestNpv == EnumerationProgress().bestNpv;
  if (!all) return false;
  // The stored best must be this problem's: it fits and sums to bestNpv.
  float npv = 0.0f;
  float use[kEnumerationLanes] = {};
  for (int j = 0; j < t.levels; ++j) {
    const int a = p.bestPosition[j] - 1;
    npv = npv + t.npv[j][a];
    for (int i = 0; i < t.budgets; ++i) use[i] = use[i] + t.use[j][a][i];
  }
  for (int i = 0; i < t.budgets; ++i)
    if (use[i] > t.slack[i]) return false;
  return npv == p.bestNpv;
}

void RunEnumeration(const EnumerationTables& t, EnumerationProgress* p,
                    std::int64_t checkpointEvery, CheckpointFn checkpoint, void* context,
                    EnumerationKernel kernel, const EnumerationWatch* watch) {
  RunEnumerationPart(t, p, 0, checkpointEvery, checkpointEvery, checkpoint, context, kernel, watch);
}

void RunEnumerationPart(const EnumerationTables& t, EnumerationProgress* p, int fixedLevels,
                        std::int64_t checkpointEvery, std::int64_t firstCheckpoint,
                        CheckpointFn checkpoint, void* context, EnumerationKernel kernel,
                        const EnumerationWatch* watch) {
  if (t.levels < 1) return;
  odometer::Frame f{&t,
                    &p->dataPointCount,
                    &p->bestNpv,
                    p->bestPosition.data(),
                    p->position.data(),
                    checkpoint != nullptr ? checkpointEvery : 0,
                    checkpoint,
                    context,
                    p,
                    watch != nullptr && (watch->look != nullptr || watch->stop != nullptr)
                        ? watch
                        : nullptr};
  f.fixedLevels = fixedLevels;
  f.firstCheckpoint = firstCheckpoint;
  if (kernel != EnumerationKernel::kPlain && RunEnumerationAvx2(f)) return;
  odometer::Run<PlainKernel>(f);
}

}  // namespace qor
