#include "optimise/branch_and_bound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "base/channels.h"
#include "base/output.h"
#include "base/session.h"
#include "optimise/heuristic.h"
#include "optimise/mckp_lp.h"
#include "optimise/optimiser_state.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {
namespace {

const Layout kProved(R"t((' ','OPTIMUM PROVED AFTER ',I11,' NODES SEARCHED',/))t");
const Layout kStopped(
    R"t((' ','SEARCH STOPPED: BEST NPV = ',F15.2,', BOUND = ',F15.2,', GAP = ',F8.3,' PERCENT',/))t");
const Layout kNoneFits(R"t((' ','NO SELECTION FITS EVERY BUDGET: NO ALTERNATIVE IS CHOSEN',/))t");
const Layout kStoppedNoneFound(
    R"t((' ','SEARCH STOPPED BEFORE A SELECTION THAT FITS EVERY BUDGET WAS FOUND',/))t");
const Layout kNotFinite(
    R"t((' ','*** CANDIDATE FIGURES ARE NOT ALL FINITE NUMBERS ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t");

constexpr int kAlt = kMaxAlternatives;
constexpr double kInf = std::numeric_limits<double>::infinity();

using Clock = std::chrono::steady_clock;

// Nodes above this depth choose their branching candidate by solving the
// LP of every child of every candidate the LP splits.
constexpr int kStrongBranchDepth = 4;

// The binary32 test of the enumeration: sums in candidate order, the
// complete sums against the slack. choice[k] is 1-based for k = 1..K.
bool FitsExactly(const OptimiserState& o, int K, int m, const std::int32_t* choice,
                 float* total) {
  float npv = 0.0f;
  float use[kMaxBudgets] = {};
  for (int k = 0; k < K; ++k) {
    const float* row = o.candidateTable[k][choice[k + 1] - 1];
    npv = npv + row[0];
    for (int i = 0; i < m; ++i) use[i] = use[i] + row[i + 1];
  }
  for (int i = 0; i < m; ++i)
    if (use[i] > o.slack(i + 1)) return false;
  *total = npv;
  return true;
}

// The enumeration visits the lexicographically greatest of equal totals
// first.
bool LexGreater(const std::int32_t* a, const std::int32_t* b, int K) {
  for (int k = 1; k <= K; ++k)
    if (a[k] != b[k]) return a[k] > b[k];
  return false;
}

// The exponent of the lowest set bit of v (v finite, not zero).
int LowestBit(float v) {
  int e;
  const double f = std::frexp(static_cast<double>(v), &e);
  const auto mantissa = static_cast<std::int64_t>(std::ldexp(std::fabs(f), 24));
  return e - 24 + __builtin_ctzll(static_cast<std::uint64_t>(mantissa));
}

// Largest error of a binary32 sum in candidate order, whatever the choice.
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

class Solver {
 public:
  Solver(const OptimiserState& o, int m, const ExactOptions& options)
      : o_(o), K_(o.candidateCount), mAll_(m), options_(options) {}

  ExactResult Run();

 private:
  struct TrailEntry {
    int k;
    std::uint32_t mask;
    int fixed;
  };
  struct Child {
    double bound;
    int a;
  };

  bool Prepare();
  void LinkIdenticalCandidates();
  bool Restrict(int d, int k, std::uint32_t mask, bool* changed);
  double* W(int k, int a) { return &w_[(static_cast<std::size_t>(k) * kAlt + a) * m_]; }
  double P(int k, int a) const { return p_[static_cast<std::size_t>(k) * kAlt + a]; }
  // No selection of a node with this bound totals as much as the
  // incumbent, or the bound is below this pass's threshold (the node is
  // left for a later pass).
  bool Prunes(double bound, double err) {
    if (haveBest_ && bound + err < best_) return true;
    if (!(bound < threshold_)) return false;
    deferred_ = std::max(deferred_, bound);
    deferredTop_ = std::max(deferredTop_, bound + err);
    return true;
  }
  // None totals more: only an equal total that the enumeration visits
  // before the incumbent could still replace it.
  bool NoBetter(double bound, double err) const { return haveBest_ && bound + err < bestNextUp_; }

  void Fix(int d, int k, int a);
  void Remove(int k, int a);
  void Undo(std::size_t mark);
  bool Propagate(int d, bool* changed);
  double Evaluate(int d, const double* lambda);
  double Bound(int d, int maxPivots);
  int RestrictToEarlierTies(int d);
  bool ReducedCostFix(int d, double bound);
  void TrySelection(const std::int32_t* choice);
  void TryLagrangianSelection();
  void ImproveBySwitches();
  void RepairLagrangianSelection();
  void Search(int d);
  double ChildBound(int d, int k, int a);
  int StrongBranch(int d, double bound, int* k, Child* children);
  bool CheckStop(int d);
  double OpenBound(int d) const;

  const OptimiserState& o_;
  // The budgets, and the rows of them the bounds work on (rows_[r] is the
  // budget of row r); a row no selection can exceed is left out.
  const int K_, mAll_;
  int m_ = 0;
  std::vector<int> rows_;
  const ExactOptions& options_;

  // The problem in double: NPV p_[k*17+a], use w_[(k*17+a)*m+i], and the
  // capacities: slack widened by the largest rounding of a use sum.
  std::vector<int> count_;
  std::vector<double> p_, w_, cap_;
  // The slack narrowed by the same error: a selection within it surely
  // fits in binary32, so the primal heuristics aim at it.
  std::vector<double> safe_;
  double errNpv_ = 0.0;
  // The least total any selection of the node can have (last evaluation).
  double lowestTotal_ = 0.0;

  // Search state. allowed_[k]: bit a set while alternative a may be taken;
  // fixed_[k]: the alternative, or -1 while k is free.
  std::vector<std::uint32_t> allowed_;
  std::vector<int> fixed_;
  std::vector<TrailEntry> trail_;
  int freeCount_ = 0;
  // Per depth: the use and NPV of the fixed candidates, the multipliers,
  // and for the stopping bound the best unexplored sibling and the node's
  // own bound.
  std::vector<double> fixedUse_, fixedNpv_, lambda_;
  std::vector<double> nextSibling_, nodeBound_;
  // Per depth: how far a binary32 total of the node's selections can lie
  // above the exact one.
  std::vector<double> errAt_;
  // Scratch of the last evaluation: reduced profits, the best allowed
  // alternative and its reduced profit per candidate.
  std::vector<double> rp_, bestRp_, npvLargest_, npvLeast_;
  double lastError_ = 0.0;
  std::vector<int> argmax_;
  std::vector<double> minUse_;  // K*m scratch of Propagate
  // When every binary32 sum is exact, candidates with identical figures
  // can trade their alternatives without changing any total, and the
  // enumeration's first optimum gives the earlier of them alternatives at
  // least as high: nextSame_[k] is the next candidate identical to k, or -1.
  std::vector<int> nextSame_;
  // The LP relaxation and its basis per depth (a child starts from its
  // parent's).
  std::unique_ptr<MckpLp> lp_;
  std::vector<LpBasis> basis_;

  bool haveBest_ = false;
  float best_ = 0.0f;
  double bestNextUp_ = 0.0;  // the binary32 number after best_
  std::vector<std::int32_t> bestChoice_, scratchChoice_;

  long long nodes_ = 0;
  bool stopped_ = false;
  double stopBound_ = -kInf;
  // The root's bound with the binary32 allowance: it holds for every
  // selection, also before the search has left the root.
  double rootBound_ = kInf;
  // The search runs in passes of falling thresholds: a pass explores only
  // nodes bounded at or above threshold_ and keeps the highest bound it
  // left out, so the early passes find the best selections with little
  // work and the reduced-cost fixing of every pass is as strong as an
  // incumbent at the threshold would make it.
  double threshold_ = -kInf;
  double deferred_ = -kInf;
  double deferredTop_ = -kInf;  // the same with the binary32 allowance
  Clock::time_point start_, nextProgress_;
};

bool Solver::Prepare() {
  count_.assign(K_, 0);
  std::vector<double> largestNpv(K_, 0.0);
  std::vector<std::vector<double>> largestUse(mAll_, std::vector<double>(K_, 0.0));
  // Rows without a negative need: their partial sums only grow, so in a
  // selection that fits none exceeds the slack.
  std::vector<char> rising(mAll_, 1);
  // Per row: the most any selection can use, each candidate at its
  // heaviest alternative.
  std::vector<double> heaviest(mAll_, 0.0);
  constexpr int kNoBit = 100000;  // no figure but zero: every sum exact
  int lowest[kMaxBudgets + 1];
  std::fill(lowest, lowest + mAll_ + 1, kNoBit);
  for (int k = 0; k < K_; ++k) {
    count_[k] = std::clamp<int>(o_.candidateAlternatives(k + 1), 0, kAlt);
    std::vector<double> most(mAll_, -kInf);
    for (int a = 0; a < count_[k]; ++a) {
      const float* row = o_.candidateTable[k][a];
      for (int i = 0; i <= mAll_; ++i) {
        if (!std::isfinite(row[i])) return false;
        if (row[i] != 0.0f) lowest[i] = std::min(lowest[i], LowestBit(row[i]));
      }
      largestNpv[k] = std::max(largestNpv[k], std::fabs(static_cast<double>(row[0])));
      for (int i = 0; i < mAll_; ++i) {
        largestUse[i][k] = std::max(largestUse[i][k], std::fabs(static_cast<double>(row[i + 1])));
        most[i] = std::max(most[i], static_cast<double>(row[i + 1]));
        if (row[i + 1] < 0.0f) rising[i] = 0;
      }
    }
    for (int i = 0; i < mAll_ && count_[k] > 0; ++i) heaviest[i] += most[i];
  }
  // A row that no selection can exceed, even after binary32 rounding, is
  // left out of the bounds; the final test still sums every row.
  bool exact = true;
  std::vector<double> capAll(mAll_), safeAll(mAll_);
  rows_.clear();
  for (int i = 0; i < mAll_; ++i) {
    if (!std::isfinite(o_.slack(i + 1))) return false;
    const double ceiling = rising[i] ? std::fabs(static_cast<double>(o_.slack(i + 1))) : kInf;
    const double error = SumErrorBound(largestUse[i], lowest[i + 1], ceiling, &exact);
    capAll[i] = static_cast<double>(o_.slack(i + 1)) + error;
    safeAll[i] = static_cast<double>(o_.slack(i + 1)) - error;
    if (!(heaviest[i] <= safeAll[i])) rows_.push_back(i);
  }
  if (rows_.empty()) rows_.push_back(0);  // the bounds want one row
  m_ = static_cast<int>(rows_.size());
  cap_.assign(m_, 0.0);
  safe_.assign(m_, 0.0);
  for (int r = 0; r < m_; ++r) cap_[r] = capAll[rows_[r]], safe_[r] = safeAll[rows_[r]];
  p_.assign(static_cast<std::size_t>(K_) * kAlt, 0.0);
  w_.assign(static_cast<std::size_t>(K_) * kAlt * m_, 0.0);
  for (int k = 0; k < K_; ++k) {
    for (int a = 0; a < count_[k]; ++a) {
      const float* row = o_.candidateTable[k][a];
      p_[k * kAlt + a] = row[0];
      for (int r = 0; r < m_; ++r) W(k, a)[r] = row[rows_[r] + 1];
    }
  }
  nextSame_.assign(K_, -1);
  errNpv_ = SumErrorBound(largestNpv, lowest[0], kInf, &exact);
  if (exact) LinkIdenticalCandidates();

  allowed_.assign(K_, 0);
  fixed_.assign(K_, -1);
  for (int k = 0; k < K_; ++k) allowed_[k] = (1u << count_[k]) - 1u;
  freeCount_ = K_;
  const std::size_t levels = static_cast<std::size_t>(K_) + 2;
  fixedUse_.assign(levels * m_, 0.0);
  fixedNpv_.assign(levels, 0.0);
  lambda_.assign(levels * m_, 0.0);
  nextSibling_.assign(levels, -kInf);
  nodeBound_.assign(levels, -kInf);
  errAt_.assign(levels, 0.0);
  rp_.assign(static_cast<std::size_t>(K_) * kAlt, 0.0);
  bestRp_.assign(K_, 0.0);
  npvLargest_.assign(K_, 0.0);
  npvLeast_.assign(K_, 0.0);
  argmax_.assign(K_, 0);
  minUse_.assign(static_cast<std::size_t>(K_) * m_, 0.0);
  bestChoice_.assign(K_ + 1, 0);
  scratchChoice_.assign(K_ + 1, 0);
  lp_ = std::make_unique<MckpLp>(K_, m_, kAlt, count_.data(), p_.data(), w_.data(), cap_.data());
  basis_.resize(levels);
  return true;
}

void Solver::LinkIdenticalCandidates() {
  std::vector<int> order(K_);
  for (int k = 0; k < K_; ++k) order[k] = k;
  const std::size_t row = static_cast<std::size_t>(mAll_ + 1);
  auto compare = [&](int x, int y) {  // -1, 0, 1 on the figures, then by index
    if (count_[x] != count_[y]) return count_[x] < count_[y] ? -1 : 1;
    for (int a = 0; a < count_[x]; ++a) {
      const float* fx = o_.candidateTable[x][a];
      const float* fy = o_.candidateTable[y][a];
      for (std::size_t i = 0; i < row; ++i)
        if (fx[i] != fy[i]) return fx[i] < fy[i] ? -1 : 1;
    }
    return 0;
  };
  std::sort(order.begin(), order.end(), [&](int x, int y) {
    const int c = compare(x, y);
    return c != 0 ? c < 0 : x < y;
  });
  for (int j = 0; j + 1 < K_; ++j)
    if (compare(order[j], order[j + 1]) == 0) nextSame_[order[j]] = order[j + 1];
}

void Solver::Fix(int d, int k, int a) {
  trail_.push_back({k, allowed_[k], fixed_[k]});
  allowed_[k] = 1u << a;
  fixed_[k] = a;
  --freeCount_;
  double* use = &fixedUse_[static_cast<std::size_t>(d) * m_];
  const double* wa = W(k, a);
  for (int i = 0; i < m_; ++i) use[i] += wa[i];
  fixedNpv_[d] += P(k, a);
}

// Keeps only the alternatives of k in mask; false when none is left.
bool Solver::Restrict(int d, int k, std::uint32_t mask, bool* changed) {
  if ((allowed_[k] & ~mask) == 0) return true;
  if ((allowed_[k] & mask) == 0) return false;
  trail_.push_back({k, allowed_[k], fixed_[k]});
  allowed_[k] &= mask;
  if ((allowed_[k] & (allowed_[k] - 1)) == 0) Fix(d, k, __builtin_ctz(allowed_[k]));
  *changed = true;
  return true;
}

void Solver::Remove(int k, int a) {
  trail_.push_back({k, allowed_[k], fixed_[k]});
  allowed_[k] &= ~(1u << a);
}

// The fixed sums live per depth, so undoing only restores the masks.
void Solver::Undo(std::size_t mark) {
  while (trail_.size() > mark) {
    const TrailEntry& e = trail_.back();
    if (fixed_[e.k] >= 0 && e.fixed < 0) ++freeCount_;
    allowed_[e.k] = e.mask;
    fixed_[e.k] = e.fixed;
    trail_.pop_back();
  }
}

// Removes every alternative that cannot fit even with every other free
// candidate at its least use, and fixes candidates left with one. False
// when the node holds no selection that can fit.
bool Solver::Propagate(int d, bool* changed) {
  double* use = &fixedUse_[static_cast<std::size_t>(d) * m_];
  for (;;) {
    for (int k = 0; k < K_; ++k) {
      const int next = nextSame_[k];
      if (next < 0) continue;
      // allowed(next) <= highest of k, allowed(k) >= lowest of next.
      const std::uint32_t upTo = ~0u >> __builtin_clz(allowed_[k]);
      const std::uint32_t from = ~((1u << __builtin_ctz(allowed_[next])) - 1u);
      if (!Restrict(d, next, upTo, changed) || !Restrict(d, k, from, changed)) return false;
    }
    double residual[kMaxBudgets];
    for (int i = 0; i < m_; ++i) residual[i] = cap_[i] - use[i];
    for (int k = 0; k < K_; ++k) {
      if (fixed_[k] >= 0) continue;
      double* mn = &minUse_[static_cast<std::size_t>(k) * m_];
      for (int i = 0; i < m_; ++i) mn[i] = kInf;
      for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
        const double* wa = W(k, __builtin_ctz(bits));
        for (int i = 0; i < m_; ++i) mn[i] = std::min(mn[i], wa[i]);
      }
      for (int i = 0; i < m_; ++i) residual[i] -= mn[i];
    }
    for (int i = 0; i < m_; ++i)
      if (residual[i] < 0.0) return false;
    bool again = false;
    for (int k = 0; k < K_; ++k) {
      if (fixed_[k] >= 0) continue;
      const double* mn = &minUse_[static_cast<std::size_t>(k) * m_];
      for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
        const int a = __builtin_ctz(bits);
        const double* wa = W(k, a);
        for (int i = 0; i < m_; ++i) {
          if (wa[i] - mn[i] > residual[i]) {
            Remove(k, a);
            again = true;
            break;
          }
        }
      }
      if (allowed_[k] == 0) return false;
      if ((allowed_[k] & (allowed_[k] - 1)) == 0) {
        Fix(d, k, __builtin_ctz(allowed_[k]));
        again = true;
      }
    }
    if (!again) return true;
    *changed = true;
  }
}

// The Lagrangian bound at lambda over the node's free candidates. Also
// sets lastError_: how far the binary32 total of any selection of the node
// can lie above its exact total (as SumErrorBound, on the node's figures:
// the partial sums of a selection whose total is at most the bound).
double Solver::Evaluate(int d, const double* lambda) {
  const double* use = &fixedUse_[static_cast<std::size_t>(d) * m_];
  double value = fixedNpv_[d];
  lowestTotal_ = fixedNpv_[d];
  // The size of the terms, for the rounding of this double arithmetic.
  double size = std::fabs(value);
  int rows[kMaxBudgets], r = 0;
  for (int i = 0; i < m_; ++i) {
    if (lambda[i] == 0.0) continue;
    rows[r++] = i;
    value += lambda[i] * (cap_[i] - use[i]);
    size += lambda[i] * (std::fabs(cap_[i]) + std::fabs(use[i]));
  }
  for (int k = 0; k < K_; ++k) {
    if (fixed_[k] >= 0) {
      const double v = P(k, fixed_[k]);
      npvLargest_[k] = std::fabs(v);
      npvLeast_[k] = v;
      continue;
    }
    double best = -kInf, lowest = kInf, largest = 0.0, magnitude = 0.0;
    int arg = -1;
    for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      const double* wa = W(k, a);
      double rp = P(k, a), terms = std::fabs(rp);
      magnitude = std::max(magnitude, terms);
      lowest = std::min(lowest, rp);
      for (int j = 0; j < r; ++j) {
        const int i = rows[j];
        rp -= lambda[i] * wa[i];
        terms += lambda[i] * std::fabs(wa[i]);
      }
      largest = std::max(largest, terms);
      rp_[k * kAlt + a] = rp;
      // Ties go to the higher alternative, as the enumeration prefers.
      if (rp >= best) best = rp, arg = a;
    }
    bestRp_[k] = best;
    argmax_[k] = arg;
    lowestTotal_ += lowest;
    npvLargest_[k] = magnitude;
    npvLeast_[k] = lowest;
    value += best;
    size += largest;
  }
  // Far above what the roundings of these few hundred terms can add up to.
  value += 1e-13 * size;

  // A partial sum of a selection whose total is at most value: at most
  // the largest magnitudes so far, at least the least figures so far, and
  // at most value less the least figures still to come.
  double rest = 0.0;
  for (int k = 0; k < K_; ++k) rest += npvLeast_[k];
  double prefix = 0.0, least = 0.0, error = 0.0;
  for (int k = 0; k < K_; ++k) {
    rest -= npvLeast_[k];
    prefix += npvLargest_[k];
    least += npvLeast_[k];
    if (npvLargest_[k] == 0.0) continue;
    const double reach =
        std::min(prefix, std::max(value - rest, -least) + 1e-9 * prefix) + error;
    if (!(reach > 0.0)) continue;
    int e;
    std::frexp(reach, &e);
    error += std::ldexp(1.0, std::max(e - 25, -150));
  }
  lastError_ = std::min(errNpv_, error * (1.0 + 1e-6) + 1e-9 * (prefix + 1.0));
  return value;
}

// The Lagrangian bound at the multipliers of the node's LP relaxation,
// solved from the basis the node inherited. Leaves the multipliers in
// lambda_ at depth d and the scratch evaluated at them.
double Solver::Bound(int d, int maxPivots) {
  double* lambda = &lambda_[static_cast<std::size_t>(d) * m_];
  lp_->Solve(allowed_.data(), maxPivots, &basis_[d], lambda);
  return Evaluate(d, lambda);
}

// Within a node that holds no better total only a selection that the
// enumeration visits before the incumbent matters: one lexicographically
// greater. Every selection of the node is at most the vector of each
// candidate's highest allowed alternative, so where that vector first
// differs from the incumbent it must be greater (else none matters and -1
// is returned), every candidate before that point must take the
// incumbent's alternative and that candidate one at least as high.
// Returns 1 when that restricted the node, 0 when not.
int Solver::RestrictToEarlierTies(int d) {
  int j = 0;
  while (j < K_ && 32 - __builtin_clz(allowed_[j]) == bestChoice_[j + 1]) ++j;
  if (j == K_ || 32 - __builtin_clz(allowed_[j]) < bestChoice_[j + 1]) return -1;
  int changed = 0;
  for (int k = 0; k < j; ++k) {
    if (fixed_[k] < 0) {
      Fix(d, k, bestChoice_[k + 1] - 1);
      changed = 1;
    }
  }
  const std::uint32_t below = (1u << (bestChoice_[j + 1] - 1)) - 1u;
  if (fixed_[j] < 0 && (allowed_[j] & below) != 0) {
    trail_.push_back({j, allowed_[j], fixed_[j]});
    allowed_[j] &= ~below;
    if ((allowed_[j] & (allowed_[j] - 1)) == 0) Fix(d, j, __builtin_ctz(allowed_[j]));
    changed = 1;
  }
  return changed;
}

// Removes the alternatives whose reduced cost alone puts them below the
// incumbent; true when any was removed.
bool Solver::ReducedCostFix(int d, double bound) {
  if (!haveBest_) return false;
  bool changed = false;
  for (int k = 0; k < K_; ++k) {
    if (fixed_[k] >= 0) continue;
    for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      if (Prunes(bound - (bestRp_[k] - rp_[k * kAlt + a]), errAt_[d])) {
        Remove(k, a);
        changed = true;
      }
    }
    if ((allowed_[k] & (allowed_[k] - 1)) == 0) Fix(d, k, __builtin_ctz(allowed_[k]));
  }
  return changed;
}

void Solver::TrySelection(const std::int32_t* choice) {
  float total;
  if (!FitsExactly(o_, K_, mAll_, choice, &total)) return;
  if (haveBest_ && !(total > best_ || (total == best_ && LexGreater(choice, bestChoice_.data(), K_))))
    return;
  haveBest_ = true;
  best_ = total;
  bestNextUp_ = std::nextafter(total, std::numeric_limits<float>::infinity());
  std::copy(choice, choice + K_ + 1, bestChoice_.begin());
}

// The relaxation's own selection at the last evaluated multipliers.
void Solver::TryLagrangianSelection() {
  scratchChoice_[0] = 0;
  double total = 0.0;
  for (int k = 0; k < K_; ++k) {
    const int a = fixed_[k] >= 0 ? fixed_[k] : argmax_[k];
    scratchChoice_[k + 1] = a + 1;
    total += P(k, a);
  }
  // Only a selection that could beat the incumbent needs the binary32 test.
  if (haveBest_ && total + errNpv_ < best_) return;
  const float before = best_;
  const bool had = haveBest_;
  TrySelection(scratchChoice_.data());
  if (haveBest_ && (!had || best_ != before)) ImproveBySwitches();
}

// The relaxation's selection at the root multipliers usually exceeds a few
// budgets a little: step single candidates to the alternative that frees
// most of the excess per NPV given up, until everything fits, then improve.
void Solver::RepairLagrangianSelection() {
  std::vector<std::int32_t> choice(K_ + 1, 0);
  for (int k = 0; k < K_; ++k) choice[k + 1] = (fixed_[k] >= 0 ? fixed_[k] : argmax_[k]) + 1;
  double use[kMaxBudgets] = {};
  for (int k = 0; k < K_; ++k) {
    const double* wa = W(k, choice[k + 1] - 1);
    for (int i = 0; i < m_; ++i) use[i] += wa[i];
  }
  double scale[kMaxBudgets];
  for (int i = 0; i < m_; ++i) scale[i] = 1.0 / std::max(std::fabs(safe_[i]), 1e-9);
  auto excess = [&](const double* u) {
    double e = 0.0;
    for (int i = 0; i < m_; ++i) e += std::max(0.0, u[i] - safe_[i]) * scale[i];
    return e;
  };
  int breakouts = 0;
  for (int step = 0; step < 8 * K_ + 8; ++step) {
    const double now = excess(use);
    if (now == 0.0) break;
    double bestScore = 0.0;
    int bestK = -1, bestA = -1;
    for (int k = 0; k < K_; ++k) {
      const int cur = choice[k + 1] - 1;
      const double* wc = W(k, cur);
      for (std::uint32_t bits = allowed_[k] & ~(1u << cur); bits != 0; bits &= bits - 1) {
        const int a = __builtin_ctz(bits);
        const double* wa = W(k, a);
        double after[kMaxBudgets];
        for (int i = 0; i < m_; ++i) after[i] = use[i] - wc[i] + wa[i];
        const double freed = now - excess(after);
        if (freed <= 0.0) continue;
        const double loss = std::max(P(k, cur) - P(k, a), 0.0);
        const double score = freed / (loss + 1e-9 * (std::fabs(P(k, cur)) + 1.0));
        if (score > bestScore) bestScore = score, bestK = k, bestA = a;
      }
    }
    if (bestK < 0) {
      // Stuck where every single switch adds as much excess elsewhere:
      // weigh the budgets still exceeded more heavily and go on.
      if (++breakouts > 200) return;
      for (int i = 0; i < m_; ++i)
        if (use[i] > safe_[i]) scale[i] *= 2.0;
      continue;
    }
    const double* wc = W(bestK, choice[bestK + 1] - 1);
    const double* wa = W(bestK, bestA);
    for (int i = 0; i < m_; ++i) use[i] += wa[i] - wc[i];
    choice[bestK + 1] = bestA + 1;
  }
  const float before = best_;
  const bool had = haveBest_;
  TrySelection(choice.data());
  if (haveBest_ && (!had || best_ != before)) ImproveBySwitches();
}

// Single switches of the incumbent that raise its total and still fit,
// the best first, until none does. Candidates are screened in double; the
// incumbent changes only through the binary32 test.
void Solver::ImproveBySwitches() {
  if (!haveBest_) return;
  std::vector<std::int32_t> choice(bestChoice_);
  for (int round = 0; round < 10 * K_ + 10; ++round) {
    double use[kMaxBudgets] = {};
    for (int k = 0; k < K_; ++k) {
      const double* wa = W(k, choice[k + 1] - 1);
      for (int i = 0; i < m_; ++i) use[i] += wa[i];
    }
    double bestGain = 0.0;
    int bestK = -1, bestA = -1;
    for (int k = 0; k < K_; ++k) {
      const int cur = choice[k + 1] - 1;
      const double* wc = W(k, cur);
      for (int a = 0; a < count_[k]; ++a) {
        const double gain = P(k, a) - P(k, cur);
        if (!(gain > bestGain)) continue;
        const double* wa = W(k, a);
        bool fits = true;
        for (int i = 0; i < m_ && fits; ++i) fits = use[i] - wc[i] + wa[i] <= safe_[i];
        if (fits) bestGain = gain, bestK = k, bestA = a;
      }
    }
    if (bestK < 0) return;
    const std::int32_t old = choice[bestK + 1];
    choice[bestK + 1] = bestA + 1;
    const float before = best_;
    TrySelection(choice.data());
    if (best_ == before) {
      // The switch gains nothing in binary32: stop rather than loop.
      choice[bestK + 1] = old;
      return;
    }
  }
}

// The highest total a selection not yet searched can have in binary32,
// as the search enters depth d: the node's own bound from its parent and
// every unexplored sibling on the way down, each with its node's allowance.
double Solver::OpenBound(int d) const {
  double bound = nodeBound_[d] + (d > 0 ? errAt_[d - 1] : errNpv_);
  for (int j = 0; j < d; ++j) bound = std::max(bound, nextSibling_[j] + errAt_[j]);
  return std::min(bound, rootBound_);
}

bool Solver::CheckStop(int d) {
  if (stopped_) return true;
  const bool interrupted =
      options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed) != 0;
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (interrupted || (options_.timeLimitSeconds > 0.0 && seconds >= options_.timeLimitSeconds)) {
    stopped_ = true;
    stopBound_ = std::max(OpenBound(d), deferredTop_);
    return true;
  }
  if (options_.progress != nullptr && now >= nextProgress_) {
    nextProgress_ = now + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(options_.progressSeconds));
    ExactProgress p;
    p.nodes = nodes_;
    p.haveBest = haveBest_;
    p.bestNpv = best_;
    p.bound = std::max(std::max(OpenBound(d), deferredTop_),
                       haveBest_ ? static_cast<double>(best_) : -kInf);
    p.seconds = seconds;
    options_.progress(options_.context, p);
  }
  return false;
}

// One node at depth d: the fixed sums at depth d already hold the
// branching choice; nodeBound_[d] holds the parent's bound for it.
void Solver::Search(int d) {
  ++nodes_;
  nextSibling_[d] = -kInf;
  if (CheckStop(d)) return;
  const std::size_t mark = trail_.size();
  bool changed = false;
  double bound = nodeBound_[d];
  errAt_[d] = d > 0 ? errAt_[d - 1] : errNpv_;
  if (NoBetter(bound, errAt_[d]) && RestrictToEarlierTies(d) < 0) return Undo(mark);
  bool first = true;
  for (;;) {
    if (!Propagate(d, &changed)) return Undo(mark);
    bound = Bound(d, d == 0 ? 100000 : 2000);
    errAt_[d] = std::min(errAt_[d], lastError_);
    nodeBound_[d] = std::min(nodeBound_[d], bound);
    // A bound below the least total the node's selections can have proves
    // that none of them fits.
    if (Prunes(bound, errAt_[d]) || !(bound + errNpv_ >= lowestTotal_)) return Undo(mark);
    TryLagrangianSelection();
    // The repair costs some hundred evaluations: at the root and now and then.
    if (first && (d == 0 || nodes_ % 32 == 0)) RepairLagrangianSelection();
    first = false;
    if (Prunes(bound, errAt_[d])) return Undo(mark);
    bool restricted = false;
    if (NoBetter(bound, errAt_[d])) {
      const int r = RestrictToEarlierTies(d);
      if (r < 0) return Undo(mark);
      restricted = r > 0;
    }
    if (!ReducedCostFix(d, bound) && !restricted) break;
  }
  if (freeCount_ == 0) {
    scratchChoice_[0] = 0;
    for (int k = 0; k < K_; ++k) scratchChoice_[k + 1] = fixed_[k] + 1;
    TrySelection(scratchChoice_.data());
    return Undo(mark);
  }

  // Where only ties remain, branch where the incumbent's order is decided
  // (the first candidate whose highest allowed alternative is above the
  // incumbent's); else on the candidate the LP splits most evenly; else on
  // the most ambiguous one: whose second-best alternative is nearest the
  // best in reduced profit.
  int k = -1;
  if (NoBetter(bound, errAt_[d])) {
    int j = 0;
    while (j < K_ && 32 - __builtin_clz(allowed_[j]) == bestChoice_[j + 1]) ++j;
    if (j < K_ && fixed_[j] < 0) k = j;
  }
  if (k < 0) {
    k = lp_->MostFractional(basis_[d]);
    if (k >= 0 && fixed_[k] >= 0) k = -1;
  }
  const bool chosen = k >= 0;
  double nearest = kInf;
  for (int j = 0; j < K_ && !chosen; ++j) {
    if (fixed_[j] >= 0) continue;
    double second = kInf;
    for (std::uint32_t bits = allowed_[j]; bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      if (a != argmax_[j]) second = std::min(second, bestRp_[j] - rp_[j * kAlt + a]);
    }
    if (second < nearest) nearest = second, k = j;
  }
  Child children[kAlt];
  int n = 0;
  if (chosen && d < kStrongBranchDepth && !NoBetter(bound, errAt_[d])) {
    n = StrongBranch(d, bound, &k, children);
  } else {
    for (std::uint32_t bits = allowed_[k]; bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      children[n++] = {bound - (bestRp_[k] - rp_[k * kAlt + a]), a};
    }
  }
  std::sort(children, children + n, [](const Child& x, const Child& y) {
    return x.bound != y.bound ? x.bound > y.bound : x.a > y.a;
  });
  const double* lambda = &lambda_[static_cast<std::size_t>(d) * m_];
  for (int c = 0; c < n; ++c) {
    if (Prunes(children[c].bound, errAt_[d])) break;  // the rest are lower still
    nextSibling_[d] = c + 1 < n ? children[c + 1].bound : -kInf;
    std::copy(&fixedUse_[static_cast<std::size_t>(d) * m_],
              &fixedUse_[static_cast<std::size_t>(d) * m_] + m_,
              &fixedUse_[static_cast<std::size_t>(d + 1) * m_]);
    fixedNpv_[d + 1] = fixedNpv_[d];
    std::copy(lambda, lambda + m_, &lambda_[static_cast<std::size_t>(d + 1) * m_]);
    basis_[d + 1] = basis_[d];
    nodeBound_[d + 1] = children[c].bound;
    const std::size_t childMark = trail_.size();
    Fix(d + 1, k, children[c].a);
    Search(d + 1);
    Undo(childMark);
    if (stopped_) break;
  }
  nextSibling_[d] = -kInf;
  Undo(mark);
}

// The LP bound of the child of depth d's node that takes alternative a for
// candidate k (-inf when the child holds no selection that can fit).
double Solver::ChildBound(int d, int k, int a) {
  const std::size_t here = static_cast<std::size_t>(d) * m_, below = here + m_;
  std::copy(&fixedUse_[here], &fixedUse_[here] + m_, &fixedUse_[below]);
  std::copy(&lambda_[here], &lambda_[here] + m_, &lambda_[below]);
  fixedNpv_[d + 1] = fixedNpv_[d];
  basis_[d + 1] = basis_[d];
  const std::size_t mark = trail_.size();
  Fix(d + 1, k, a);
  bool changed = false;
  const double bound = Propagate(d + 1, &changed) ? Bound(d + 1, 2000) : -kInf;
  Undo(mark);
  return bound;
}

// Near the root, where a poor choice costs most: of the free candidates
// that the LP splits (at most one per budget), branches on the one whose
// children's LP bounds, solved for each, leave the least room above the
// level that prunes; children get those bounds. Falls back to k when the
// LP splits none. Returns the number of children.
int Solver::StrongBranch(int d, double bound, int* k, Child* children) {
  const double level = std::max(haveBest_ ? best_ - errAt_[d] : -kInf, threshold_);
  int split[kMaxBudgets];
  int n = 0;
  for (int j = 0; j < m_; ++j) {
    const int code = basis_[d].slot[j];
    if (code < 0 || fixed_[code / kAlt] >= 0) continue;
    if (std::find(split, split + n, code / kAlt) == split + n) split[n++] = code / kAlt;
  }
  // The children's solves overwrite the node's evaluation: its estimates
  // are taken first, and the evaluation is made again at the end.
  Child candidateChildren[kMaxBudgets][kAlt];
  int childCount[kMaxBudgets];
  for (int s = 0; s < n; ++s) {
    const int c = split[s];
    childCount[s] = 0;
    for (std::uint32_t bits = allowed_[c]; bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      candidateChildren[s][childCount[s]++] = {bound - (bestRp_[c] - rp_[c * kAlt + a]), a};
    }
  }
  double bestRoom = kInf;
  int chosen = -1;
  for (int s = 0; s < n; ++s) {
    double room = 0.0;
    for (int j = 0; j < childCount[s]; ++j) {
      Child& child = candidateChildren[s][j];
      if (child.bound >= level) child.bound = std::min(child.bound, ChildBound(d, split[s], child.a));
      if (child.bound >= level) room += child.bound - level + 1e-3;
    }
    if (room < bestRoom) bestRoom = room, chosen = s;
  }
  Evaluate(d, &lambda_[static_cast<std::size_t>(d) * m_]);
  if (chosen < 0) {
    int count = 0;
    for (std::uint32_t bits = allowed_[*k]; bits != 0; bits &= bits - 1) {
      const int a = __builtin_ctz(bits);
      children[count++] = {bound - (bestRp_[*k] - rp_[*k * kAlt + a]), a};
    }
    return count;
  }
  *k = split[chosen];
  std::copy(candidateChildren[chosen], candidateChildren[chosen] + childCount[chosen], children);
  return childCount[chosen];
}

ExactResult Solver::Run() {
  ExactResult r;
  if (K_ == 0) {
    r.feasible = r.proved = true;
    return r;
  }
  if (!Prepare()) {
    r.finite = false;
    return r;
  }
  start_ = Clock::now();
  nextProgress_ = start_ + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(options_.progressSeconds));

  // First incumbent: the heuristic's selection, improved by single switches.
  std::vector<std::int32_t> greedy;
  if (SelectByHeuristic(o_, m_, &greedy) && static_cast<int>(greedy.size()) == K_) {
    scratchChoice_[0] = 0;
    bool valid = true;
    for (int k = 0; k < K_; ++k) {
      scratchChoice_[k + 1] = greedy[k];
      valid = valid && greedy[k] >= 1 && greedy[k] <= count_[k];
    }
    if (valid) TrySelection(scratchChoice_.data());
    ImproveBySwitches();
  }

  // The LP starts from the incumbent, which fits, or else from each
  // candidate's alternative of least use.
  std::vector<int> keys(K_, 0);
  for (int k = 0; k < K_; ++k) {
    if (haveBest_) {
      keys[k] = bestChoice_[k + 1] - 1;
      continue;
    }
    double least = kInf;
    for (int a = 0; a < count_[k]; ++a) {
      double use = 0.0;
      for (int i = 0; i < m_; ++i) use += W(k, a)[i] / std::max(std::fabs(cap_[i]), 1e-9);
      if (use < least) least = use, keys[k] = a;
    }
  }
  lp_->Initial(keys.data(), &basis_[0]);

  // The root's bound sets the first threshold.
  double root = -kInf;
  bool changed = false;
  if (Propagate(0, &changed)) root = Bound(0, 100000);
  Undo(0);
  rootBound_ = root + errNpv_;
  double step = std::max(1e-4 * std::fabs(root), 4.0 * errNpv_);
  double threshold = root - step;
  for (;;) {
    if (!std::isfinite(threshold) || (haveBest_ && threshold <= best_ - errNpv_))
      threshold = -kInf;
    threshold_ = threshold;
    deferred_ = deferredTop_ = -kInf;
    std::fill(fixedUse_.begin(), fixedUse_.begin() + m_, 0.0);
    fixedNpv_[0] = 0.0;
    nodeBound_[0] = kInf;
    Search(0);
    if (stopped_ || deferred_ == -kInf) break;
    if (haveBest_ && deferredTop_ < best_) break;  // all left out are worse
    step *= 2.0;
    threshold = std::min(threshold - step, deferred_);
  }

  r.nodes = nodes_;
  r.proved = !stopped_;
  r.feasible = haveBest_;
  if (haveBest_) {
    r.bestNpv = best_;
    std::copy(bestChoice_.begin(), bestChoice_.end(), r.choice.begin());
  }
  if (r.proved) {
    r.bound = haveBest_ ? best_ : -kInf;
  } else {
    r.bound = std::max(stopBound_, haveBest_ ? static_cast<double>(best_) : -kInf);
  }
  return r;
}

struct ProgressLine {
  Env* env;
  bool shown = false;
};

void ShowProgress(void* context, const ExactProgress& p) {
  auto* line = static_cast<ProgressLine*>(context);
  char text[160];
  int n;
  if (p.haveBest) {
    const double gap = p.bound > p.bestNpv && p.bestNpv != 0.0f
                           ? 100.0 * (p.bound - p.bestNpv) / std::fabs(p.bestNpv)
                           : 0.0;
    n = std::snprintf(text, sizeof text,
                      "\r\033[K%lld nodes  best %.2f  bound %.2f  gap %.3f%%  %.1f s", p.nodes,
                      static_cast<double>(p.bestNpv), p.bound, gap, p.seconds);
  } else {
    n = std::snprintf(text, sizeof text, "\r\033[K%lld nodes  no fitting selection yet  %.1f s",
                      p.nodes, p.seconds);
  }
  if (n > 0) {
    line->env->WriteError(std::string_view(text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1))));
    line->shown = true;
  }
}

}  // namespace

ExactResult SolveExactly(const OptimiserState& o, int budgets, const ExactOptions& options) {
  Solver solver(o, std::clamp(budgets, 1, kMaxBudgets), options);
  return solver.Run();
}

void RecordExactResult(Session& s, const ExactResult& r) {
  const OptimiserState& o = s.optimiser;
  if (!r.finite) {
    Write(s, kTerminal, kNotFinite);
    s.optimiser.optimisationFailed = 1;
    return;
  }
  if (r.feasible) {
    for (int k = 1; k <= o.candidateCount; ++k) RecordChoice(s, o.candidateProject(k), r.choice[k]);
  }
  constexpr long long kShownMax = std::numeric_limits<std::int32_t>::max();
  if (r.proved && r.feasible) {
    Write(s, kTerminal, kProved, {static_cast<std::int32_t>(std::min(r.nodes, kShownMax))});
  } else if (r.proved) {
    Write(s, kTerminal, kNoneFits);
  } else if (r.feasible) {
    const double bound = std::max(r.bound, static_cast<double>(r.bestNpv));
    const double gap =
        r.bestNpv != 0.0f ? 100.0 * (bound - r.bestNpv) / std::fabs(r.bestNpv) : 0.0;
    Write(s, kTerminal, kStopped,
          {r.bestNpv, static_cast<float>(bound), static_cast<float>(gap)});
  } else {
    Write(s, kTerminal, kStoppedNoneFound);
  }
}

void ExactSelection(Session& s, double timeLimitSeconds) {
  if (s.optimiser.candidateCount == 0) return;
  const ProblemDefinition& d = s.problem.definition;
  Env& env = s.channels.env();
  ProgressLine line{&env};
  ExactOptions options;
  options.timeLimitSeconds = timeLimitSeconds;
  options.stop = &env.signals().stop();
  if (env.ErrorIsTerminal()) {
    options.progress = &ShowProgress;
    options.context = &line;
  }
  const ExactResult r = SolveExactly(s.optimiser, d.resourceCount * d.periodCount, options);
  // An interrupt has done its work once the search stopped on it; a signal
  // that ends the run stays for the command loop.
  env.signals().ClearInterrupt();
  if (line.shown) env.WriteError("\r\033[K");
  RecordExactResult(s, r);
}

}  // namespace qor
