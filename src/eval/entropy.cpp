// Entropy evaluation: liquid mixture (GPPLSX), vapour mixture (GPPVSX), free
// water (GPPWSX); component terms linear in ln T (the vapour also in ln P),
// mixtures with the ideal entropy of mixing.
#include <algorithm>
#include <vector>

#include "eval/eval_frame.h"
#include "eval/models.h"
#include "eval/simd.h"
#include "exports/export.h"
#include "localprops/eval.h"

namespace lp {

namespace {

// ln T_K, held at 0 at and below 1 K; the derivatives use T_K unheld. The
// logarithm is the kernels' on the active path, in a vector of one.
double log_temperature(double t_k) {
  double ln_t = 0.0;
  if (t_k > 1.0) simd::log_array({&t_k, 1}, {&ln_t, 1});
  return ln_t;
}

double log_pressure(double p) {
  double ln_p = 0.0;
  simd::log_array({&p, 1}, {&ln_p, 1});
  return ln_p;
}

// Per-thread room for the composition terms u_i = s_i - R·λ_i, which the
// derivatives need after the mixture value S is known.
std::span<double> term_scratch(std::size_t n) {
  thread_local std::vector<double> buffer;
  if (buffer.size() < n) buffer.resize(n);
  return {buffer.data(), n};
}

// S = Σ z_i (s_i - R ln z_i) over the fractions above the cut-off, with
// s_i = a1_i + a2_i·lnT (+ a3_i·lnP for the vapour), each ln z_i taken once;
// u receives s_i - R·λ_i when derivatives are wanted.
simd::MixtureSums mixture(std::span<const double> x, const double* a1, const double* a2,
                          const double* a3, double ln_t, double ln_p, double* u) {
  return simd::mixture_entropy({x.data(), a1, a2, a3, ln_t, ln_p, kSmallSum, kGasConstant,
                                kSmallFraction, kLogSmallFraction, u, x.size()});
}

// dS/dx_i = (s_i - R λ_i - S) / Σx into columns first..first+n-1; one
// division for the row, the columns by its reciprocal.
void composition_derivatives(std::span<const double> u, const simd::MixtureSums& m,
                             const DerivView& d, int64_t first_column) {
  const double inv_sum = 1.0 / m.sum;
  for (std::size_t i = 0; i < u.size(); ++i)
    d(1, first_column + static_cast<int64_t>(i)) = (u[i] - m.value) * inv_sum;
}

}  // namespace

void liquid_entropy(const CoefficientArray& asl, double t, std::span<const double> x, double* s,
                    const DerivView* deriv) {
  const auto n = static_cast<int64_t>(x.size());
  const double t_k = t + kTemperatureOffset;
  const double ln_t = log_temperature(t_k);
  const std::span<double> u = deriv != nullptr ? term_scratch(x.size()) : std::span<double>();
  const simd::MixtureSums m = mixture(x, asl.row(1, 1).data(), asl.row(1, 2).data(), nullptr, ln_t,
                                      0.0, deriv != nullptr ? u.data() : nullptr);
  if (s != nullptr && m.mixture) *s = m.value;
  if (deriv == nullptr) return;
  const DerivView& d = *deriv;
  if (n < 1) {
    d.zero_row(1, 1, 2);
    return;
  }
  if (!m.mixture) {
    d.zero_row(1, 1, n + 1);
  } else {
    d(1, 1) = m.t_slope / t_k;
    composition_derivatives(u, m, d, 2);
  }
  d(1, n + 2) = 0.0;
}

void vapour_entropy(const CoefficientArray& asv, double t, double p, std::span<const double> y,
                    double* s, const DerivView* deriv) {
  const auto n = static_cast<int64_t>(y.size());
  const double t_k = t + kTemperatureOffset;
  const double ln_t = log_temperature(t_k);
  const double p_floored = floored_pressure(p);
  const double ln_p = log_pressure(p_floored);
  const std::span<double> u = deriv != nullptr ? term_scratch(y.size()) : std::span<double>();
  const simd::MixtureSums m =
      mixture(y, asv.row(1, 1).data(), asv.row(1, 2).data(), asv.row(1, 3).data(), ln_t, ln_p,
              deriv != nullptr ? u.data() : nullptr);
  if (s != nullptr && m.mixture) *s = m.value;
  if (deriv == nullptr) return;
  const DerivView& d = *deriv;
  d(1, 1) = 0.0;
  d(1, 2) = 0.0;
  if (n < 1) return;
  if (!m.mixture) {
    d.zero_row(1, 3, n);
  } else {
    d(1, 1) = m.t_slope / t_k;
    d(1, 2) = m.p_slope / p_floored;
    composition_derivatives(u, m, d, 3);
  }
  d(1, n + 3) = 0.0;
}

void water_entropy(const CoefficientArray& asw, double t, double* s, const DerivView* deriv) {
  const double t_k = t + kTemperatureOffset;
  if (s != nullptr) *s = asw(1, 1, 1) + asw(1, 1, 2) * log_temperature(t_k);
  if (deriv != nullptr) {
    (*deriv)(1, 1) = asw(1, 1, 2) / t_k;
    (*deriv)(1, 2) = 0.0;
  }
}

}  // namespace lp

namespace {

std::span<const double> composition(const double* x, const int64_t* n) {
  return {x, static_cast<std::size_t>(std::max<int64_t>(*n, 0))};
}

}  // namespace

using lp::eval::array_argument;

LP_EXPORT void GPPLSX(const double* T, const double* X, const int64_t* N, const double* SETID,
                      double* S, int64_t* STATUS, void*, double* DERIV, const int64_t* NDERIV,
                      void*, const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pEntr_Mol_Liql",
      "pEntr_Mol_Liql-F-Liquid entropy data not present in data set",
      lp::Component::ASL,
      1,
      0,
      2};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const lp::eval::Guard guard{nullptr, N, 1};
    const auto work = lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, guard,
                                      {T, N, array_argument(X, N)}, S);
    if (!work) return;
    lp::liquid_entropy(*work->data, *T, composition(X, N), work->value ? S : nullptr,
                       work->derivatives());
  });
}

LP_EXPORT void GPPVSX(const double* T, const double* P, const double* Y, const int64_t* N,
                      const double* SETID, double* S, int64_t* STATUS, void*, double* DERIV,
                      const int64_t* NDERIV, void*, const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pEntr_Mol_Vapl",
      "pEntr_Mol_Vapl-F-Vapor entropy data not present in data set",
      lp::Component::ASV,
      1,
      0,
      3};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const lp::eval::Guard guard{nullptr, N, 1};
    const auto work = lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, guard,
                                      {T, P, N, array_argument(Y, N)}, S);
    if (!work) return;
    lp::vapour_entropy(*work->data, *T, *P, composition(Y, N), work->value ? S : nullptr,
                       work->derivatives());
  });
}

LP_EXPORT void GPPWSX(const double* T, const double* SETID, double* S, int64_t* STATUS, void*,
                      double* DERIV, const int64_t* NDERIV, void*, const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pEntr_Mol_Watl",
      "pEntr_Mol_Watl-F-Liquid entropy data not present in data set",
      lp::Component::ASW,
      1,
      1,
      2};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const auto work =
        lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, {}, {T}, S);
    if (!work) return;
    lp::water_entropy(*work->data, *T, work->value ? S : nullptr, work->derivatives());
  });
}
