// Entropy evaluation: liquid mixture (GPPLSX), vapour mixture (GPPVSX), free
// water (GPPWSX); component terms linear in ln T (the vapour also in ln P),
// mixtures with the ideal entropy of mixing.
#include <algorithm>
#include <cmath>

#include "eval/eval_frame.h"
#include "eval/models.h"
#include "exports/export.h"
#include "localprops/eval.h"

namespace lp {

namespace {

// ln T_K, held at 0 at and below 1 K; the derivatives use T_K unheld.
double log_temperature(double t_k) { return t_k > 1.0 ? std::log(t_k) : 0.0; }

// S = Σ z_i (s_i - R ln z_i) over the fractions above the cut-off, and the
// composition derivatives (s_i - R λ_i - S) / Σx into columns first..first+n-1.
// s_i comes from `term(i)`. Returns nothing when the composition carries no
// mixture value.
struct MixtureSums {
  double sum = 0.0;
  double value = 0.0;
  bool mixture = false;
};

template <class Term>
MixtureSums mixture_entropy(std::span<const double> x, Term term) {
  MixtureSums m;
  for (double xi : x) m.sum += xi;
  m.mixture = m.sum > kSmallSum;
  if (!m.mixture) return m;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double z = x[i] / m.sum;
    if (z > kSmallFraction) m.value += z * (term(i) - kGasConstant * std::log(z));
  }
  return m;
}

template <class Term>
void composition_derivatives(std::span<const double> x, const MixtureSums& m, Term term,
                             const DerivView& d, int64_t first_column) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double z = x[i] / m.sum;
    const double lambda = z > kSmallFraction ? std::log(z) : kLogSmallFraction;
    d(1, first_column + static_cast<int64_t>(i)) =
        (term(i) - kGasConstant * lambda - m.value) / m.sum;
  }
}

}  // namespace

void liquid_entropy(const CoefficientArray& asl, double t, std::span<const double> x, double* s,
                    const DerivView* deriv) {
  const auto n = static_cast<int64_t>(x.size());
  const double t_k = t + kTemperatureOffset;
  const double ln_t = log_temperature(t_k);
  const auto a1 = asl.row(1, 1);
  const auto a2 = asl.row(1, 2);
  const auto term = [&](std::size_t i) { return a1[i] + a2[i] * ln_t; };
  const MixtureSums m = mixture_entropy(x, term);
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
    double slope = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) slope += (x[i] / m.sum) * a2[i];
    d(1, 1) = slope / t_k;
    composition_derivatives(x, m, term, d, 2);
  }
  d(1, n + 2) = 0.0;
}

void vapour_entropy(const CoefficientArray& asv, double t, double p, std::span<const double> y,
                    double* s, const DerivView* deriv) {
  const auto n = static_cast<int64_t>(y.size());
  const double t_k = t + kTemperatureOffset;
  const double ln_t = log_temperature(t_k);
  const double p_floored = floored_pressure(p);
  const double ln_p = std::log(p_floored);
  const auto a1 = asv.row(1, 1);
  const auto a2 = asv.row(1, 2);
  const auto a3 = asv.row(1, 3);
  const auto term = [&](std::size_t i) { return a1[i] + a2[i] * ln_t + a3[i] * ln_p; };
  const MixtureSums m = mixture_entropy(y, term);
  if (s != nullptr && m.mixture) *s = m.value;
  if (deriv == nullptr) return;
  const DerivView& d = *deriv;
  d(1, 1) = 0.0;
  d(1, 2) = 0.0;
  if (n < 1) return;
  if (!m.mixture) {
    d.zero_row(1, 3, n);
  } else {
    double t_slope = 0.0;
    double p_slope = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
      const double z = y[i] / m.sum;
      t_slope += z * a2[i];
      p_slope += z * a3[i];
    }
    d(1, 1) = t_slope / t_k;
    d(1, 2) = p_slope / p_floored;
    composition_derivatives(y, m, term, d, 3);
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
