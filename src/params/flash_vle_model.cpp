/*
 * Turns sampled SI vapour-liquid coefficients into a host-scale VleModel (Celsius, bar), evaluates
 * it at a point, and copies it to and from a parameter set. A model comes from
 * vle_model_from_sample or load_vle_model. The evaluation functions only read it, and
 * store_vle_model writes it back. Components are 0-based in the model's vectors and 1-based in the
 * set's arrays. relax_and_measure blends a fresh model's K coefficients toward the stored ones
 * before the change measure sees them.
 */
#include "params/flash_vle_model.h"

#include <algorithm>

#include "eval/k_values.h"

namespace lp {

namespace {

// The host scale is Celsius and bar; the sampler works in kelvin and pascal.
constexpr double kCelsiusOffset = 273.15;
constexpr double kPascalPerBar = 100000.0;
// Equals ln(1e5): subtracting it from a K intercept swaps ln P_Pa for ln P_bar.
constexpr double kLnPascalPerBar = 11.512925464970229;
constexpr double kUnaccountedMolarWeight = 75.0;
constexpr double kEmptyPhase = 1e-15;
// Below this liquid fraction the stream has no liquid, above 1 minus it no vapour.
constexpr double kPhaseAbsent = 1e-5;

double sum(std::span<const double> z) {
  double s = 0.0;
  for (double v : z) s += v;
  return s;
}

}  // namespace

VleModel::VleModel(std::size_t n)
    : k_a(n), k_b(n), k_c(n), hl_a(n), hl_b(n), hv_a(n), hv_b(n), hv_c(n), mw(n) {}

VleModel vle_model_from_sample(const SampledCoefficients& si, EnthalpyToHost j2g) {
  const std::size_t n = si.mw.size();
  VleModel m(n);
  // The converter takes a pointer, so the lambda passes the address of its own by-value argument.
  auto to_host = [j2g](double h) { return j2g(&h); };
  for (std::size_t i = 0; i < n; ++i) {
    // ln(K P_Pa) = A + B/T_K + C P_Pa with P_Pa = 1e5 P_bar.
    m.k_a[i] = si.k1_A[i] - kLnPascalPerBar;
    m.k_b[i] = si.k1_B[i];
    // With P_Pa = 1e5 P_bar, the pressure term C P_Pa becomes (1e5 C) P_bar.
    m.k_c[i] = si.k1_C[i] * kPascalPerBar;
    // An intercept in T_K moves to the Celsius scale as a + 273.15 b.
    m.hl_a[i] = to_host(si.hl1_a[i] + kCelsiusOffset * si.hl1_b[i]);
    m.hl_b[i] = to_host(si.hl1_b[i]);
    m.hv_a[i] = to_host(si.hv_c0[i] + kCelsiusOffset * si.hv_c1[i]);
    m.hv_b[i] = to_host(si.hv_c1[i]);
    // The coefficient multiplies P, so a per-pascal slope becomes per-bar by scaling with 1e5.
    m.hv_c[i] = to_host(si.hv_c2[i]) * kPascalPerBar;
    m.mw[i] = si.mw[i];
  }
  // Volumes skip j2g because they stay in SI; only the temperature scale moves.
  m.vl_a = si.vl1_a + kCelsiusOffset * si.vl1_b;
  m.vl_b = si.vl1_b;
  // P V / T_K in Pa m3/kmol/K = 1e5 (bar m3/kmol/K).
  m.vv_a = (si.vv_a + kCelsiusOffset * si.vv_b) / kPascalPerBar;
  m.vv_b = si.vv_b / kPascalPerBar;
  // c needs no scaling: c P_Pa / 1e5 equals c P_bar.
  m.vv_c = si.vv_c;
  return m;
}

void vle_k_values(const VleModel& m, double t_k, double p, std::span<double> k) {
  k_values_from_coefficients(m.k_a, m.k_b, m.k_c, t_k, p, k);
}

std::optional<double> vle_liquid_enthalpy(const VleModel& m, std::span<const double> x, double t) {
  const double s = sum(x);
  // The negated test also rejects a NaN sum.
  if (!(s > kEmptyPhase)) return std::nullopt;
  double h = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) h += x[i] * (m.hl_a[i] + m.hl_b[i] * t);
  // Dividing by the sum normalises: x = {0.2, 0.3} weights the components 0.4 and 0.6.
  return h / s;
}

std::optional<double> vle_vapour_enthalpy(const VleModel& m, std::span<const double> y, double t,
                                          double p) {
  const double s = sum(y);
  if (!(s > kEmptyPhase)) return std::nullopt;
  double h = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    h += y[i] * (m.hv_a[i] + m.hv_b[i] * t + m.hv_c[i] * p);
  }
  return h / s;
}

double vle_molar_weight(const VleModel& m, std::span<const double> z) {
  double w = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) w += z[i] * m.mw[i];
  // The shortfall from 1 counts at 75 kg/kmol: z summing to 0.9 adds 7.5. A sum above 1 subtracts
  // instead.
  return w + kUnaccountedMolarWeight * (1.0 - sum(z));
}

// Reciprocal of the liquid specific volume in m3/kg, giving kg/m3.
double vle_liquid_mass_density(const VleModel& m, double t) { return 1.0 / (m.vl_b * t + m.vl_a); }

double vle_vapour_molar_density(const VleModel& m, double t, double t_k, double p) {
  // Solves P/(T_K rho_V) = a + b T + c P for rho_V.
  return p / (m.vv_a + m.vv_b * t + m.vv_c * p) / t_k;
}

void liquid_from_vapour(std::span<const double> y, std::span<const double> k, std::span<double> x) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    // A K-value that underflowed to 0 leaves a component that cannot vaporise:
    // all of the liquid, as far as the cap allows.
    x[i] = k[i] > 0.0 ? std::min(y[i] / k[i], 1.0) : (y[i] > 0.0 ? 1.0 : 0.0);
  }
}

void vapour_from_liquid(std::span<const double> x, std::span<const double> k, std::span<double> y) {
  // Capping at 1 keeps a large K from giving a fraction above one before renormalisation.
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = std::min(k[i] * x[i], 1.0);
}

std::array<ComponentShape, 6> vle_component_shapes(int64_t n) {
  // The order must match the allocation order a new set uses. AVL and AVV have one row because the
  // model holds one set of volume coefficients.
  return {{{Component::AKVL, 1, n, 3},
           {Component::AHL, 1, n, 2},
           {Component::AVL, 1, 1, 2},
           {Component::AMW, 1, n, 1},
           {Component::AHV, 1, n, 3},
           {Component::AVV, 1, 1, 3}}};
}

VleModel load_vle_model(const LocalParameterSet& set, int64_t n) {
  VleModel m(static_cast<std::size_t>(n));
  // Dereferences each entry directly: the set must hold all six components with at least n rows.
  const CoefficientArray& kv = *set[Component::AKVL];
  const CoefficientArray& hl = *set[Component::AHL];
  const CoefficientArray& hv = *set[Component::AHV];
  const CoefficientArray& mw = *set[Component::AMW];
  for (int64_t i = 1; i <= n; ++i) {
    // Component i of the 1-based arrays is j = i - 1 in the model's vectors.
    const auto j = static_cast<std::size_t>(i - 1);
    m.k_a[j] = kv(1, i, 1);
    m.k_b[j] = kv(1, i, 2);
    m.k_c[j] = kv(1, i, 3);
    m.hl_a[j] = hl(1, i, 1);
    m.hl_b[j] = hl(1, i, 2);
    m.hv_a[j] = hv(1, i, 1);
    m.hv_b[j] = hv(1, i, 2);
    m.hv_c[j] = hv(1, i, 3);
    m.mw[j] = mw(1, i, 1);
  }
  const CoefficientArray& vl = *set[Component::AVL];
  m.vl_a = vl(1, 1, 1);
  m.vl_b = vl(1, 1, 2);
  const CoefficientArray& vv = *set[Component::AVV];
  m.vv_a = vv(1, 1, 1);
  m.vv_b = vv(1, 1, 2);
  m.vv_c = vv(1, 1, 3);
  return m;
}

void store_vle_model(LocalParameterSet& set, const VleModel& m) {
  CoefficientArray& kv = *set[Component::AKVL];
  CoefficientArray& hl = *set[Component::AHL];
  CoefficientArray& hv = *set[Component::AHV];
  CoefficientArray& mw = *set[Component::AMW];
  // The count comes from the model, so the set's arrays must have at least this many rows.
  const auto n = static_cast<int64_t>(m.size());
  for (int64_t i = 1; i <= n; ++i) {
    const auto j = static_cast<std::size_t>(i - 1);
    kv(1, i, 1) = m.k_a[j];
    kv(1, i, 2) = m.k_b[j];
    kv(1, i, 3) = m.k_c[j];
    hl(1, i, 1) = m.hl_a[j];
    hl(1, i, 2) = m.hl_b[j];
    hv(1, i, 1) = m.hv_a[j];
    hv(1, i, 2) = m.hv_b[j];
    hv(1, i, 3) = m.hv_c[j];
    mw(1, i, 1) = m.mw[j];
  }
  CoefficientArray& vl = *set[Component::AVL];
  vl(1, 1, 1) = m.vl_a;
  vl(1, 1, 2) = m.vl_b;
  CoefficientArray& vv = *set[Component::AVV];
  vv(1, 1, 1) = m.vv_a;
  vv(1, 1, 2) = m.vv_b;
  vv(1, 1, 3) = m.vv_c;
}

void relax_and_measure(const VleModel& stored, VleModel& fresh, double lf, double d,
                       ChangeMeasure& measure) {
  // lf = 1 gives liquid only, lf = 0 vapour only, and lf = 0.5 both.
  const bool liquid = lf > kPhaseAbsent;
  const bool vapour = 1.0 - lf > kPhaseAbsent;
  if (liquid) {
    measure.compare(stored.vl_a, fresh.vl_a);
    measure.compare(stored.vl_b, fresh.vl_b);
  }
  if (vapour) {
    measure.compare(stored.vv_a, fresh.vv_a);
    measure.compare(stored.vv_b, fresh.vv_b);
    measure.compare(stored.vv_c, fresh.vv_c);
  }
  auto relaxed = [d](double stored_value, double& fresh_value) {
    // d = 0 keeps the fresh value and d = 1 takes the stored one. With d = 0.25, fresh 2 and
    // stored 4 give 2.5.
    fresh_value = (1.0 - d) * fresh_value + d * stored_value;
  };
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (vapour) {
      measure.compare(stored.hv_a[i], fresh.hv_a[i]);
      measure.compare(stored.hv_b[i], fresh.hv_b[i]);
      measure.compare(stored.hv_c[i], fresh.hv_c[i]);
      if (liquid) {
        // Only K coefficients are relaxed, and only with both phases present. Each is compared
        // after relaxing, so the measure sees the relaxed change.
        relaxed(stored.k_a[i], fresh.k_a[i]);
        measure.compare(stored.k_a[i], fresh.k_a[i]);
        relaxed(stored.k_b[i], fresh.k_b[i]);
        measure.compare(stored.k_b[i], fresh.k_b[i]);
        relaxed(stored.k_c[i], fresh.k_c[i]);
        measure.compare(stored.k_c[i], fresh.k_c[i]);
      }
    }
    if (liquid) {
      measure.compare(stored.hl_a[i], fresh.hl_a[i]);
      measure.compare(stored.hl_b[i], fresh.hl_b[i]);
    }
  }
}

}  // namespace lp
