// Fixed-size tables indexed from 1, as the data model numbers everything:
// projects, alternatives, years, periods, resources, rows. Storage is
// column-major (the first index varies fastest), so a table of cells can be
// written and read as one block in that order.
//
// Every index is checked: an index outside the bounds throws
// std::out_of_range, which the command loop reports as an internal fault of
// the command. Handlers validate what input can reach before indexing; the
// check is the last line of defence, never the expected path.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

namespace qor {

[[noreturn]] void ThrowIndexError(const char* what, long index, long bound);

template <typename T, int N1>
class Table1 {
 public:
  T& operator()(int i) { return cells_[Index(i)]; }
  const T& operator()(int i) const { return cells_[Index(i)]; }
  void Fill(const T& value) { cells_.fill(value); }
  static constexpr int size() { return N1; }

 private:
  static std::size_t Index(int i) {
    if (i < 1 || i > N1) ThrowIndexError("index", i, N1);
    return static_cast<std::size_t>(i - 1);
  }
  std::array<T, N1> cells_{};
};

template <typename T, int N1, int N2>
class Table2 {
 public:
  T& operator()(int i, int j) { return cells_[Index(i, j)]; }
  const T& operator()(int i, int j) const { return cells_[Index(i, j)]; }
  void Fill(const T& value) { cells_.fill(value); }

 private:
  static std::size_t Index(int i, int j) {
    if (i < 1 || i > N1) ThrowIndexError("first index", i, N1);
    if (j < 1 || j > N2) ThrowIndexError("second index", j, N2);
    return static_cast<std::size_t>(j - 1) * N1 + static_cast<std::size_t>(i - 1);
  }
  std::array<T, static_cast<std::size_t>(N1) * N2> cells_{};
};

template <typename T, int N1, int N2, int N3>
class Table3 {
 public:
  T& operator()(int i, int j, int k) { return cells_[Index(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return cells_[Index(i, j, k)]; }
  void Fill(const T& value) { cells_.fill(value); }

 private:
  static std::size_t Index(int i, int j, int k) {
    if (i < 1 || i > N1) ThrowIndexError("first index", i, N1);
    if (j < 1 || j > N2) ThrowIndexError("second index", j, N2);
    if (k < 1 || k > N3) ThrowIndexError("third index", k, N3);
    return (static_cast<std::size_t>(k - 1) * N2 + static_cast<std::size_t>(j - 1)) * N1 +
           static_cast<std::size_t>(i - 1);
  }
  std::array<T, static_cast<std::size_t>(N1) * N2 * N3> cells_{};
};

}  // namespace qor
