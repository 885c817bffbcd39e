// The vapour-liquid K-value kernel, ln(K·P) = a + b/T_K + c·P, shared by the
// K-value evaluation and the flash parameter procedures so that K-values at a
// fit point and K-values evaluated later from the same coefficients agree to
// the last bit.
#pragma once

#include <span>

#include "eval/simd.h"

namespace lp {

// The kernel's loop for n = k.size() K-values; the divisions are done here,
// once. Inline, so that an evaluation call at a few components goes from its
// frame to the kernel in one call.
inline simd::KValueLoop k_value_loop(const double* a, const double* b, const double* c, double t_k,
                                     double p, double* k, std::size_t n) {
  const double inv_t = 1.0 / t_k;
  const double inv_p = 1.0 / p;
  return simd::KValueLoop{a, b, c, inv_t, -(inv_t * inv_t), p, inv_p, k, nullptr, nullptr, n};
}

// k_i = exp(a_i + b_i/t_k + c_i·p) / p for i < k.size(); a, b and c hold at
// least k.size() values. No floors are applied here: t_k and p are used as
// given. The divisions are done once, as the reciprocals 1/t_k and 1/p, and
// the exponential is the library's own (lp::simd), whose bits do not depend
// on the instruction set of the machine.
void k_values_from_coefficients(std::span<const double> a, std::span<const double> b,
                                std::span<const double> c, double t_k, double p,
                                std::span<double> k);

// The same values and their derivatives with respect to T and P:
// dk_dt_i = -b_i·k_i/t_k², dk_dp_i = (c_i - 1/p)·k_i. dk_dt and dk_dp hold at
// least k.size() values; k receives exactly what k_values_from_coefficients
// gives.
void k_values_with_derivatives(std::span<const double> a, std::span<const double> b,
                               std::span<const double> c, double t_k, double p, std::span<double> k,
                               std::span<double> dk_dt, std::span<double> dk_dp);

// The same, writing the derivatives into K-value rows of a derivative array:
// dk_dt into column 1 at `dk_dt`, dk_dp into the next column `stride` values
// further, and 0 into the `zero_columns` columns after that, all in one pass.
inline void k_values_with_derivative_columns(std::span<const double> a, std::span<const double> b,
                                             std::span<const double> c, double t_k, double p,
                                             std::span<double> k, double* dk_dt, std::size_t stride,
                                             std::size_t zero_columns) {
  if (k.empty()) return;
  simd::KValueLoop loop = k_value_loop(a.data(), b.data(), c.data(), t_k, p, k.data(), k.size());
  loop.dk_dt = dk_dt;
  loop.dk_dp = dk_dt + stride;
  loop.zero = dk_dt + 2 * stride;
  loop.zero_columns = zero_columns;
  loop.zero_stride = stride;
  simd::k_values(loop);
}

}  // namespace lp
