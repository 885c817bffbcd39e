// Chooses the widest path the machine can run, once, when the library loads.
#include "eval/simd.h"

#include <iterator>

#include "eval/simd_kernel.h"
#if defined(__aarch64__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace lp::simd {

namespace {

using detail::g_active;
using detail::Kernels;

#define LP_SIMD_KERNELS(path)                                                           \
  Kernels {                                                                             \
    Path::path, detail::exp_loop_##path, detail::k_loop_##path, detail::k_small_##path, \
        detail::log_loop_##path, detail::mixture_loop_##path                            \
  }

bool always() { return true; }
#if defined(__x86_64__)
bool has_avx2_fma() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
bool has_avx512f() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
// AdvSIMD includes the fused multiply-add on AArch64. Compilers assume it
// (the rest of the library may use it too), but Linux says so explicitly.
bool has_asimd() {
#if defined(__linux__)
  return (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
#else
  return true;
#endif
}
#endif

// The paths built for this architecture, narrowest first, each with the test
// of whether the machine runs it: the widest it runs is the one chosen.
struct BuiltPath {
  Kernels kernels;
  bool (*runs)();
};
constexpr BuiltPath kBuilt[] = {
    {LP_SIMD_KERNELS(portable), always},
#if defined(__x86_64__)
    {LP_SIMD_KERNELS(avx2), has_avx2_fma},
    {LP_SIMD_KERNELS(avx512), has_avx512f},
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
    {LP_SIMD_KERNELS(neon), has_asimd},
#endif
};
#undef LP_SIMD_KERNELS

const BuiltPath* built(Path path) {
  for (const BuiltPath& b : kBuilt)
    if (b.kernels.path == path) return &b;
  return nullptr;
}

bool machine_has(Path path) {
  const BuiltPath* b = built(path);
  return b != nullptr && b->runs();
}

Kernels best_kernels() {
  for (std::size_t i = std::size(kBuilt); i-- > 1;)
    if (kBuilt[i].runs()) return kBuilt[i].kernels;
  return kBuilt[0].kernels;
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
  active() = built(path)->kernels;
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
    case Path::neon:
      return "neon";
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
