/*
 * Computes K-values, and optionally their temperature and pressure derivatives, by filling one
 * loop descriptor through k_value_loop and passing it to the active simd path. Both functions
 * build that descriptor the same way, so k gets identical bits from either.
 */
#include "eval/k_values.h"

namespace lp {

void k_values_from_coefficients(std::span<const double> a, std::span<const double> b,
                                std::span<const double> c, double t_k, double p,
                                std::span<double> k) {
  if (k.empty()) return;
  simd::k_values(k_value_loop(a.data(), b.data(), c.data(), t_k, p, k.data(), k.size()));
}

void k_values_with_derivatives(std::span<const double> a, std::span<const double> b,
                               std::span<const double> c, double t_k, double p, std::span<double> k,
                               std::span<double> dk_dt, std::span<double> dk_dp) {
  if (k.empty()) return;
  simd::KValueLoop loop = k_value_loop(a.data(), b.data(), c.data(), t_k, p, k.data(), k.size());
  // k_value_loop leaves both derivative pointers null; setting them is what turns the derivatives
  // on.
  loop.dk_dt = dk_dt.data();
  loop.dk_dp = dk_dp.data();
  simd::k_values(loop);
}

}  // namespace lp
