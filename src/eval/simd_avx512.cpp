// The AVX-512 path: eight lanes. Built for the AVX-512F target (contraction is
// switched off below: fused operations are only the kernel's explicit ones),
// run only where the machine reports AVX-512F.
// x86-64 only: elsewhere this file builds nothing.
#if defined(__x86_64__)

#include <immintrin.h>

#include "eval/simd_kernel.h"

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC optimize("fp-contract=off")
#endif

namespace lp::simd::detail {
namespace {

struct Avx512 {
  static constexpr std::size_t W = 8;
  using D = __m512d;
  using I = __m512i;
  static D load(const double* p) { return _mm512_loadu_pd(p); }
  static void store(double* p, D v) { _mm512_storeu_pd(p, v); }
  // The first `count` lanes; the others read as 0 and are not written.
  static D load_first(const double* p, std::size_t count) {
    return _mm512_maskz_loadu_pd(static_cast<__mmask8>((1u << count) - 1), p);
  }
  static void store_first(double* p, D v, std::size_t count) {
    _mm512_mask_storeu_pd(p, static_cast<__mmask8>((1u << count) - 1), v);
  }
  static D set1(double v) { return _mm512_set1_pd(v); }
  static D add(D a, D b) { return _mm512_add_pd(a, b); }
  static D sub(D a, D b) { return _mm512_sub_pd(a, b); }
  static D mul(D a, D b) { return _mm512_mul_pd(a, b); }
  static D fma(D a, D b, D c) { return _mm512_fmadd_pd(a, b, c); }
  static D fms(D a, D b, D c) { return _mm512_fmsub_pd(a, b, c); }
  static D div(D a, D b) { return _mm512_div_pd(a, b); }
  static I as_int(D v) { return _mm512_castpd_si512(v); }
  static D as_double(I v) { return _mm512_castsi512_pd(v); }
  static I iadd(I a, I b) { return _mm512_add_epi64(a, b); }
  // The zero-masked form: GCC 12 misreads the undefined source of the plain one.
  static I shl48(I v) { return _mm512_maskz_slli_epi64(0xFF, v, 48); }
  static I iset1(uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
  static I isub(I a, I b) { return _mm512_sub_epi64(a, b); }
  static I iand(I a, I b) { return _mm512_and_epi64(a, b); }
  static I ior(I a, I b) { return _mm512_or_epi64(a, b); }
  template <int kBits>
  static I srl(I v) {
    return _mm512_maskz_srli_epi64(0xFF, v, kBits);
  }
  // Sixteen doubles in two registers, as the exponential's table.
  struct DTable {
    D low, high;
  };
  static DTable load_dtable(const double* table) {
    return {_mm512_loadu_pd(table), _mm512_loadu_pd(table + 8)};
  }
  static D dlookup(const DTable& table, I i) {
    return _mm512_permutex2var_pd(table.low, i, table.high);
  }
  using Mask = __mmask8;
  static Mask gt(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
  static D select(Mask m, D a, D b) { return _mm512_mask_blend_pd(m, b, a); }
  // The whole table sits in two registers, and the permute reads only the
  // low four bits of each index: entry k mod 16.
  struct Table {
    I low, high;
  };
  static Table load_table() {
    return {_mm512_loadu_si512(kExp2Table), _mm512_loadu_si512(kExp2Table + 8)};
  }
  static I lookup(const Table& table, I k) {
    return _mm512_permutex2var_epi64(table.low, k, table.high);
  }
  static bool all_normal(D x) {
    return _mm512_cmp_pd_mask(_mm512_abs_pd(x), set1(kNormalLimit), _CMP_LE_OQ) == 0xFF;
  }
  static bool all_positive_normal(D x) {
    return (_mm512_cmp_pd_mask(x, set1(0x1p-1022), _CMP_GE_OQ) &
            _mm512_cmp_pd_mask(x, set1(0x1.fffffffffffffp1023), _CMP_LE_OQ)) == 0xFF;
  }
};

}  // namespace
}  // namespace lp::simd::detail

#include "eval/simd_kernel.inl"

namespace lp::simd::detail {
LP_SIMD_DEFINE_PATH_LOOPS(avx512, Avx512)
}  // namespace lp::simd::detail

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

#endif
