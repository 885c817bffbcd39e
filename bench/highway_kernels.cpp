// The library's kernels (eval/simd_kernel.inl) built a second time over
// Google Highway's operations and dispatched by Highway at run time, against
// the library's own paths in the same run: the measurement behind keeping the
// hand-made dispatch. Each benchmark also checks that Highway's result has the
// same bits as the library's fused paths (counter `same_bits` = 1).
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "eval/simd.h"
#include "eval/simd_kernel.h"

// Not Highway's scalable targets (SVE on AArch64, RVV on RISC-V): their
// vectors are sizeless types, which the kernels keep in structures and
// arrays. On AArch64 Highway then runs NEON, as the library does.
#define HWY_DISABLED_TARGETS (HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128 | HWY_RVV)
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "highway_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace lp::simd::detail {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The kernel's operations in Highway's terms. Lanes must be a compile-time
// constant for the kernel (hence no scalable targets, above).
struct HwyOps {
  using DF = hn::CappedTag<double, 8>;
  using DU = hn::RebindToUnsigned<DF>;
  using DI = hn::RebindToSigned<DF>;
  static constexpr std::size_t W = hn::MaxLanes(DF());
  using D = hn::Vec<DF>;
  using I = hn::Vec<DU>;
  using Mask = hn::Mask<DF>;
  static D load(const double* p) { return hn::LoadU(DF(), p); }
  static void store(double* p, D v) { hn::StoreU(v, DF(), p); }
  static D load_first(const double* p, std::size_t count) {
    return hn::MaskedLoad(hn::FirstN(DF(), count), DF(), p);
  }
  static void store_first(double* p, D v, std::size_t count) {
    hn::BlendedStore(v, hn::FirstN(DF(), count), DF(), p);
  }
  static D set1(double v) { return hn::Set(DF(), v); }
  static D add(D a, D b) { return hn::Add(a, b); }
  static D sub(D a, D b) { return hn::Sub(a, b); }
  static D mul(D a, D b) { return hn::Mul(a, b); }
  static D div(D a, D b) { return hn::Div(a, b); }
  static D fma(D a, D b, D c) { return hn::MulAdd(a, b, c); }
  static D fms(D a, D b, D c) { return hn::MulSub(a, b, c); }
  static I as_int(D v) { return hn::BitCast(DU(), v); }
  static D as_double(I v) { return hn::BitCast(DF(), v); }
  static I iadd(I a, I b) { return hn::Add(a, b); }
  static I isub(I a, I b) { return hn::Sub(a, b); }
  static I iand(I a, I b) { return hn::And(a, b); }
  static I ior(I a, I b) { return hn::Or(a, b); }
  static I iset1(uint64_t v) { return hn::Set(DU(), v); }
  static I shl48(I v) { return hn::ShiftLeft<48>(v); }
  template <int kBits>
  static I srl(I v) {
    return hn::ShiftRight<kBits>(v);
  }
  // Sixteen entries: with eight lanes, two in-register lookups and a select
  // on bit 3 (Highway 1.0 has no two-table lookup); with fewer, a gather.
  static constexpr bool kInRegisters = W >= 8;
  template <class V>
  struct Sixteen {
    V low, high;
    const typename hn::TFromV<V>* memory;
  };
  template <class DT>
  static hn::Vec<DT> lookup16(DT d, const Sixteen<hn::Vec<DT>>& t, I index) {
    if constexpr (kInRegisters) {
      const auto lane = hn::IndicesFromVec(
          d, hn::BitCast(hn::RebindToSigned<DT>(), hn::And(index, hn::Set(DU(), 7))));
      const auto high = hn::RebindMask(d, hn::TestBit(index, hn::Set(DU(), 8)));
      return hn::IfThenElse(high, hn::TableLookupLanes(t.high, lane),
                            hn::TableLookupLanes(t.low, lane));
    } else {
      return hn::GatherIndex(d, t.memory, hn::BitCast(hn::RebindToSigned<DT>(), index));
    }
  }
  template <class DT>
  static Sixteen<hn::Vec<DT>> load16(DT d, const hn::TFromD<DT>* table) {
    if constexpr (kInRegisters) return {hn::LoadU(d, table), hn::LoadU(d, table + 8), table};
    return {hn::Zero(d), hn::Zero(d), table};
  }
  using Table = Sixteen<hn::Vec<DU>>;
  static Table load_table() { return load16(DU(), kExp2Table); }
  static I lookup(const Table& table, I k) {
    return lookup16(DU(), table, hn::And(k, hn::Set(DU(), 15)));
  }
  using DTable = Sixteen<D>;
  static DTable load_dtable(const double* table) { return load16(DF(), table); }
  static D dlookup(const DTable& table, I i) { return lookup16(DF(), table, i); }
  static Mask gt(D a, D b) { return hn::Gt(a, b); }
  static D select(Mask m, D a, D b) { return hn::IfThenElse(m, a, b); }
  static bool all_normal(D x) { return hn::AllTrue(DF(), hn::Le(hn::Abs(x), set1(kNormalLimit))); }
  static bool all_positive_normal(D x) {
    return hn::AllTrue(
        DF(), hn::And(hn::Ge(x, set1(0x1p-1022)), hn::Le(x, set1(0x1.fffffffffffffp1023))));
  }
};

}  // namespace HWY_NAMESPACE
}  // namespace lp::simd::detail
HWY_AFTER_NAMESPACE();

#undef LP_SIMD_PASS
#define LP_SIMD_PASS HWY_NAMESPACE
HWY_BEFORE_NAMESPACE();
#include "eval/simd_kernel.inl"
HWY_AFTER_NAMESPACE();

HWY_BEFORE_NAMESPACE();
namespace lp::simd::detail {
namespace HWY_NAMESPACE {
void hwy_exp_loop(const double* x, double* y, std::size_t n) { exp_loop<HwyOps>(x, y, n); }
void hwy_log_loop(const double* x, double* y, std::size_t n) { log_loop<HwyOps>(x, y, n); }
void hwy_k_loop(const KValueLoop& loop) { k_loop<HwyOps>(loop); }
const char* hwy_target() { return hwy::TargetName(HWY_TARGET); }
}  // namespace HWY_NAMESPACE
}  // namespace lp::simd::detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace lp::simd::detail {
HWY_EXPORT(hwy_exp_loop);
HWY_EXPORT(hwy_log_loop);
HWY_EXPORT(hwy_k_loop);
HWY_EXPORT(hwy_target);
void exp_dispatched(const double* x, double* y, std::size_t n) {
  HWY_DYNAMIC_DISPATCH(hwy_exp_loop)(x, y, n);
}
void log_dispatched(const double* x, double* y, std::size_t n) {
  HWY_DYNAMIC_DISPATCH(hwy_log_loop)(x, y, n);
}
void k_dispatched(const KValueLoop& loop) { HWY_DYNAMIC_DISPATCH(hwy_k_loop)(loop); }
const char* target_dispatched() { return HWY_DYNAMIC_DISPATCH(hwy_target)(); }
}  // namespace lp::simd::detail

namespace {

using lp::simd::detail::exp_dispatched;
using lp::simd::detail::k_dispatched;
using lp::simd::detail::log_dispatched;
using lp::simd::detail::target_dispatched;

struct Data {
  std::vector<double> exponents, x, a, b, c, y, k, dt, dp;
  explicit Data(std::size_t n) : y(n), k(n), dt(n), dp(n) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
      exponents.push_back(-20.0 + 25.0 * u(rng));
      x.push_back(0.01 + u(rng));
      a.push_back(5.0 + 10.0 * u(rng));
      b.push_back(-3000.0 * u(rng));
      c.push_back(0.001 * u(rng));
    }
  }
  lp::simd::KValueLoop loop() {
    const double inv_t = 1.0 / 353.15, inv_p = 1.0 / 3.0;
    return {a.data(), b.data(), c.data(),  inv_t,     -(inv_t * inv_t), 3.0,
            inv_p,    k.data(), dt.data(), dp.data(), k.size()};
  }
};

bool same_bits(const std::vector<double>& u, const std::vector<double>& v) {
  for (std::size_t i = 0; i < u.size(); ++i)
    if (std::bit_cast<uint64_t>(u[i]) != std::bit_cast<uint64_t>(v[i])) return false;
  return true;
}

// range(1): 0 the library's path, 1 Highway's dispatch; range(2): 0 the best
// the machine has for both, 1 both held to the architecture's narrower
// vectors: AVX2 on x86-64, and on AArch64 NEON (Highway would otherwise take
// SVE where the machine has it). The bits are always compared with the
// library's best fused path.
#if HWY_ARCH_X86
constexpr lp::simd::Path kNarrowPath = lp::simd::Path::avx2;
constexpr int64_t kNarrowHwy = HWY_AVX2;
#elif HWY_ARCH_ARM_A64
constexpr lp::simd::Path kNarrowPath = lp::simd::Path::neon;
constexpr int64_t kNarrowHwy = HWY_NEON;
#else
constexpr lp::simd::Path kNarrowPath = lp::simd::Path::portable;
constexpr int64_t kNarrowHwy = 0;
#endif
class Targets {
 public:
  explicit Targets(benchmark::State& state) : before_(lp::simd::active_path()) {
    if (state.range(2) == 1) {
      lp::simd::select_path(kNarrowPath);
      hwy::SetSupportedTargetsForTest(kNarrowHwy | HWY_SCALAR | HWY_EMU128);
    }
  }
  ~Targets() {
    lp::simd::select_path(before_);
    hwy::SetSupportedTargetsForTest(0);
  }

 private:
  lp::simd::Path before_;
};
// One array function, the library's or Highway's, over the fixture's `input`.
void array_kernel(benchmark::State& state, void (*mine)(std::span<const double>, std::span<double>),
                  void (*theirs)(const double*, double*, std::size_t),
                  std::vector<double> Data::*input) {
  std::optional<Targets> targets(state);
  Data d(static_cast<std::size_t>(state.range(0)));
  const std::vector<double>& x = d.*input;
  const bool hwy = state.range(1) == 1;
  state.SetLabel(hwy ? target_dispatched() : lp::simd::path_name(lp::simd::active_path()));
  for (auto _ : state) {
    if (hwy) {
      theirs(x.data(), d.y.data(), d.y.size());
    } else {
      mine(x, d.y);
    }
    benchmark::ClobberMemory();
  }
  targets.reset();
  std::vector<double> reference(d.y.size());
  mine(x, reference);
  state.counters["same_bits"] = same_bits(d.y, reference);
}
void BM_Exp(benchmark::State& state) {
  array_kernel(state, lp::simd::exp_array, exp_dispatched, &Data::exponents);
}
void BM_Log(benchmark::State& state) {
  array_kernel(state, lp::simd::log_array, log_dispatched, &Data::x);
}

void BM_KValues(benchmark::State& state) {
  std::optional<Targets> targets(state);
  Data d(static_cast<std::size_t>(state.range(0)));
  const bool hwy = state.range(1) == 1;
  state.SetLabel(hwy ? target_dispatched() : lp::simd::path_name(lp::simd::active_path()));
  const lp::simd::KValueLoop loop = d.loop();
  for (auto _ : state) {
    if (hwy) {
      k_dispatched(loop);
    } else {
      lp::simd::k_values(loop);
    }
    benchmark::ClobberMemory();
  }
  const std::vector<double> k = d.k, dt = d.dt, dp = d.dp;
  targets.reset();
  lp::simd::k_values(loop);
  state.counters["same_bits"] = same_bits(k, d.k) && same_bits(dt, d.dt) && same_bits(dp, d.dp);
}

}  // namespace

BENCHMARK(BM_Exp)->ArgsProduct({{5, 100}, {0, 1}, {0, 1}});
BENCHMARK(BM_Log)->ArgsProduct({{5, 100}, {0, 1}, {0, 1}});
BENCHMARK(BM_KValues)->ArgsProduct({{5, 100}, {0, 1}, {0, 1}});
#endif  // HWY_ONCE
