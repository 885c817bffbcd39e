// The AdvSIMD path of 64-bit ARM: two lanes, with the fused multiply-add
// that every AArch64 core with AdvSIMD has. Contraction stays off, so the
// fused operations are only the kernel's explicit ones and the bits are those
// of the other fused paths. Built only for AArch64.
#if defined(__aarch64__) && defined(__ARM_NEON)

#include <arm_neon.h>

#include "eval/simd_kernel.h"

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace lp::simd::detail {
namespace {

struct Neon {
  static constexpr std::size_t W = 2;
  using D = float64x2_t;
  using I = uint64x2_t;
  static D load(const double* p) { return vld1q_f64(p); }
  static void store(double* p, D v) { vst1q_f64(p, v); }
  // A partial vector has one lane; the other reads as 0 and is not written.
  static D load_first(const double* p, std::size_t) {
    return vld1q_lane_f64(p, vdupq_n_f64(0.0), 0);
  }
  static void store_first(double* p, D v, std::size_t) { vst1q_lane_f64(p, v, 0); }
  static D set1(double v) { return vdupq_n_f64(v); }
  static D add(D a, D b) { return vaddq_f64(a, b); }
  static D sub(D a, D b) { return vsubq_f64(a, b); }
  static D mul(D a, D b) { return vmulq_f64(a, b); }
  static D div(D a, D b) { return vdivq_f64(a, b); }
  static D fma(D a, D b, D c) { return vfmaq_f64(c, a, b); }
  // a·b - c rounded once, as a·b + (-c): an exact cancellation gives +0 as
  // the other paths' fused subtraction does (c - a·b negated would give -0).
  static D fms(D a, D b, D c) { return vfmaq_f64(vnegq_f64(c), a, b); }
  static I as_int(D v) { return vreinterpretq_u64_f64(v); }
  static D as_double(I v) { return vreinterpretq_f64_u64(v); }
  static I iadd(I a, I b) { return vaddq_u64(a, b); }
  static I isub(I a, I b) { return vsubq_u64(a, b); }
  static I iand(I a, I b) { return vandq_u64(a, b); }
  static I ior(I a, I b) { return vorrq_u64(a, b); }
  static I iset1(uint64_t v) { return vdupq_n_u64(v); }
  static I shl48(I v) { return vshlq_n_u64(v, 48); }
  template <int kBits>
  static I srl(I v) {
    return vshrq_n_u64(v, kBits);
  }
  // No gather: each lane's entry through a general register, loaded into
  // its lane.
  using Table = const uint64_t*;
  static Table load_table() { return kExp2Table; }
  static I lookup(Table table, I k) {
    const I j = vandq_u64(k, vdupq_n_u64(15));
    const I low = vld1q_lane_u64(table + vgetq_lane_u64(j, 0), vdupq_n_u64(0), 0);
    return vld1q_lane_u64(table + vgetq_lane_u64(j, 1), low, 1);
  }
  using DTable = const double*;
  static DTable load_dtable(const double* table) { return table; }
  static D dlookup(DTable table, I i) {
    const D low = vld1q_lane_f64(table + vgetq_lane_u64(i, 0), vdupq_n_f64(0.0), 0);
    return vld1q_lane_f64(table + vgetq_lane_u64(i, 1), low, 1);
  }
  using Mask = uint64x2_t;
  static Mask gt(D a, D b) { return vcgtq_f64(a, b); }
  static D select(Mask m, D a, D b) { return vbslq_f64(m, a, b); }
  // Both lanes set: the smaller of the two lanes' masks is all ones. A NaN
  // compares false and so goes the scalar way.
  static bool all(Mask m) { return vminvq_u32(vreinterpretq_u32_u64(m)) == 0xffffffffu; }
  static bool all_normal(D x) { return all(vcleq_f64(vabsq_f64(x), set1(kNormalLimit))); }
  static bool all_positive_normal(D x) {
    return all(
        vandq_u64(vcgeq_f64(x, set1(0x1p-1022)), vcleq_f64(x, set1(0x1.fffffffffffffp1023))));
  }
};

}  // namespace
}  // namespace lp::simd::detail

#include "eval/simd_kernel.inl"

namespace lp::simd::detail {
LP_SIMD_DEFINE_PATH_LOOPS(neon, Neon)
}  // namespace lp::simd::detail

#endif
