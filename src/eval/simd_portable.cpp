// The portable path: plain doubles, one lane. Also the reference for the lanes
// the vector paths hand back because they leave the normal range.
#include <bit>
#include <cmath>
#include <limits>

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

struct Scalar {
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
  // Rounded once, as the vector paths' instructions; a machine without FMA
  // gets the same bits from the library's emulation, only slower.
  static D fma(D a, D b, D c) { return fused_multiply_add(a, b, c); }
  static D fms(D a, D b, D c) { return fused_multiply_add(a, b, -c); }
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

void exp_loop_portable(const double* x, double* y, std::size_t n) { exp_loop<Scalar>(x, y, n); }

void log_loop_portable(const double* x, double* y, std::size_t n) { log_loop<Scalar>(x, y, n); }

MixtureSums mixture_loop_portable(const MixtureLoop& loop) { return mixture_loop<Scalar>(loop); }

void k_loop_portable(const KValueLoop& loop) { k_loop<Scalar>(loop); }

}  // namespace lp::simd::detail
