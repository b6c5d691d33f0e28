// The enumeration's vector kernel: the 24 budget lanes as three 8-lane
// registers, added and compared at once. Binary32 additions round the same
// lane by lane as one at a time, and whether a combination is cut off does
// not depend on which lane fails first, so the visit, the count and the
// winner are those of the plain kernel.
#include "optimise/enumeration_core.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QOR_HAVE_AVX2_KERNEL 1
// Everything below, the odometer included, is compiled for AVX2; it runs
// only after the processor has been asked.
#pragma GCC push_options
#pragma GCC target("avx2")
#include "optimise/enumeration_odometer.h"
#else
#include "optimise/enumeration_odometer.h"
#endif

namespace qor {

#if QOR_HAVE_AVX2_KERNEL
namespace {

// V registers of 8 lanes cover the budgets in use (the padding lanes add 0
// and never exceed their infinite threshold).
template <int V>
struct Avx2Kernel {
  struct Vector {
    __m256 r[V];
  };
  [[gnu::always_inline]] static inline Vector Load(const float* p, int) {
    Vector v;
#pragma GCC unroll 4
    for (int k = 0; k < V; ++k) v.r[k] = _mm256_load_ps(p + 8 * k);
    return v;
  }
  [[gnu::always_inline]] static inline Vector Add(const Vector& v, const float* use, int) {
    Vector sum;
#pragma GCC unroll 4
    for (int k = 0; k < V; ++k) sum.r[k] = _mm256_add_ps(v.r[k], _mm256_load_ps(use + 8 * k));
    return sum;
  }
  [[gnu::always_inline]] static inline bool Over(const Vector& v, const float* limit, int) {
    __m256 over = _mm256_cmp_ps(v.r[0], _mm256_load_ps(limit), _CMP_GT_OQ);
#pragma GCC unroll 4
    for (int k = 1; k < V; ++k)
      over = _mm256_or_ps(over, _mm256_cmp_ps(v.r[k], _mm256_load_ps(limit + 8 * k), _CMP_GT_OQ));
    return _mm256_testz_ps(over, over) == 0;
  }
  [[gnu::always_inline]] static inline void Store(float* p, const Vector& v, int) {
#pragma GCC unroll 4
    for (int k = 0; k < V; ++k) _mm256_store_ps(p + 8 * k, v.r[k]);
  }
};

}  // namespace

// The odometer compiled for this instruction set; the caller checks that
// the processor has it.
static void RunAvx2(const odometer::Frame& f) {
  const int budgets = f.t->budgets;
  if (budgets <= 8) return odometer::Run<Avx2Kernel<1>>(f);
  if (budgets <= 16) return odometer::Run<Avx2Kernel<2>>(f);
  return odometer::Run<Avx2Kernel<3>>(f);
}
#pragma GCC pop_options

bool RunEnumerationAvx2(const odometer::Frame& f) {
  if (!__builtin_cpu_supports("avx2")) return false;
  RunAvx2(f);
  return true;
}

#else

bool RunEnumerationAvx2(const odometer::Frame&) { return false; }

#endif

}  // namespace qor
