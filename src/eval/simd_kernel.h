// Constants and shared pieces of the exponential kernel (simd_kernel.inl).
//
// Method: x = (k/16)·ln2 + r with |r| <= ln2/32 (two-part ln2/16, the high
// part short enough that k·hi is exact), e^r - 1 by a polynomial of degree 6,
// 2^(k/16) from a 16-entry table whose exponent field is completed with the
// integer bits of k. Products that feed a sum are fused multiply-adds, which
// every path has (the vector paths need FMA besides AVX2 or AVX-512F).
#pragma once

#include <cstddef>
#include <cstdint>

#include "eval/simd.h"

namespace lp::simd::detail {

inline constexpr double kInvLn2N = 0x1.71547652b82fep+4;  // 16 / ln 2
inline constexpr double kShift = 0x1.8p52;                // rounds to an integer
inline constexpr double kNegLn2HiN = -0x1.62e42fefa0000p-5;
inline constexpr double kNegLn2LoN = -0x1.cf79abc9e3b3ap-44;
// e^r - 1 - r = r²·(1/2 + kPoly2·r + ... + kPoly5·r³), fitted on |r| <= ln2/32.
inline constexpr double kPoly2 = 0x1.55555554d864cp-3;
inline constexpr double kPoly3 = 0x1.5555555516dd1p-5;
inline constexpr double kPoly4 = 0x1.11120ffce45e0p-7;
inline constexpr double kPoly5 = 0x1.6c17c057d3d84p-10;
// Beyond this the result may leave the normal range: handled one lane at a time.
inline constexpr double kNormalLimit = 704.0;

// 2^(j/16) rounded to double, minus j << 48 so that adding k << 48 (k the
// integer of the reduction, j = k mod 16) gives the bits of 2^(k/16).
extern const uint64_t kExp2Table[16];

// The portable path's single value, also used by the vector paths for lanes
// outside the normal range.
double exp_one(double x);

}  // namespace lp::simd::detail

namespace lp::simd::detail {

// The loops of each path; the vector ones exist only where the compiler can
// build them, and run only where the machine has the instructions.
void exp_loop_portable(const double* x, double* y, std::size_t n);
void k_loop_portable(const KValueLoop& loop);
void exp_loop_avx2(const double* x, double* y, std::size_t n);
void k_loop_avx2(const KValueLoop& loop);
void exp_loop_avx512(const double* x, double* y, std::size_t n);
void k_loop_avx512(const KValueLoop& loop);

}  // namespace lp::simd::detail
