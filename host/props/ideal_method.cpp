// The ideal method: ideal-gas vapour and a Raoult's-law liquid whose every
// property has the exact form of the library's local models at fixed
// composition, so that it serves as their exactness oracle.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "props/props_internal.h"

namespace standin::props::detail {

void ideal_method(Phase phase, double t, double p, std::span<const Species* const> species,
                  std::span<const double> x_in, PhaseState& out) {
  const std::size_t n = species.size();
  const std::vector<double> x = normalised(x_in);
  const double r = kGasConstant;
  out.ln_phi.assign(n, 0.0);
  out.dln_phi_dt.assign(n, 0.0);
  out.dln_phi_dp.assign(n, 0.0);
  if (phase == Phase::Vapour) {
    out.z = 1.0;
    out.h_res = out.dh_res_dt = out.s_res = out.ds_res_dt = 0.0;
    out.v = r * t / p;
    out.dv_dt = r / p;
    return;
  }
  // phi_i = Psat_i / P; the residual enthalpy -R T^2 sum x dln(phi)/dT is then
  // R sum x B_i, minus the constant heat of vaporisation.
  double sum_b = 0, sum_g = 0, v = 0, dv = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const IdealConstants& k = species[i]->ideal;
    out.ln_phi[i] = k.a + k.b / t - std::log(p);
    out.dln_phi_dt[i] = -k.b / (t * t);
    out.dln_phi_dp[i] = -1.0 / p;
    sum_b += x[i] * k.b;
    sum_g += x[i] * out.ln_phi[i];
    const double mw = species[i]->data->mw;
    v += x[i] * mw * (k.va + k.vb * t);
    dv += x[i] * mw * k.vb;
  }
  out.h_res = r * sum_b;
  out.dh_res_dt = 0.0;
  out.s_res = out.h_res / t - r * sum_g;  // (H_res - G_res) / T; independent of T
  out.ds_res_dt = 0.0;
  out.v = v;
  out.dv_dt = dv;
  out.z = p * v / (r * t);
}

void evaluate_phase(Method method, Phase phase, double t, double p,
                    std::span<const Species* const> species, std::span<const double> x,
                    PhaseState& out, IdealGasBasis basis) {
  if (!(t > 0) || !(p > 0) || !std::isfinite(t) || !std::isfinite(p))
    throw std::invalid_argument("temperature and pressure must be positive");
  if (species.size() != x.size() || species.empty())
    throw std::invalid_argument("composition and component list differ in length");
  switch (method) {
    case Method::Ideal:
      ideal_method(phase, t, p, species, x, out);
      return;
    case Method::Water:
      water_method(phase, t, p, species, x, out, basis);
      return;
    case Method::PengRobinson:
      break;
  }
  peng_robinson(phase, t, p, species, x, out);
}

}  // namespace standin::props::detail
