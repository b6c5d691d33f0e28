// The LP relaxation of the multiple-choice knapsack that bounds the exact
// method's nodes: maximise sum p[k][a] x[k][a] subject to sum_a x[k][a] = 1
// for every candidate k, sum w[k][a][i] x[k][a] <= cap[i] for every budget
// i, x >= 0, over the alternatives a node allows.
//
// Solved by the primal simplex with generalised upper bounds: every
// candidate's row stays implicit through its key alternative (the one
// whose value is one minus the others'), so the working basis is only
// budgets x budgets and is factorised afresh at every pivot. A basis is a
// key per candidate and one basic variable per budget row (a budget's
// slack, an artificial for a row the keys overfill, or a non-key
// alternative); the caller keeps one per depth to warm-start the children.
// Alternatives a node no longer allows are driven out by a large penalty.
//
// What the caller uses are the multipliers: it evaluates the Lagrangian
// bound at them over the allowed alternatives, which is a bound whatever
// they are, so a solve stopped early or spoilt by rounding only weakens a
// bound and never makes it unsound.
#pragma once

#include <cstdint>
#include <vector>

namespace qor {

struct LpBasis {
  std::vector<int> key;   // per candidate: its key alternative
  std::vector<int> slot;  // per row: a variable code, see MckpLp
  // Per row: the capacity less the keys' use (kept with the keys, so a
  // solve need not add up every candidate's key again).
  std::vector<double> rhs;
};

class MckpLp {
 public:
  // Variable codes in a basis slot: k * stride + a for an alternative,
  // Slack(i) and Artificial(i) for row i.
  static int Slack(int i) { return -1 - i; }
  static int Artificial(int m, int i) { return -1 - m - i; }

  // p[k * stride + a], w[(k * stride + a) * m + i], cap[i]: all outlive
  // this. count[k] alternatives of candidate k.
  MckpLp(int K, int m, int stride, const int* count, const double* p, const double* w,
         const double* cap);

  // A starting basis: the given key per candidate, every row's slack, or
  // its artificial where the keys overfill it.
  void Initial(const int* keys, LpBasis* basis) const;

  // At most maxPivots pivots from *basis (left at the last basis reached).
  // Writes the row multipliers (>= 0) to pi. True when optimal.
  bool Solve(const std::uint32_t* allowed, int maxPivots, LpBasis* basis, double* pi);

  // After Solve: the candidate whose values in the basic solution are
  // split most evenly between alternatives, or -1 when none is split.
  int MostFractional(const LpBasis& basis) const;
  // After Solve: the alternative of candidate k with the largest value in
  // the basic solution.
  int LargestShare(const LpBasis& basis, int k) const;

  // After Solve: the value of the basic variable in slot j, and row j of
  // the inverse of the working basis (u with u . column = that variable's
  // rate in the column), for cuts from the tableau.
  double basicValue(int j) const { return xB_[j]; }
  void InverseRow(int j, double* u) const;
  // Of basis: the column of the variable `code` in the working rows (an
  // alternative's use less its key's, or a slack's unit column).
  void ColumnOf(const LpBasis& basis, int code, double* col) const { Column(basis, code, col); }

  int pivots() const { return pivots_; }  // total over all solves
  // The arithmetic of all solves so far, roughly in multiply-adds: a
  // measure of the time they took that does not depend on the machine.
  long long work() const { return work_; }

 private:
  void Rhs(LpBasis* basis) const;  // computes basis->rhs afresh
  bool Factor();
  void SolveColumn(double* x) const;  // B x = x in place
  void SolveRow(double* y) const;     // B^T y = y in place
  void Column(const LpBasis& basis, int code, double* col) const;
  double Cost(const std::uint32_t* allowed, const LpBasis& basis, int code) const;

  const int K_, m_, stride_;
  const double *p_, *w_, *cap_;
  double penalty_ = 0.0;             // profit given to a forbidden alternative
  std::vector<double> artificialCost_;  // per row

  // The working basis factorised: LU with row permutation, m x m.
  std::vector<double> lu_;
  std::vector<int> perm_;
  std::vector<double> xB_;     // basic values of the last solve
  std::vector<double> keyValue_;  // per candidate, of the last solve
  std::vector<char> isBasic_;  // per alternative code
  int pivots_ = 0;
  long long work_ = 0;
};

}  // namespace qor
