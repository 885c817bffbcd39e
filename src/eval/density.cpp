// Density evaluation: liquid mass density (GPPLDX), vapour molar density
// (GPPVMX), free-water mass density (GPPWDX, row 2 of AVL).
#include <algorithm>

#include "eval/eval_frame.h"
#include "eval/models.h"
#include "exports/export.h"
#include "localprops/eval.h"

namespace lp {

namespace {
// Floors that keep the densities positive; the derivatives ignore them.
constexpr double kLiquidDensityFloor = 1.0;
constexpr double kVapourDensityFloor = 1e-10;
}  // namespace

// Treats row `row` as a specific volume linear in t, v = avl(row,1,1) + avl(row,1,2)*t, and
// returns its reciprocal. The derivative is the unfloored -slope/v². For example, coefficients
// 0.001 and 1e-6 at t = 20 give v = 0.00102, rho ≈ 980.4 and a derivative of about -0.961.
void liquid_density(const CoefficientArray& avl, int64_t row, double t, double* rho,
                    const DerivView* deriv, int64_t zero_columns) {
  const double slope = avl(row, 1, 2);
  const double volume = avl(row, 1, 1) + slope * t;
  // Any reciprocal below 1.0 is replaced by the floor, including the negative one that a negative
  // volume gives.
  if (rho != nullptr) *rho = std::max(1.0 / volume, kLiquidDensityFloor);
  if (deriv != nullptr) {
    (*deriv)(1, 1) = -slope / (volume * volume);
    // Clears columns 2..zero_columns+1 of row 1. The liquid procedure clears two columns here, the
    // free-water one a single column.
    deriv->zero_row(1, 2, zero_columns);
  }
}

// Reads row 1 as a compressibility z = a1 + a2*t + a3*p, linear in the host-scale t and the
// floored pressure, and returns p/(T z) with T on the absolute scale. Column 1 is the
// quotient-rule derivative in t (dz/dt = a2, dT/dt = 1), column 2 the one in p, and column 3 is
// zero; all of them use the floored pressure. With z = 1, T = 300 and p = 1e5, rho = 333.3 and d
// rho/dp = 1/300.
void vapour_density(const CoefficientArray& avv, double t, double p, double* rho,
                    const DerivView* deriv) {
  const double p_floored = floored_pressure(p);
  const double t_k = t + kTemperatureOffset;
  const double a2 = avv(1, 1, 2);
  const double a3 = avv(1, 1, 3);
  const double z = avv(1, 1, 1) + a2 * t + a3 * p_floored;
  if (rho != nullptr) *rho = std::max(p_floored / (t_k * z), kVapourDensityFloor);
  if (deriv != nullptr) {
    (*deriv)(1, 1) = -p_floored * (a2 * t_k + z) / (t_k * t_k * z * z);
    (*deriv)(1, 2) = (1.0 / z - a3 * p_floored / (z * z)) / t_k;
    (*deriv)(1, 3) = 0.0;
  }
}

}  // namespace lp

LP_EXPORT void GPPLDX(const double* T, const double* SETID, const int64_t* L, double* RHO,
                      int64_t* STATUS, void*, double* DERIV, const int64_t* NDERIV, void*,
                      const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pDens_Mass_Liql",
      "pDens_Mass_Liql-F-Liquid density data not present in data set",
      lp::Component::AVL,
      1,
      1,
      2};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const lp::eval::Guard guard{L, nullptr, 1};
    const auto work =
        lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, guard, {T, L}, RHO);
    if (!work) return;
    // *L selects the AVL row, so each liquid has its own row. RHO is passed as null when the frame
    // wants no value, which leaves only the derivatives to be written.
    lp::liquid_density(*work->data, *L, *T, work->value ? RHO : nullptr, work->derivatives(), 2);
  });
}

LP_EXPORT void GPPVMX(const double* T, const double* P, const double* SETID, double* RHO,
                      int64_t* STATUS, void*, double* DERIV, const int64_t* NDERIV, void*,
                      const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pDens_mole_vapl",
      "pDens_mole_vapl-F-Vapor density data not present in data set",
      lp::Component::AVV,
      1,
      1,
      3};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const auto work =
        lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, {}, {T, P}, RHO);
    if (!work) return;
    lp::vapour_density(*work->data, *T, *P, work->value ? RHO : nullptr, work->derivatives());
  });
}

LP_EXPORT void GPPWDX(const double* T, const double* SETID, double* RHO, int64_t* STATUS, void*,
                      double* DERIV, const int64_t* NDERIV, void*, const int64_t* ICALL) {
  // Free water is row 2 of AVL; a set with a single row has no free water
  // and answers like one without the component.
  static constexpr lp::eval::Procedure kProcedure{
      "pDens_Mass_Watl",
      "pDens_Mass_Watl-F-Liquid density data not present in data set",
      lp::Component::AVL,
      2,
      1,
      2};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const auto work =
        lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, {}, {T}, RHO);
    if (!work) return;
    lp::liquid_density(*work->data, 2, *T, work->value ? RHO : nullptr, work->derivatives(), 1);
  });
}
