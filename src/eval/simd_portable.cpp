// The portable path, for machines without fused multiply-add: the kernels
// with each fused operation as a product and a sum (two roundings), in two
// SSE2 lanes on x86-64 and one lane elsewhere; within 2 ulp, and no library
// call per operation. The same kernels with a once-rounded fma are the scalar
// reference (lp::simd::exp and lp::simd::log) and take the lanes the vector
// paths hand back because they leave the normal range, so every path with
// fused operations gives the same bits.
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "eval/simd_kernel.h"

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace lp::simd::detail {

const uint64_t kExp2Table[16] = {
    std::bit_cast<uint64_t>(0x1p+0) - (uint64_t{0} << 48),
    std::bit_cast<uint64_t>(0x1.0b5586cf9890fp+0) - (uint64_t{1} << 48),
    std::bit_cast<uint64_t>(0x1.172b83c7d517bp+0) - (uint64_t{2} << 48),
    std::bit_cast<uint64_t>(0x1.2387a6e756238p+0) - (uint64_t{3} << 48),
    std::bit_cast<uint64_t>(0x1.306fe0a31b715p+0) - (uint64_t{4} << 48),
    std::bit_cast<uint64_t>(0x1.3dea64c123422p+0) - (uint64_t{5} << 48),
    std::bit_cast<uint64_t>(0x1.4bfdad5362a27p+0) - (uint64_t{6} << 48),
    std::bit_cast<uint64_t>(0x1.5ab07dd485429p+0) - (uint64_t{7} << 48),
    std::bit_cast<uint64_t>(0x1.6a09e667f3bcdp+0) - (uint64_t{8} << 48),
    std::bit_cast<uint64_t>(0x1.7a11473eb0187p+0) - (uint64_t{9} << 48),
    std::bit_cast<uint64_t>(0x1.8ace5422aa0dbp+0) - (uint64_t{10} << 48),
    std::bit_cast<uint64_t>(0x1.9c49182a3f090p+0) - (uint64_t{11} << 48),
    std::bit_cast<uint64_t>(0x1.ae89f995ad3adp+0) - (uint64_t{12} << 48),
    std::bit_cast<uint64_t>(0x1.c199bdd85529cp+0) - (uint64_t{13} << 48),
    std::bit_cast<uint64_t>(0x1.d5818dcfba487p+0) - (uint64_t{14} << 48),
    std::bit_cast<uint64_t>(0x1.ea4afa2a490dap+0) - (uint64_t{15} << 48),
};

namespace {

#if defined(_WIN32) && defined(__SIZEOF_FLOAT128__)
// mingw-w64's C library rounds fma twice, so its results can be one bit off the
// FMA instruction's. Rounded once here instead: the product of two doubles is
// exact in binary128; the sum is made round-to-odd with its exact error
// (TwoSum), which binary128's 113 bits let the final rounding to double take
// without a second rounding error.
double fused_multiply_add(double a, double b, double c) {
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return a * b + c;
  const __float128 product = static_cast<__float128>(a) * b;
  const __float128 sum = product + c;
  const __float128 c_part = sum - product;
  const __float128 error = (product - (sum - c_part)) + (c - c_part);
  if (error == 0) return static_cast<double>(sum);
  unsigned __int128 bits = std::bit_cast<unsigned __int128>(sum);
  // An inexact sum with an even last bit moves to its odd neighbour on the
  // side of the exact value.
  if ((bits & 1) == 0) bits = (error > 0) == (sum > 0) ? bits + 1 : bits - 1;
  return static_cast<double>(std::bit_cast<__float128>(bits));
}
#else
double fused_multiply_add(double a, double b, double c) { return std::fma(a, b, c); }
#endif

template <bool kFused>
struct ScalarOps {
  static constexpr std::size_t W = 1;
  using D = double;
  using I = uint64_t;
  static D load(const double* p) { return *p; }
  static void store(double* p, D v) { *p = v; }
  // One lane: a vector is never partial.
  static D load_first(const double* p, std::size_t) { return *p; }
  static void store_first(double* p, D v, std::size_t) { *p = v; }
  static D set1(double v) { return v; }
  static D add(D a, D b) { return a + b; }
  static D sub(D a, D b) { return a - b; }
  static D mul(D a, D b) { return a * b; }
  // Fused: rounded once, as the vector paths' instructions (a machine without
  // FMA gets the same bits from the emulation, only slower).
  static D fma(D a, D b, D c) {
    if constexpr (kFused) return fused_multiply_add(a, b, c);
    return a * b + c;
  }
  // a·b - c. Where the kernel uses it, c is a·b rounded and the result the
  // rounding error, which the unfused form gets exactly from Dekker's product.
  static D fms(D a, D b, D c) {
    if constexpr (kFused) return fused_multiply_add(a, b, -c);
    const double p = a * b;
    const auto [a_hi, a_lo] = split(a);
    const auto [b_hi, b_lo] = split(b);
    const double error = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
    return (p - c) + error;
  }
  // Veltkamp's split into two halves of 26 bits.
  struct Halves {
    double hi, lo;
  };
  static Halves split(double v) {
    const double t = 134217729.0 * v;  // 2^27 + 1
    const double hi = t - (t - v);
    return {hi, v - hi};
  }
  static D div(D a, D b) { return a / b; }
  static I as_int(D v) { return std::bit_cast<uint64_t>(v); }
  static D as_double(I v) { return std::bit_cast<double>(v); }
  static I iadd(I a, I b) { return a + b; }
  static I shl48(I v) { return v << 48; }
  static I iset1(uint64_t v) { return v; }
  static I isub(I a, I b) { return a - b; }
  static I iand(I a, I b) { return a & b; }
  static I ior(I a, I b) { return a | b; }
  template <int kBits>
  static I srl(I v) {
    return v >> kBits;
  }
  using DTable = const double*;
  static DTable load_dtable(const double* table) { return table; }
  static D dlookup(DTable table, I i) { return table[i]; }
  using Mask = bool;
  static Mask gt(D a, D b) { return a > b; }
  static D select(Mask m, D a, D b) { return m ? a : b; }
  using Table = const uint64_t*;
  static Table load_table() { return kExp2Table; }
  static I lookup(Table table, I k) { return table[k & 15]; }
  static bool all_normal(D x) { return std::fabs(x) <= kNormalLimit; }
  static bool all_positive_normal(D x) {
    return x >= std::numeric_limits<double>::min() && x <= std::numeric_limits<double>::max();
  }
};
using Scalar = ScalarOps<true>;

#if defined(__SSE2__) && defined(__x86_64__)
// x86-64's baseline: two lanes, the same unfused operations as ScalarOps<false>
// in the same order, twice the work per instruction.
struct Sse2 {
  static constexpr std::size_t W = 2;
  using D = __m128d;
  using I = __m128i;
  static D load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, D v) { _mm_storeu_pd(p, v); }
  // A partial vector has one lane; the other reads as 0 and is not written.
  static D load_first(const double* p, std::size_t) { return _mm_load_sd(p); }
  static void store_first(double* p, D v, std::size_t) { _mm_store_sd(p, v); }
  static D set1(double v) { return _mm_set1_pd(v); }
  static D add(D a, D b) { return _mm_add_pd(a, b); }
  static D sub(D a, D b) { return _mm_sub_pd(a, b); }
  static D mul(D a, D b) { return _mm_mul_pd(a, b); }
  static D div(D a, D b) { return _mm_div_pd(a, b); }
  static D fma(D a, D b, D c) { return add(mul(a, b), c); }
  // As ScalarOps<false>::fms, lane by lane.
  static D fms(D a, D b, D c) {
    const D p = mul(a, b);
    const D split = set1(134217729.0);
    const D ta = mul(split, a), tb = mul(split, b);
    const D a_hi = sub(ta, sub(ta, a)), b_hi = sub(tb, sub(tb, b));
    const D a_lo = sub(a, a_hi), b_lo = sub(b, b_hi);
    const D error =
        add(add(add(sub(mul(a_hi, b_hi), p), mul(a_hi, b_lo)), mul(a_lo, b_hi)), mul(a_lo, b_lo));
    return add(sub(p, c), error);
  }
  static I as_int(D v) { return _mm_castpd_si128(v); }
  static D as_double(I v) { return _mm_castsi128_pd(v); }
  static I iadd(I a, I b) { return _mm_add_epi64(a, b); }
  static I isub(I a, I b) { return _mm_sub_epi64(a, b); }
  static I iand(I a, I b) { return _mm_and_si128(a, b); }
  static I ior(I a, I b) { return _mm_or_si128(a, b); }
  static I iset1(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
  static I shl48(I v) { return _mm_slli_epi64(v, 48); }
  template <int kBits>
  static I srl(I v) {
    return _mm_srli_epi64(v, kBits);
  }
  // No gather: the two indices through general registers.
  static uint64_t lane0(I v) { return static_cast<uint64_t>(_mm_cvtsi128_si64(v)); }
  static uint64_t lane1(I v) { return lane0(_mm_unpackhi_epi64(v, v)); }
  using Table = const uint64_t*;
  static Table load_table() { return kExp2Table; }
  static I lookup(Table table, I k) {
    return _mm_set_epi64x(static_cast<long long>(table[lane1(k) & 15]),
                          static_cast<long long>(table[lane0(k) & 15]));
  }
  using DTable = const double*;
  static DTable load_dtable(const double* table) { return table; }
  static D dlookup(DTable table, I i) { return _mm_set_pd(table[lane1(i)], table[lane0(i)]); }
  using Mask = D;
  static Mask gt(D a, D b) { return _mm_cmpgt_pd(a, b); }
  static D select(Mask m, D a, D b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
  static bool all_normal(D x) {
    const D magnitude = _mm_andnot_pd(set1(-0.0), x);
    return _mm_movemask_pd(_mm_cmple_pd(magnitude, set1(kNormalLimit))) == 3;
  }
  static bool all_positive_normal(D x) {
    const D low = _mm_cmpge_pd(x, set1(std::numeric_limits<double>::min()));
    const D high = _mm_cmple_pd(x, set1(std::numeric_limits<double>::max()));
    return _mm_movemask_pd(_mm_and_pd(low, high)) == 3;
  }
};
using Plain = Sse2;
#else
using Plain = ScalarOps<false>;
#endif

}  // namespace
}  // namespace lp::simd::detail

#include "eval/simd_kernel.inl"

namespace lp::simd::detail {

namespace {

// Results near overflow or in the subnormals: the same reduction and
// polynomial, with the scale split so that no intermediate leaves the normal
// range and the final product rounds once.
double exp_special(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.8) return std::numeric_limits<double>::infinity();
  if (x < -746.0) return 0.0;
  const Reduced<Scalar> red = reduce<Scalar>(x);
  const double q = red.q;
  const uint64_t sbits = kExp2Table[red.ki & 15] + (red.ki << 48);
  if (x > 0.0) {
    const double scale = std::bit_cast<double>(sbits - (uint64_t{1009} << 52));
    return 0x1p1009 * fused_multiply_add(scale, q, scale);
  }
  const double scale = std::bit_cast<double>(sbits + (uint64_t{1022} << 52));
  return fused_multiply_add(scale, q, scale) * 0x1p-1022;
}

}  // namespace

double exp_one(double x) {
  return Scalar::all_normal(x) ? exp_core<Scalar>(x, kExp2Table) : exp_special(x);
}

double log_one(double x) {
  const LogTables<Scalar> tables;
  if (Scalar::all_positive_normal(x)) return log_core<Scalar>(x, tables, kLogKBias);
  if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  // A subnormal: scaled by 2^52 into the normal range, k lowered to match.
  return log_core<Scalar>(x * 0x1p52, tables, kLogKBias + 52.0);
}

LP_SIMD_DEFINE_PATH_LOOPS(portable, Plain)

}  // namespace lp::simd::detail
