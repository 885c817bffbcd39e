/*
 * Serves rigorous mode: each evaluate makes one Peng-Robinson call for the liquid at x and one for
 * the vapour at y, after converting C and bar to K and Pa. K = exp(ln phi_L - ln phi_V) and dK/dT
 * follow from those two calls. The enthalpies are scaled into GJ/kmol. When derivatives are asked
 * for, their T slopes are copied and their composition slopes are built from the ideal-gas
 * enthalpies. Exceptions and non-finite values become false, with the stage named in error_.
 */
#include "rigorous_properties.h"

#include <cmath>
#include <exception>
#include <string>

#include "standin/props.h"

namespace column {
namespace {

namespace props = standin::props;

// kGigajoule scales the rigorous system's enthalpies by 1e-9 into GJ/kmol.
constexpr double kKelvin = 273.15, kPascal = 1e5, kGigajoule = 1e-9;

// d/dx_k of the molar enthalpy H of a phase whose amounts are x: (h_k - H) /
// sum(x), with the partial molar enthalpy h_k = h0_k - R T^2 dln(phi_k)/dT.
void enthalpy_slopes(std::span<const double> x, double t_k, const std::vector<double>& h_ideal,
                     const props::PhaseProperties& phase, std::vector<double>& slopes) {
  double s = 0;
  for (double v : x) s += v;
  // A total not above 1e-15, NaN included, gives zero slopes rather than dividing by it.
  if (!(s > 1e-15)) {
    std::fill(slopes.begin(), slopes.end(), 0.0);
    return;
  }
  const double rt2 = props::kGasConstant * t_k * t_k;
  for (std::size_t k = 0; k < x.size(); ++k) {
    const double partial = h_ideal[k] - rt2 * phase.dln_phi_dt[k];
    slopes[k] = (partial - phase.h) / s * kGigajoule;
  }
}

}  // namespace

RigorousProperties::RigorousProperties(std::vector<int64_t> components)
    : components_(std::move(components)) {}

bool RigorousProperties::evaluate(int stage, const StageState& state, bool derivatives,
                                  StageProperties& out) {
  const double t_k = state.t + kKelvin, p_pa = state.p * kPascal;
  try {
    const props::PhaseProperties liquid = props::phase_properties(
        props::Method::PengRobinson, props::Phase::Liquid, t_k, p_pa, components_, state.x);
    const props::PhaseProperties vapour = props::phase_properties(
        props::Method::PengRobinson, props::Phase::Vapour, t_k, p_pa, components_, state.y);
    // The count is made before the finiteness test, so non-finite results are counted; a call that
    // throws is not.
    counters_.rigorous_calls += 2;
    bool finite = std::isfinite(liquid.h) && std::isfinite(vapour.h);
    // The loop runs over out.k, so the caller must have sized out to the component count with
    // resize.
    for (std::size_t i = 0; i < out.k.size(); ++i) {
      out.k[i] = std::exp(liquid.ln_phi[i] - vapour.ln_phi[i]);
      // dK/dT = K times the T derivative of ln K, that is of ln phi_L - ln phi_V.
      out.dk_dt[i] = out.k[i] * (liquid.dln_phi_dt[i] - vapour.dln_phi_dt[i]);
      finite = finite && std::isfinite(out.k[i]) && std::isfinite(out.dk_dt[i]);
    }
    // Here k and dk_dt are already partly overwritten, so out must not be used.
    if (!finite) {
      error_ = "the rigorous system returned a non-finite value at stage " + std::to_string(stage);
      return false;
    }
    out.h_liquid = liquid.h * kGigajoule;
    out.h_vapour = vapour.h * kGigajoule;
    if (derivatives) {
      out.dh_liquid_dt = liquid.dh_dt * kGigajoule;
      out.dh_vapour_dt = vapour.dh_dt * kGigajoule;
      const props::IdealGas ideal = props::ideal_gas(props::Method::PengRobinson, t_k, components_);
      enthalpy_slopes(state.x, t_k, ideal.h, liquid, out.dh_liquid_dx);
      enthalpy_slopes(state.y, t_k, ideal.h, vapour, out.dh_vapour_dy);
    }
  } catch (const std::exception& e) {
    error_ = "the rigorous system failed at stage " + std::to_string(stage) + ": " + e.what();
    return false;
  }
  return true;
}

double rigorous_liquid_enthalpy(const std::vector<int64_t>& components, double t, double p,
                                const std::vector<double>& z) {
  return props::phase_properties(props::Method::PengRobinson, props::Phase::Liquid, t + kKelvin,
                                 p * kPascal, components, z)
             .h *
         kGigajoule;
}

}  // namespace column
