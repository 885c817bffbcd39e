// The numerical core of the evaluation procedures: each model evaluated from
// its coefficient component, writing the value when `value` is given and the
// derivative row(s) when `deriv` is given. Inputs are on the host's scale
// (T in degrees Celsius, P in bar); the exported procedures have checked
// every extent before calling.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "eval/deriv_view.h"
#include "store/parameter_set.h"
#include "units/units.h"

namespace lp {

// T_K = T + GPTOFF(1), and the pressure floor GPPRES(1e-5, 2, 1).
inline constexpr double kTemperatureOffset = units::kMetricTemperatureOffset;
inline constexpr double kPressureFloor = units::kMetricPressureFloor;
inline constexpr double kGasConstant = units::kMetricGasConstant;
// Molar weight of the part of a mixture its composition does not account for.
inline constexpr double kUnaccountedMolarWeight = 75.0;
// Compositions summing to this or less carry no mixture value.
inline constexpr double kSmallSum = 1e-15;
// Mole fractions at or below this never reach the logarithm.
inline constexpr double kSmallFraction = 1e-20;
inline constexpr double kLogSmallFraction = -46.05170186;

inline double floored_pressure(double p) { return std::max(p, kPressureFloor); }

// K-values (vapour-liquid over liquid L, free water, liquid-liquid,
// liquid/free water). k receives n values.
void vle_k_values(const CoefficientArray& akvl, int64_t liquid, double t, double p, int64_t n,
                  double* k, const DerivView* deriv);
void water_k_value(const CoefficientArray& akvw, double t, double p, double* k,
                   const DerivView* deriv);
void lle_k_values(const CoefficientArray& akll, double t, int64_t n, double* k,
                  const DerivView* deriv);
void water_lle_k_value(const CoefficientArray& aklw, double t, double* k, const DerivView* deriv);

// Enthalpies.
void liquid_enthalpy(const CoefficientArray& ahl, int64_t liquid, double t,
                     std::span<const double> x, double* h, const DerivView* deriv);
void vapour_enthalpy(const CoefficientArray& ahv, double t, double p, std::span<const double> y,
                     double* h, const DerivView* deriv);
void water_enthalpy(const CoefficientArray& ahw, double t, double* h, const DerivView* deriv);

// Densities (liquid mass density of row `row` of AVL, vapour molar density).
void liquid_density(const CoefficientArray& avl, int64_t row, double t, double* rho,
                    const DerivView* deriv, int64_t zero_columns);
void vapour_density(const CoefficientArray& avv, double t, double p, double* rho,
                    const DerivView* deriv);

// Entropies.
void liquid_entropy(const CoefficientArray& asl, double t, std::span<const double> x, double* s,
                    const DerivView* deriv);
void vapour_entropy(const CoefficientArray& asv, double t, double p, std::span<const double> y,
                    double* s, const DerivView* deriv);
void water_entropy(const CoefficientArray& asw, double t, double* s, const DerivView* deriv);

// Mixture molar weight.
void mixture_molar_weight(const CoefficientArray& amw, std::span<const double> x, double* mw,
                          const DerivView* deriv);

}  // namespace lp
