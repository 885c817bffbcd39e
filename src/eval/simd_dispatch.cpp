// Chooses the widest path the machine can run, once, when the library loads.
#include "eval/simd.h"

#include "eval/simd_kernel.h"

namespace lp::simd {

namespace {

using detail::g_active;
using detail::Kernels;

#define LP_SIMD_KERNELS(path)                                                           \
  Kernels {                                                                             \
    Path::path, detail::exp_loop_##path, detail::k_loop_##path, detail::k_small_##path, \
        detail::log_loop_##path, detail::mixture_loop_##path                            \
  }
constexpr Kernels kPortable = LP_SIMD_KERNELS(portable);
constexpr Kernels kAvx2 = LP_SIMD_KERNELS(avx2);
constexpr Kernels kAvx512 = LP_SIMD_KERNELS(avx512);
#undef LP_SIMD_KERNELS

bool machine_has(Path path) {
  __builtin_cpu_init();
  switch (path) {
    case Path::portable:
      return true;
    case Path::avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case Path::avx512:
      return __builtin_cpu_supports("avx512f");
  }
  return false;
}

Kernels best_kernels() {
  if (machine_has(Path::avx512)) return kAvx512;
  if (machine_has(Path::avx2)) return kAvx2;
  return kPortable;
}

// Until the first call, the kernels of a resolver that picks the best path,
// installs it and carries on with it: the table needs no run-time
// initialisation, so the hot calls read it without a guard.
void resolve_exp_loop(const double* x, double* y, std::size_t n);
void resolve_k_loop(const KValueLoop& loop);
bool resolve_k_small(const double* a, std::size_t row_stride, double t_k, double p, double* k,
                     double* dk_dt, std::size_t deriv_stride, std::size_t n,
                     std::size_t zero_columns);
void resolve_log_loop(const double* x, double* y, std::size_t n);
MixtureSums resolve_mixture_loop(const MixtureLoop& loop);
constexpr Kernels kUnresolved{Path::portable,  resolve_exp_loop, resolve_k_loop,
                              resolve_k_small, resolve_log_loop, resolve_mixture_loop};

}  // namespace

constinit Kernels detail::g_active = kUnresolved;

namespace {

Kernels& active() {
  if (g_active.k_loop == resolve_k_loop) [[unlikely]]
    g_active = best_kernels();
  return g_active;
}

void resolve_exp_loop(const double* x, double* y, std::size_t n) { active().exp_loop(x, y, n); }
void resolve_k_loop(const KValueLoop& loop) { active().k_loop(loop); }
bool resolve_k_small(const double* a, std::size_t row_stride, double t_k, double p, double* k,
                     double* dk_dt, std::size_t deriv_stride, std::size_t n,
                     std::size_t zero_columns) {
  return active().k_small(a, row_stride, t_k, p, k, dk_dt, deriv_stride, n, zero_columns);
}
void resolve_log_loop(const double* x, double* y, std::size_t n) { active().log_loop(x, y, n); }
MixtureSums resolve_mixture_loop(const MixtureLoop& loop) { return active().mixture_loop(loop); }

}  // namespace

bool path_available(Path path) { return machine_has(path); }

Path active_path() { return active().path; }

bool select_path(Path path) {
  if (!machine_has(path)) return false;
  switch (path) {
    case Path::portable:
      active() = kPortable;
      break;
    case Path::avx2:
      active() = kAvx2;
      break;
    case Path::avx512:
      active() = kAvx512;
      break;
  }
  return true;
}

const char* path_name(Path path) {
  switch (path) {
    case Path::portable:
      return "portable";
    case Path::avx2:
      return "avx2";
    case Path::avx512:
      return "avx512";
  }
  return "?";
}

bool path_fused(Path path) { return path != Path::portable; }

double exp(double x) { return detail::exp_one(x); }

void exp_array(std::span<const double> x, std::span<double> y) {
  g_active.exp_loop(x.data(), y.data(), x.size() < y.size() ? x.size() : y.size());
}

double log(double x) { return detail::log_one(x); }

void log_array(std::span<const double> x, std::span<double> y) {
  g_active.log_loop(x.data(), y.data(), x.size() < y.size() ? x.size() : y.size());
}

MixtureSums mixture_entropy(const MixtureLoop& loop) { return g_active.mixture_loop(loop); }

}  // namespace lp::simd
