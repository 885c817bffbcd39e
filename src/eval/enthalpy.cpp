// Enthalpy evaluation: liquid L (GPPLEX), vapour (GPPVEX), free water
// (GPPWEX), each linear in T (the vapour also in P), mixtures weighted by
// the normalised composition.
#include <algorithm>

#include "eval/eval_frame.h"
#include "eval/models.h"
#include "exports/export.h"
#include "localprops/eval.h"

namespace lp {

// Mixes the per-component lines a1 + a2*t of row `liquid`, weighting by x and dividing by the sum
// of x, so flows work as well as fractions. Column 1 of DERIV gets dh/dt, column 1+i the
// quotient-rule dh/dx_i = (h_i - h)/sum, and columns n+2 and n+3 get zero. With x = (1, 1), a1 =
// (100, 200) and a2 = 0: sum = 2, h = 150, and the composition derivatives are -25 and 25.
void liquid_enthalpy(const CoefficientArray& ahl, int64_t liquid, double t,
                     std::span<const double> x, double* h, const DerivView* deriv) {
  const auto n = static_cast<int64_t>(x.size());
  const auto a1 = ahl.row(liquid, 1);
  const auto a2 = ahl.row(liquid, 2);
  double sum = 0.0;
  double weighted = 0.0;
  double slope = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += x[i];
    weighted += x[i] * (a1[i] + a2[i] * t);
    slope += x[i] * a2[i];
  }
  // A sum at or below kSmallSum counts as no mixture: H is left as it was, and the value used in
  // the derivatives is 0.
  const bool mixture = sum > kSmallSum;
  const double value = mixture ? weighted / sum : 0.0;
  if (h != nullptr && mixture) *h = value;
  // With no components nothing of DERIV is written, not even the trailing zero columns.
  if (deriv == nullptr || n < 1) return;
  const DerivView& d = *deriv;
  if (!mixture) {
    // Clears columns 1..n+1, which hold the temperature derivative and every composition
    // derivative.
    d.zero_row(1, 1, n + 1);
  } else {
    d(1, 1) = slope / sum;
    for (int64_t i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      d(1, 1 + i) = ((a1[k] + a2[k] * t) - value) / sum;
    }
  }
  d(1, n + 2) = 0.0;
  d(1, n + 3) = 0.0;
}

// Works like the liquid case, but each component line also has a pressure term a3*p, and the row
// is always 1. DERIV columns: 1 holds dh/dt, 2 holds dh/dp, 2+i the composition derivatives, and
// n+3 is zero.
void vapour_enthalpy(const CoefficientArray& ahv, double t, double p, std::span<const double> y,
                     double* h, const DerivView* deriv) {
  const auto n = static_cast<int64_t>(y.size());
  const auto a1 = ahv.row(1, 1);
  const auto a2 = ahv.row(1, 2);
  const auto a3 = ahv.row(1, 3);
  double sum = 0.0;
  double weighted = 0.0;
  double t_slope = 0.0;
  double p_slope = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    sum += y[i];
    weighted += y[i] * (a1[i] + a2[i] * t + a3[i] * p);
    t_slope += y[i] * a2[i];
    p_slope += y[i] * a3[i];
  }
  const bool mixture = sum > kSmallSum;
  const double value = mixture ? weighted / sum : 0.0;
  if (h != nullptr && mixture) *h = value;
  if (deriv == nullptr) return;
  const DerivView& d = *deriv;
  // Columns 1 and 2 are cleared before the component check, so they are written even when n < 1,
  // while column n+3 is not.
  d(1, 1) = 0.0;
  d(1, 2) = 0.0;
  if (n < 1) return;
  if (!mixture) {
    // Clears columns 3..n+2, the composition derivatives.
    d.zero_row(1, 3, n);
  } else {
    d(1, 1) = t_slope / sum;
    d(1, 2) = p_slope / sum;
    for (int64_t i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      d(1, 2 + i) = ((a1[k] + a2[k] * t + a3[k] * p) - value) / sum;
    }
  }
  d(1, n + 3) = 0.0;
}

// A single line in t from row 1, with no composition and no normalisation. Column 2 of DERIV is
// always zero.
void water_enthalpy(const CoefficientArray& ahw, double t, double* h, const DerivView* deriv) {
  if (h != nullptr) *h = ahw(1, 1, 1) + ahw(1, 1, 2) * t;
  if (deriv != nullptr) {
    (*deriv)(1, 1) = ahw(1, 1, 2);
    (*deriv)(1, 2) = 0.0;
  }
}

}  // namespace lp

namespace {

// A negative count becomes an empty span, so the loops sum nothing and no mixture is found.
std::span<const double> composition(const double* x, const int64_t* n) {
  return {x, static_cast<std::size_t>(std::max<int64_t>(*n, 0))};
}

}  // namespace

using lp::eval::array_argument;

LP_EXPORT void GPPLEX(const double* T, const double* X, const int64_t* N, const double* SETID,
                      const int64_t* L, double* H, int64_t* STATUS, void*, double* DERIV,
                      const int64_t* NDERIV, void*, const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pEnth_Mol_Liql",
      "pEnth_Mol_Liql-F-Liquid enthalpy data not present in data set",
      lp::Component::AHL,
      1,
      0,
      2};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    // Without components nothing of DERIV is written.
    const lp::eval::Guard guard{L, N, N != nullptr && *N > 0 ? 1 : 0};
    const auto work = lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, guard,
                                      {T, N, L, array_argument(X, N)}, H);
    if (!work) return;
    lp::liquid_enthalpy(*work->data, *L, *T, composition(X, N), work->value ? H : nullptr,
                        work->derivatives());
  });
}

LP_EXPORT void GPPVEX(const double* T, const double* P, const double* Y, const int64_t* N,
                      const double* SETID, double* H, int64_t* STATUS, void*, double* DERIV,
                      const int64_t* NDERIV, void*, const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pEnth_Mol_Vapl",
      "pEnth_Mol_Vapl-F-Vapor enthalpy data not present in data set",
      lp::Component::AHV,
      1,
      0,
      3};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    // No liquid number is passed, and the last field is 1 whatever N is, unlike the guard in
    // GPPLEX.
    const lp::eval::Guard guard{nullptr, N, 1};
    const auto work = lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, guard,
                                      {T, P, N, array_argument(Y, N)}, H);
    if (!work) return;
    lp::vapour_enthalpy(*work->data, *T, *P, composition(Y, N), work->value ? H : nullptr,
                        work->derivatives());
  });
}

LP_EXPORT void GPPWEX(const double* T, const double* SETID, double* H, int64_t* STATUS, void*,
                      double* DERIV, const int64_t* NDERIV, void*, const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pEnth_Mol_Watl",
      "pEnth_Mol_Watl-F-Water enthalpy data not present in data set",
      lp::Component::AHW,
      1,
      1,
      2};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const auto work =
        lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, {}, {T}, H);
    if (!work) return;
    lp::water_enthalpy(*work->data, *T, work->value ? H : nullptr, work->derivatives());
  });
}
