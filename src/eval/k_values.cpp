#include "eval/k_values.h"

#include "eval/simd.h"

namespace lp {

namespace {

simd::KValueLoop make_loop(std::span<const double> a, std::span<const double> b,
                           std::span<const double> c, double t_k, double p, std::span<double> k) {
  const double inv_t = 1.0 / t_k;
  const double inv_p = 1.0 / p;
  return simd::KValueLoop{a.data(), b.data(), c.data(), inv_t,   -(inv_t * inv_t), p,
                          inv_p,    k.data(), nullptr,  nullptr, k.size()};
}

}  // namespace

void k_values_from_coefficients(std::span<const double> a, std::span<const double> b,
                                std::span<const double> c, double t_k, double p,
                                std::span<double> k) {
  if (k.empty()) return;
  simd::k_values(make_loop(a, b, c, t_k, p, k));
}

void k_values_with_derivatives(std::span<const double> a, std::span<const double> b,
                               std::span<const double> c, double t_k, double p, std::span<double> k,
                               std::span<double> dk_dt, std::span<double> dk_dp) {
  if (k.empty()) return;
  simd::KValueLoop loop = make_loop(a, b, c, t_k, p, k);
  loop.dk_dt = dk_dt.data();
  loop.dk_dp = dk_dp.data();
  simd::k_values(loop);
}

void k_values_with_derivative_columns(std::span<const double> a, std::span<const double> b,
                                      std::span<const double> c, double t_k, double p,
                                      std::span<double> k, double* dk_dt, std::size_t stride,
                                      std::size_t zero_columns) {
  if (k.empty()) return;
  simd::KValueLoop loop = make_loop(a, b, c, t_k, p, k);
  loop.dk_dt = dk_dt;
  loop.dk_dp = dk_dt + stride;
  if (zero_columns > 0) {
    loop.zero = dk_dt + 2 * stride;
    loop.zero_columns = zero_columns;
    loop.zero_stride = stride;
  }
  simd::k_values(loop);
}

}  // namespace lp
