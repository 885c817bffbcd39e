// The direct C++ face of the property system, for tests and benchmarks: the
// same evaluations the monitors make, returned as values.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "props/props_internal.h"

namespace standin::props {

using detail::IdealGasBasis;
using detail::PhaseState;

// The property comes from an ideal-gas part, mole-fraction averaged over the components, plus the
// residual part from evaluate_phase. For example, h = h_ig + h_res and dh/dT = cp_ig + dh_res/dT.
PhaseProperties phase_properties(Method method, Phase phase, double t, double p,
                                 std::span<const int64_t> components, std::span<const double> x) {
  const auto species = detail::resolve(components);
  const IdealGasBasis basis = detail::basis_of(method);
  PhaseState st;
  detail::evaluate_phase(method, phase, t, p, species, x, st, basis);
  // The ideal-gas averages use normalised fractions, so they stay mole-fraction averages even when
  // x does not sum to 1.
  const std::vector<double> xn = detail::normalised(x);
  PhaseProperties out;
  double dh_ig = 0, ds_ig = 0;
  for (std::size_t i = 0; i < species.size(); ++i) {
    const auto ig = detail::ideal_gas_values(basis, *species[i], t);
    out.h_ig += xn[i] * ig.h;
    out.s_ig += xn[i] * ig.s;
    dh_ig += xn[i] * ig.cp;
    ds_ig += xn[i] * ig.ds_dt;
  }
  out.z = st.z;
  out.h_res = st.h_res;
  out.s_res = st.s_res;
  out.h = out.h_ig + st.h_res;
  out.dh_dt = dh_ig + st.dh_res_dt;
  // The pressure term vanishes at the reference pressure. No mixing term is included here;
  // full_entropy adds it.
  out.s = out.s_ig - kGasConstant * std::log(p / kReferencePressure) + st.s_res;
  out.ds_dt = ds_ig + st.ds_res_dt;
  out.v = st.v;
  out.dv_dt = st.dv_dt;
  out.ln_phi = std::move(st.ln_phi);
  out.dln_phi_dt = std::move(st.dln_phi_dt);
  out.dln_phi_dp = std::move(st.dln_phi_dp);
  return out;
}

double full_entropy(Method method, Phase phase, double t, double p,
                    std::span<const int64_t> components, std::span<const double> x) {
  const PhaseProperties pp = phase_properties(method, phase, t, p, components, x);
  double mixing = 0;
  for (const double xi : detail::normalised(x))
    if (xi > 0) mixing -= kGasConstant * xi * std::log(xi);
  return pp.s + mixing;
}

double mass_density(Method method, Phase phase, double t, double p,
                    std::span<const int64_t> components, std::span<const double> x) {
  const PhaseProperties pp = phase_properties(method, phase, t, p, components, x);
  const auto species = detail::resolve(components);
  const std::vector<double> xn = detail::normalised(x);
  double mw = 0;
  for (std::size_t i = 0; i < species.size(); ++i) mw += xn[i] * species[i]->data->mw;
  // Molar mass over molar volume. The units follow those of mw and v.
  return mw / pp.v;
}

// Values are per pure component, in component order, with no mixing and no pressure term.
IdealGas ideal_gas(Method method, double t, std::span<const int64_t> components) {
  if (!(t > 0)) throw std::invalid_argument("temperature must be positive");
  const auto species = detail::resolve(components);
  IdealGas out;
  for (const auto* s : species) {
    const auto ig = detail::ideal_gas_values(detail::basis_of(method), *s, t);
    out.h.push_back(ig.h);
    out.cp.push_back(ig.cp);
    out.s.push_back(ig.s);
    out.ds_dt.push_back(ig.ds_dt);
  }
  return out;
}

// Each K_i = phi_L / phi_V at the given x and y. Each derivative is K_i times the difference of
// the phases' log-coefficient derivatives.
KValues rigorous_k_values(Method method, double t, double p, std::span<const int64_t> components,
                          std::span<const double> x, std::span<const double> y) {
  const auto species = detail::resolve(components);
  PhaseState liq, vap;
  detail::evaluate_phase(method, Phase::Liquid, t, p, species, x, liq);
  detail::evaluate_phase(method, Phase::Vapour, t, p, species, y, vap);
  KValues out;
  const std::size_t n = species.size();
  out.k.resize(n);
  out.dk_dt.resize(n);
  out.dk_dp.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double k = std::exp(liq.ln_phi[i] - vap.ln_phi[i]);
    out.k[i] = k;
    out.dk_dt[i] = k * (liq.dln_phi_dt[i] - vap.dln_phi_dt[i]);
    out.dk_dp[i] = k * (liq.dln_phi_dp[i] - vap.dln_phi_dp[i]);
  }
  return out;
}

}  // namespace standin::props
