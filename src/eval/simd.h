// The library's exponential and the K-value loop built on it, in one
// algorithm with a portable path and paths for AVX2 and AVX-512 chosen when
// the library loads. Every path performs the same IEEE operations in the same
// order, fused multiply-adds included (std::fma on the portable path), so a
// value does not depend on the machine or the path that computed it.
#pragma once

#include <cstddef>
#include <span>

namespace lp::simd {

enum class Path { portable, avx2, avx512 };

bool path_available(Path path);
Path active_path();
// Switches the path for tests and benchmarks; false (and no change) when the
// machine cannot run it.
bool select_path(Path path);
const char* path_name(Path path);

// e^x within 2 ulp of the correctly rounded value; exp(NaN) is NaN, large
// arguments give +inf, very negative ones 0 (through the subnormals).
double exp(double x);

// y_i = exp(x_i); y.size() >= x.size().
void exp_array(std::span<const double> x, std::span<double> y);

// The K-value loop: x_i = fma(c_i, p, fma(b_i, inv_t, a_i)), k_i = exp(x_i)·inv_p and,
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
void k_values(const KValueLoop& loop);

}  // namespace lp::simd
