// The AVX2 path: four lanes. Built for the AVX2 and FMA targets (contraction
// stays off: fused operations are only the kernel's explicit ones), and run
// only where the machine reports both.
// x86-64 only: elsewhere this file builds nothing.
#if defined(__x86_64__)

#include <immintrin.h>

#include "eval/simd_kernel.h"

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#pragma GCC optimize("fp-contract=off")
#endif

namespace lp::simd::detail {
namespace {

struct Avx2 {
  static constexpr std::size_t W = 4;
  using D = __m256d;
  using I = __m256i;
  static D load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, D v) { _mm256_storeu_pd(p, v); }
  // The first `count` lanes; the others read as 0 and are not written.
  static I first_lanes(std::size_t count) {
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(count)),
                              _mm256_setr_epi64x(0, 1, 2, 3));
  }
  static D load_first(const double* p, std::size_t count) {
    return _mm256_maskload_pd(p, first_lanes(count));
  }
  static void store_first(double* p, D v, std::size_t count) {
    _mm256_maskstore_pd(p, first_lanes(count), v);
  }
  static D set1(double v) { return _mm256_set1_pd(v); }
  static D add(D a, D b) { return _mm256_add_pd(a, b); }
  static D sub(D a, D b) { return _mm256_sub_pd(a, b); }
  static D mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static D fma(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
  static D fms(D a, D b, D c) { return _mm256_fmsub_pd(a, b, c); }
  static D div(D a, D b) { return _mm256_div_pd(a, b); }
  static I as_int(D v) { return _mm256_castpd_si256(v); }
  static D as_double(I v) { return _mm256_castsi256_pd(v); }
  static I iadd(I a, I b) { return _mm256_add_epi64(a, b); }
  static I shl48(I v) { return _mm256_slli_epi64(v, 48); }
  static I iset1(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
  static I isub(I a, I b) { return _mm256_sub_epi64(a, b); }
  static I iand(I a, I b) { return _mm256_and_si256(a, b); }
  static I ior(I a, I b) { return _mm256_or_si256(a, b); }
  template <int kBits>
  static I srl(I v) {
    return _mm256_srli_epi64(v, kBits);
  }
  using DTable = const double*;
  static DTable load_dtable(const double* table) { return table; }
  static D dlookup(DTable table, I i) { return _mm256_i64gather_pd(table, i, 8); }
  using Mask = D;
  static Mask gt(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static D select(Mask m, D a, D b) { return _mm256_blendv_pd(b, a, m); }
  // Table entry k mod 16 for the integer bits k of the reduction.
  using Table = const long long*;
  static Table load_table() { return reinterpret_cast<const long long*>(kExp2Table); }
  static I lookup(Table table, I k) {
    const I j = _mm256_and_si256(k, _mm256_set1_epi64x(15));
    return _mm256_i64gather_epi64(table, j, 8);
  }
  static bool all_normal(D x) {
    const D magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    return _mm256_movemask_pd(_mm256_cmp_pd(magnitude, set1(kNormalLimit), _CMP_LE_OQ)) == 0xF;
  }
  static bool all_positive_normal(D x) {
    const D low = _mm256_cmp_pd(x, set1(0x1p-1022), _CMP_GE_OQ);
    const D high = _mm256_cmp_pd(x, set1(0x1.fffffffffffffp1023), _CMP_LE_OQ);
    return _mm256_movemask_pd(_mm256_and_pd(low, high)) == 0xF;
  }
};

}  // namespace
}  // namespace lp::simd::detail

#include "eval/simd_kernel.inl"

namespace lp::simd::detail {
LP_SIMD_DEFINE_PATH_LOOPS(avx2, Avx2)
}  // namespace lp::simd::detail

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

#endif
