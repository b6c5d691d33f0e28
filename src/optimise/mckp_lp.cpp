/*
 * Runs the simplex on a working basis with one column per budget row. Initial fills the caller's
 * LpBasis; each pass of Solve builds the columns relative to the keys, factorises them, finds
 * basic values and multipliers, prices the variables and then changes one slot or one key. The
 * basis belongs to the caller, but the factors and basic values live in the object. LargestShare,
 * MostFractional and InverseRow therefore describe the last solve and need the basis it left.
 */
#include "optimise/mckp_lp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A rate at or below this does not limit the step, so the ratio test never divides by what may be
// rounding noise.
constexpr double kPivotTolerance = 1e-9;

}  // namespace

MckpLp::MckpLp(int K, int m, int stride, const int* count, const double* p, const double* w,
               const double* cap)
    : K_(K), m_(m), stride_(stride), p_(p), w_(w), cap_(cap) {
  double total = 0.0;
  std::vector<double> smallest(m, kInf);
  for (int k = 0; k < K; ++k) {
    double largest = 0.0;
    for (int a = 0; a < count[k]; ++a) {
      const int v = k * stride + a;
      largest = std::max(largest, std::fabs(p[v]));
      for (int i = 0; i < m; ++i) {
        const double u = std::fabs(w[static_cast<std::size_t>(v) * m + i]);
        if (u > 0.0) smallest[i] = std::min(smallest[i], u);
      }
    }
    // Largest magnitudes of 5 and 7 make a total of 12 and a penalty of 130; the added 1 keeps the
    // penalty above zero when every profit is 0.
    total += largest;
  }
  // Larger than anything a forbidden alternative could gain the objective,
  // so the simplex prefers driving it out whenever the rest can carry on.
  penalty_ = 10.0 * (total + 1.0);
  // An artificial costs more in a row with small uses, so that even the smallest use still pays
  // for relieving it. With a penalty of 130 and a smallest use of 0.5 the cost is 260, and
  // relieving 0.5 is worth 130. A row nobody uses divides by 1.
  artificialCost_.resize(m);
  for (int i = 0; i < m; ++i)
    artificialCost_[i] = penalty_ / (std::isfinite(smallest[i]) ? std::min(smallest[i], 1.0) : 1.0);
  lu_.resize(static_cast<std::size_t>(m) * m);
  perm_.resize(m);
  xB_.resize(m);
  keyValue_.assign(K, 1.0);
  isBasic_.assign(static_cast<std::size_t>(K) * stride, 0);
}

// The starting columns are plus or minus unit vectors, so the basis is never singular and no basic
// value is negative. With capacity 10 and keys using 12 the right-hand side is -2, and the
// artificial, whose column holds -1, takes the value 2.
void MckpLp::Initial(const int* keys, LpBasis* basis) const {
  basis->key.assign(keys, keys + K_);
  basis->slot.resize(m_);
  Rhs(basis);
  for (int i = 0; i < m_; ++i) basis->slot[i] = basis->rhs[i] >= 0.0 ? Slack(i) : Artificial(m_, i);
}

// Adds up every key's use. Solve calls it only when the size of rhs is wrong; otherwise it trusts
// rhs to match the keys, so whoever changes a key must adjust rhs as well.
void MckpLp::Rhs(LpBasis* basis) const {
  basis->rhs.assign(cap_, cap_ + m_);
  for (int k = 0; k < K_; ++k) {
    const double* wk = &w_[static_cast<std::size_t>(k * stride_ + basis->key[k]) * m_];
    for (int i = 0; i < m_; ++i) basis->rhs[i] -= wk[i];
  }
}

// Raising an alternative by one lowers its candidate's key by one, so its column is the difference
// of the two uses and becomes stale when the key changes. Negative codes are unit columns: with m
// = 3, code -5 gives r = 4, the artificial of row 1.
void MckpLp::Column(const LpBasis& basis, int code, double* col) const {
  if (code < 0) {
    std::fill(col, col + m_, 0.0);
    const int r = -1 - code;
    if (r < m_) col[r] = 1.0;
    else col[r - m_] = -1.0;
    return;
  }
  const int k = code / stride_;
  const double* wa = &w_[static_cast<std::size_t>(code) * m_];
  const double* wk = &w_[static_cast<std::size_t>(k * stride_ + basis.key[k]) * m_];
  for (int i = 0; i < m_; ++i) col[i] = wa[i] - wk[i];
}

// The objective relative to the key, as in Column. The penalties cancel when both alternatives are
// forbidden; replacing a forbidden key by an allowed alternative gains the whole penalty.
double MckpLp::Cost(const std::uint32_t* allowed, const LpBasis& basis, int code) const {
  if (code < 0) {
    const int r = -1 - code;
    return r < m_ ? 0.0 : -artificialCost_[r - m_];
  }
  const int k = code / stride_, a = code % stride_, key = basis.key[k];
  auto profit = [&](int alt) {
    const double v = p_[k * stride_ + alt];
    return (allowed[k] >> alt & 1u) ? v : v - penalty_;
  };
  return profit(a) - profit(key);
}

// LU with partial pivoting of the working basis held in lu_ (row-major,
// column j = slot j). False when it is singular to working precision.
bool MckpLp::Factor() {
  const int m = m_;
  double scale = 0.0;
  for (double v : lu_) scale = std::max(scale, std::fabs(v));
  const double tiny = 1e-11 * std::max(scale, 1.0);
  for (int i = 0; i < m; ++i) perm_[i] = i;
  for (int c = 0; c < m; ++c) {
    int pivot = c;
    double largest = std::fabs(lu_[c * m + c]);
    for (int r = c + 1; r < m; ++r) {
      const double v = std::fabs(lu_[r * m + c]);
      if (v > largest) largest = v, pivot = r;
    }
    if (largest <= tiny) return false;
    if (pivot != c) {
      // Whole rows are swapped, including the multipliers already stored left of the diagonal, so
      // L stays in step with perm_.
      std::swap_ranges(&lu_[c * m], &lu_[c * m] + m, &lu_[pivot * m]);
      std::swap(perm_[c], perm_[pivot]);
    }
    const double d = lu_[c * m + c];
    for (int r = c + 1; r < m; ++r) {
      const double f = lu_[r * m + c] / d;
      lu_[r * m + c] = f;
      if (f == 0.0) continue;
      for (int j = c + 1; j < m; ++j) lu_[r * m + j] -= f * lu_[c * m + j];
    }
  }
  return true;
}

// Permutes, then solves with L, whose unit diagonal is not stored, then with U. Needs a successful
// Factor and at most 64 rows, the size of the local buffer.
void MckpLp::SolveColumn(double* x) const {
  const int m = m_;
  double t[64];
  for (int i = 0; i < m; ++i) t[i] = x[perm_[i]];
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < i; ++j) t[i] -= lu_[i * m + j] * t[j];
  for (int i = m - 1; i >= 0; --i) {
    for (int j = i + 1; j < m; ++j) t[i] -= lu_[i * m + j] * t[j];
    t[i] /= lu_[i * m + i];
  }
  std::copy(t, t + m, x);
}

// The transposed system reverses the order: U first, then L, and the permutation last, scattering
// the result back to the original rows.
void MckpLp::SolveRow(double* y) const {
  const int m = m_;
  double z[64];
  for (int i = 0; i < m; ++i) {  // U^T z = y
    double v = y[i];
    for (int j = 0; j < i; ++j) v -= lu_[j * m + i] * z[j];
    z[i] = v / lu_[i * m + i];
  }
  for (int i = m - 1; i >= 0; --i)  // L^T v = z
    for (int j = i + 1; j < m; ++j) z[i] -= lu_[j * m + i] * z[j];
  for (int i = 0; i < m; ++i) y[perm_[i]] = z[i];
}

// Returns false when it stops at the pivot limit, after repeated singular bases or without a
// leaving variable; pi is finite and non-negative even then.
bool MckpLp::Solve(const std::uint32_t* allowed, int maxPivots, LpBasis* basis, double* pi) {
  const int m = m_;
  double pScale = 0.0;
  for (int k = 0; k < K_; ++k) pScale = std::max(pScale, std::fabs(p_[k * stride_ + basis->key[k]]));
  const double costTolerance = 1e-9 * (1.0 + pScale);
  double col[64], y[64];
  bool optimal = false;
  int resets = 0;
  // The working right-hand side, kept up to date as keys change.
  if (static_cast<int>(basis->rhs.size()) != m) Rhs(basis);
  double* b = basis->rhs.data();
  // The old key's use must be read before the key is replaced. Going from a use of 5 to one of 3
  // raises that row's right-hand side by 2.
  auto changeKey = [&](int k, int key) {
    const double* wo = &w_[static_cast<std::size_t>(k * stride_ + basis->key[k]) * m];
    const double* wn = &w_[static_cast<std::size_t>(k * stride_ + key) * m];
    for (int i = 0; i < m; ++i) b[i] += wo[i] - wn[i];
    basis->key[k] = key;
  };
  for (int pivot = 0;; ++pivot) {
    // The working basis and its basic values.
    for (int j = 0; j < m; ++j) {
      Column(*basis, basis->slot[j], col);
      for (int i = 0; i < m; ++i) lu_[i * m + j] = col[i];
    }
    if (!Factor()) {
      // Rounding made the basis singular: start again from slacks and
      // artificials, which always form one.
      if (++resets > 2) break;
      for (int i = 0; i < m; ++i) basis->slot[i] = b[i] >= 0.0 ? Slack(i) : Artificial(m, i);
      continue;
    }
    std::copy(b, b + m, xB_.begin());
    SolveColumn(xB_.data());
    for (int j = 0; j < m; ++j) pi[j] = Cost(allowed, *basis, basis->slot[j]);
    SolveRow(pi);
    // Tested only once the multipliers are known, so a limit of 0 still yields those of the
    // starting basis, and basic values and factors match the basis left behind.
    if (pivot >= maxPivots) break;

    // Pricing: the entering variable of largest reduced cost.
    for (int j = 0; j < m; ++j)
      if (basis->slot[j] >= 0) isBasic_[basis->slot[j]] = 1;
    // Slack codes are negative and alternatives are stored as code + 1, because alternative code 0
    // would otherwise look like none.
    int entering = 0;  // 0: none
    double bestGain = costTolerance;
    // A slack has no profit, so its gain is minus its row's multiplier. Artificials are not priced
    // and cannot re-enter by a pivot.
    for (int i = 0; i < m; ++i) {
      if (-pi[i] > bestGain) {
        bool basic = false;
        for (int j = 0; j < m && !basic; ++j) basic = basis->slot[j] == Slack(i);
        if (!basic) bestGain = -pi[i], entering = Slack(i);
      }
    }
    // Rows whose multiplier is zero (their slack basic, mostly) price nothing.
    int rows[64], r = 0;
    for (int i = 0; i < m; ++i)
      if (pi[i] != 0.0) rows[r++] = i;
    long long priced = 0;
    for (int k = 0; k < K_; ++k) {
      // Leaves the allowed alternatives other than the key: a mask of binary 1011 with key 1
      // becomes 1001.
      const std::uint32_t bits0 = allowed[k] & ~(1u << basis->key[k]);
      if (bits0 == 0) continue;
      priced += 1 + __builtin_popcount(bits0);
      const int keyCode = k * stride_ + basis->key[k];
      const double* wk = &w_[static_cast<std::size_t>(keyCode) * m];
      double rk = (allowed[k] >> basis->key[k] & 1u) ? p_[keyCode] : p_[keyCode] - penalty_;
      for (int j = 0; j < r; ++j) rk -= pi[rows[j]] * wk[rows[j]];
      for (std::uint32_t bits = bits0; bits != 0; bits &= bits - 1) {
        const int code = k * stride_ + __builtin_ctz(bits);
        if (isBasic_[code]) continue;
        const double* wa = &w_[static_cast<std::size_t>(code) * m];
        double gain = p_[code] - rk;
        for (int j = 0; j < r; ++j) gain -= pi[rows[j]] * wa[rows[j]];
        if (gain > bestGain) bestGain = gain, entering = code + 1;
      }
    }
    work_ += priced * (r + 1) + static_cast<long long>(m) * m * (m + 6) / 3 + K_;
    // Clears just the flags set above, so isBasic_ is all zero again for the next pass without a
    // sweep over every alternative.
    for (int j = 0; j < m; ++j)
      if (basis->slot[j] >= 0) isBasic_[basis->slot[j]] = 0;
    if (entering == 0) {
      optimal = true;
      break;
    }
    const int q = entering > 0 ? entering - 1 : entering;
    const int kq = q >= 0 ? q / stride_ : -1;

    // Ratio test over the basic variables and the keys they move.
    Column(*basis, q, y);
    SolveColumn(y);
    double theta = kInf, pivotSize = 0.0;
    int leaveSlot = -1, leaveKey = -1;
    // A value slightly below zero counts as 0, so the step is never negative. Near-equal ratios go
    // to the larger rate, which makes the steadier pivot.
    auto consider = [&](double value, double rate, int slot, int key) {
      if (rate <= kPivotTolerance) return;
      const double r = std::max(value, 0.0) / rate;
      if (r < theta - 1e-12 || (r <= theta + 1e-12 && rate > pivotSize))
        theta = r, pivotSize = rate, leaveSlot = slot, leaveKey = key;
    };
    for (int j = 0; j < m; ++j) consider(xB_[j], y[j], j, -1);
    // Only keys of candidates with a basic alternative, or of the entering one, can move: at most
    // 64 + 1 sets. A key's value is one minus its basic alternatives, so 0.3 and 0.2 leave it 0.5.
    int sets[65];
    int setCount = 0;
    for (int j = 0; j < m; ++j)
      if (basis->slot[j] >= 0) sets[setCount++] = basis->slot[j] / stride_;
    if (kq >= 0) sets[setCount++] = kq;
    std::sort(sets, sets + setCount);
    setCount = static_cast<int>(std::unique(sets, sets + setCount) - sets);
    for (int s = 0; s < setCount; ++s) {
      const int k = sets[s];
      double value = 1.0, rate = k == kq ? 1.0 : 0.0;  // rate of decrease
      for (int j = 0; j < m; ++j) {
        if (basis->slot[j] >= 0 && basis->slot[j] / stride_ == k) {
          value -= xB_[j];
          rate -= y[j];
        }
      }
      consider(value, rate, -1, k);
    }
    if (leaveSlot < 0 && leaveKey < 0) break;  // unbounded: only by rounding

    ++pivots_;
    if (leaveSlot >= 0) {
      basis->slot[leaveSlot] = q;
      continue;
    }
    // The key of set leaveKey leaves: another basic alternative of the set
    // becomes its key and the entering variable takes that one's row; with
    // none, the entering alternative (of the same set) becomes the key.
    int heir = -1;
    for (int j = 0; j < m && heir < 0; ++j)
      if (basis->slot[j] >= 0 && basis->slot[j] / stride_ == leaveKey) heir = j;
    if (heir >= 0) {
      // The heir's code must be read before its slot is overwritten by the entering variable.
      changeKey(leaveKey, basis->slot[heir] % stride_);
      basis->slot[heir] = q;
    } else {
      changeKey(leaveKey, q % stride_);
    }
  }
  // The bound built on these multipliers needs them non-negative, and an early stop can leave
  // negative ones; those and non-finite values become 0.
  for (int i = 0; i < m; ++i) pi[i] = std::isfinite(pi[i]) ? std::max(pi[i], 0.0) : 0.0;
  return optimal;
}

// The key's share is what the slots leave over: slots of 0.3 and 0.5 leave 0.2, so the alternative
// with 0.5 is returned. A tie with the key goes to the key.
int MckpLp::LargestShare(const LpBasis& basis, int k) const {
  double key = 1.0, largest = 0.0;
  int best = basis.key[k];
  for (int j = 0; j < m_; ++j) {
    if (basis.slot[j] < 0 || basis.slot[j] / stride_ != k) continue;
    key -= xB_[j];
    if (xB_[j] > largest) largest = xB_[j], best = basis.slot[j] % stride_;
  }
  return key >= largest ? basis.key[k] : best;
}

void MckpLp::InverseRow(int j, double* u) const {
  std::fill(u, u + m_, 0.0);
  u[j] = 1.0;
  SolveRow(u);
}

// Measures a split as one minus the largest share: 0.5 and 0.5 score 0.5, while 0.9 and 0.1 score
// 0.1. Scores up to 1e-7 count as rounding, not as a split.
int MckpLp::MostFractional(const LpBasis& basis) const {
  int best = -1;
  double spread = 1e-7;
  for (int j = 0; j < m_; ++j) {
    if (basis.slot[j] < 0) continue;
    const int k = basis.slot[j] / stride_;
    double key = 1.0, largest = 0.0;
    for (int i = 0; i < m_; ++i) {
      if (basis.slot[i] >= 0 && basis.slot[i] / stride_ == k) {
        key -= xB_[i];
        largest = std::max(largest, xB_[i]);
      }
    }
    const double s = 1.0 - std::max(largest, key);
    if (s > spread) spread = s, best = k;
  }
  return best;
}

}  // namespace qor
