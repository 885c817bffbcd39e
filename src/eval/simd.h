// The library's exponential and logarithm, and the K-value and mixture
// entropy loops built on them, in one algorithm with paths for AVX2 and
// AVX-512 (x86-64), AdvSIMD (AArch64) and a portable path for every machine,
// chosen when the library loads. The AVX2, AVX-512 and AdvSIMD paths perform
// the same IEEE operations in the same order, fused multiply-adds included,
// and so does the scalar reference (lp::simd::exp, lp::simd::log): a value
// does not depend on which of them computed it, nor on the machine. The
// portable path is for machines without fused multiply-add: the same
// operations with each fused one as a product and a sum, within 2 ulp.
#pragma once

#include <cstddef>
#include <span>

namespace lp::simd {

enum class Path { portable, avx2, avx512, neon };
// Every path of every architecture, for tests and benchmarks to walk; those
// of another architecture are never available.
inline constexpr Path kPaths[] = {Path::portable, Path::avx2, Path::avx512, Path::neon};

bool path_available(Path path);
Path active_path();
// Switches the path for tests and benchmarks; false (and no change) when the
// machine cannot run it.
bool select_path(Path path);
const char* path_name(Path path);
// Whether the path rounds each multiply-add once (and so gives the reference
// bits).
bool path_fused(Path path);

// e^x within 2 ulp of the correctly rounded value (1 ulp on the fused paths); exp(NaN) is NaN,
// large arguments give +inf, very negative ones 0 (through the subnormals).
double exp(double x);

// y_i = exp(x_i); y.size() >= x.size().
void exp_array(std::span<const double> x, std::span<double> y);

// ln x within 1 ulp of the correctly rounded value on the fused paths (0.52
// ulp by design), 2 ulp on the portable path;
// ln 0 = -inf, ln of a negative number or NaN is NaN, ln inf = inf.
double log(double x);

// y_i = ln(x_i); y.size() >= x.size().
void log_array(std::span<const double> x, std::span<double> y);

// The K-value loop: x_i = fma(c_i, p, fma(b_i, inv_t, a_i)), k_i = exp(x_i)·inv_p (stored
// unless k is null) and,
// when dk_dt is not null, dk_dt_i = (b_i·neg_inv_t2)·k_i and
// dk_dp_i = (c_i - inv_p)·k_i.
// With derivatives, `zero_columns` further arrays of n values, the first at
// `zero` and each `zero_stride` values after the one before, are set to 0 in
// the same pass (the derivative columns of inputs the K-values do not depend
// on).
struct KValueLoop {
  const double* a;
  const double* b;
  const double* c;
  double inv_t;
  double neg_inv_t2;
  double p;
  double inv_p;
  double* k;
  double* dk_dt;
  double* dk_dp;
  std::size_t n;
  double* zero = nullptr;
  std::size_t zero_columns = 0;
  std::size_t zero_stride = 0;
};
inline void k_values(const KValueLoop& loop);

// The same loop at a few components (1 <= n <= kSmallKValues), the streams of
// a typical flowsheet, with its arguments in registers: the coefficients a, b
// and c are rows `row_stride` values apart from `a`; inv_t = 1/t_k,
// neg_inv_t2 = -(inv_t·inv_t) and inv_p = 1/p as k_value_loop forms them, so
// that the values are the loop's to the bit. `k` may be null (the values are
// then only a step to the derivatives), and so may `dk_dt` (no derivatives);
// otherwise dk_dp is `deriv_stride` values after dk_dt, followed by
// `zero_columns` columns set to 0, each `deriv_stride` values after the one
// before. False when an exponent leaves the normal range: the arrays may
// then be partly written, and the caller takes the K-value loop instead.
inline constexpr std::size_t kSmallKValues = 16;
[[nodiscard]] inline bool k_values_small(const double* a, std::size_t row_stride, double t_k,
                                         double p, double* k, double* dk_dt,
                                         std::size_t deriv_stride, std::size_t n,
                                         std::size_t zero_columns);

// The ideal-mixture entropy loop. sum = Σ x_i; when sum > small_sum, with
// z_i = x_i/sum, λ_i = ln z_i where
// z_i > cutoff and log_cutoff elsewhere, t_i = a1_i + a2_i·ln_t (+ a3_i·ln_p
// when a3 is given) and u_i = t_i - gas_constant·λ_i:
// value = Σ over z_i > cutoff of z_i·u_i, t_slope = Σ z_i·a2_i,
// p_slope = Σ z_i·a3_i (0 without a3), and u_i written to `u` when it is not
// null; otherwise only the sum. Each logarithm is taken once. The sums keep
// element i in lane i mod 8
// and add the lanes in one fixed order, so that they do not depend on the
// path.
struct MixtureLoop {
  const double* x;
  const double* a1;
  const double* a2;
  const double* a3;
  double ln_t;
  double ln_p;
  double small_sum;
  double gas_constant;
  double cutoff;
  double log_cutoff;
  double* u;
  std::size_t n;
};
struct MixtureSums {
  double sum = 0.0;
  bool mixture = false;  // sum > small_sum
  double value = 0.0;
  double t_slope = 0.0;
  double p_slope = 0.0;
};
MixtureSums mixture_entropy(const MixtureLoop& loop);

namespace detail {
// The loops of the active path. Constant-initialised to resolvers that pick
// the path on first use, so that the calls below read it without a guard.
struct Kernels {
  Path path;
  void (*exp_loop)(const double*, double*, std::size_t);
  void (*k_loop)(const KValueLoop&);
  bool (*k_small)(const double*, std::size_t, double, double, double*, double*, std::size_t,
                  std::size_t, std::size_t);
  void (*log_loop)(const double*, double*, std::size_t);
  MixtureSums (*mixture_loop)(const MixtureLoop&);
};
extern Kernels g_active;
}  // namespace detail

// Inline: an evaluation at a few components reaches its path's loop in one
// indirect call.
inline void k_values(const KValueLoop& loop) { detail::g_active.k_loop(loop); }
inline bool k_values_small(const double* a, std::size_t row_stride, double t_k, double p, double* k,
                           double* dk_dt, std::size_t deriv_stride, std::size_t n,
                           std::size_t zero_columns) {
  return detail::g_active.k_small(a, row_stride, t_k, p, k, dk_dt, deriv_stride, n, zero_columns);
}

}  // namespace lp::simd
