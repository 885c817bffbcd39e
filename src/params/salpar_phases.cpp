// The sampler's vapour and liquid sections.
#include <cmath>

#include "params/salpar_internal.h"

namespace lp::sampler {
namespace {

using WS = HostWorkspace;

// Brings a vector over a reduced list back to the caller's list; components
// left out of the list get 0.
void to_full_list(const ComponentList& list, std::size_t nc, const double* reduced,
                  std::vector<double>& full) {
  // With a list that covers all nc components, the reduced vector is copied as it stands.
  // Otherwise the full vector is sized to nc, and ScatterComponents puts each of the list.count()
  // reduced entries at that entry's list position.
  if (list.count() == nc) {
    full.assign(reduced, reduced + nc);
  } else {
    full.resize(nc);
    ScatterComponents(full, list.positions, {reduced, list.count()});
  }
}

// The request word a monitor call takes: 0 when the quantity is not wanted, 1 when it is wanted
// without the slope flag, and 3 when the slope flag is set.
int64_t request(bool wanted, bool with_slope) { return wanted ? (with_slope ? 3 : 1) : 0; }

}  // namespace

// Fills the two liquid workspace cells over list b: xb takes the given liquid composition and yb
// the vapour composition. A position is 1-based, so list position 4 reads x[3] and y[3].
void gather_liquid(Context& c, std::span<const double> x) {
  const ComponentList& b_list = c.classes.b;
  double* xb = c.work.real(WS::kLiquidX);
  double* yb = c.work.real(WS::kLiquidY);
  // The liquid monitor sees the vapour over its own list, with nothing of
  // the components the vapour monitor leaves out.
  const int64_t* const positions = b_list.positions.data();
  const int64_t* const codes = c.classes.codes.data();
  const double* const y = c.in.y.data();
  const std::size_t count = b_list.count();
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t i = static_cast<std::size_t>(positions[j] - 1);
    xb[j] = x[i];
    // A component whose code is not kMolecular gets 0 in yb, whatever its vapour fraction.
    yb[j] = codes[i] == kMolecular ? y[i] : 0.0;
  }
}

void sample_vapour(Context& c) {
  // Flag word 3 set to 2 makes this section fit entropy; any other value makes it fit enthalpy.
  const bool entropy = c.in.flags[3] == 2;
  double* phi_plus = c.work.real(WS::kVapourPhiPlus);
  double* phi = c.work.real(WS::kVapourPhi);
  double* dphi = c.work.real(WS::kVapourDphi);
  const std::span<const double> y = c.in.y;

  preset_cells(Phase::vapour);
  const MonitorValues plus =
      vapour_monitor(c, c.t, c.p_plus, {1, 1, request(entropy, false), 1}, phi_plus, dphi);
  // Enthalpy or entropy, whichever the call fits: the departure reads the
  // monitor's cells, so it is taken before the next monitor call resets them.
  const Departure q_plus = departure(Phase::vapour, entropy, plus, y, c.ideal);

  preset_cells(Phase::vapour);
  // Only the call at P asks for 3 in each word, so only it gives the slopes that the tangent-in-T
  // fits read. The call at P+ serves the secants and needs values alone.
  const MonitorValues at =
      vapour_monitor(c, c.t, c.p, {3, 3, request(entropy, true), 3}, phi, dphi);
  const Departure q = departure(Phase::vapour, entropy, at, y, c.ideal);

  // The monitor works over list a, but the K-value fits in sample_liquid index c.vapour by full
  // component number. So each vector is widened to nc here.
  to_full_list(c.classes.a, c.nc, phi_plus, c.vapour.phi_plus);
  to_full_list(c.classes.a, c.nc, phi, c.vapour.phi);
  to_full_list(c.classes.a, c.nc, dphi, c.vapour.dphi);

  const std::span<const double> w = departure_weights(y, c.out.mw, c.weights);
  const double t = c.t, p = c.p, dp = c.dp;
  SampledCoefficients& o = c.out;
  if (!entropy) {
    // P V / T as a secant in P between P and P+, a tangent in T.
    const double v = at.v, v_plus = plus.v, dv = at.dv;
    // vv_b is the slope in T of P·v/T at fixed P, which is P·(dv·T − v)/T². vv_a is then chosen so
    // that vv_a + vv_b·T + vv_c·P gives back v·P/T at (T, P).
    o.vv_b = (dv * t - v) * p / (t * t);
    o.vv_c = (v_plus + (v_plus - v) * p / dp) / t;
    o.vv_a = v * p / t - o.vv_c * p - o.vv_b * t;
    const double dh = q_plus.value - q.value, h = q.value, h_slope = q.slope;
    // Through plain pointers: a store through a double may, as far as the
    // compiler knows, move a vector's storage.
    double* const c0 = o.hv_c0.data();
    double* const c1 = o.hv_c1.data();
    double* const c2 = o.hv_c2.data();
    const double* const cp = c.ideal.cp.data();
    const double* const hi = c.ideal.h.data();
    for (std::size_t i = 0; i < c.nc; ++i) {
      // c2 spreads the departure difference between P+ and P over dp, weighted per component by w.
      // c0 is chosen so that c0 + c1·T + c2·P equals w·h plus the ideal-gas enthalpy at (T, P).
      c2[i] = dh * w[i] / dp;
      c1[i] = h_slope * w[i] + cp[i];
      c0[i] = w[i] * h + hi[i] - c1[i] * t - c2[i] * p;
    }
  } else {
    const Departure& s_plus = q_plus;
    const Departure& s = q;
    for (std::size_t i = 0; i < c.nc; ++i) {
      // The form is a + b·ln T + c·ln P. Here c is the pressure secant times P and b is the
      // temperature slope times T, which are the slopes in ln P and ln T. a makes the form give
      // back the ideal entropy plus w·s at (T, P).
      o.sv_c[i] = (s_plus.value - s.value) * w[i] / dp * p;
      o.sv_b[i] = (s.slope * w[i] + c.ideal.ds[i]) * t;
      o.sv_a[i] = c.ideal.s[i] + w[i] * s.value - o.sv_c[i] * std::log(p) - o.sv_b[i] * std::log(t);
    }
  }
}

// liquid is 1 or 2. It picks x1 with f1 or x2 with f2, the flag word liquid − 1, the Fugacities
// record and the output vectors. There are up to three liquid monitor calls: at P+ for phi, at T+
// when a difference slope is needed, and at (T, P) for values and slopes.
void sample_liquid(Context& c, int liquid) {
  const bool first = liquid == 1;
  const std::span<const double> x = first ? c.in.x1 : c.in.x2;
  const double weight = first ? c.in.f1 : c.in.f2;
  const bool entropy = c.in.flags[static_cast<std::size_t>(liquid - 1)] == 2;
  const ComponentList& b_list = c.classes.b;
  const int64_t nb = static_cast<int64_t>(b_list.count());
  const int64_t* components = c.work.integer(WS::kListB);
  double* xb = c.work.real(WS::kLiquidX);
  double* yb = c.work.real(WS::kLiquidY);
  double* phi_plus = c.work.real(WS::kLiquidPhiPlus);
  double* phi = c.work.real(WS::kLiquidPhi);
  double* dphi = c.work.real(WS::kLiquidDphi);

  gather_liquid(c, x);

  Fugacities& fug = first ? c.liquid1 : c.liquid2;
  preset_cells(Phase::liquid);
  liquid_monitor(c, c.t, c.p_plus, xb, yb, nb, components, {1, 0, 0, 0}, phi_plus, dphi);
  to_full_list(b_list, c.nc, phi_plus, fug.phi_plus);

  // With chemistry the monitor's enthalpy slope may not be analytic; the
  // record's fourth word says so, and a 1 K difference replaces it.
  const bool difference_slope = c.record[2] != 0 && c.record[3] == 0;
  double h_t_plus = 0.0;
  if (difference_slope) {
    preset_cells(Phase::liquid);
    // The T+ call asks for the second quantity only; its h is kept for the difference at the slope
    // step below.
    h_t_plus = liquid_monitor(c, c.t_plus, c.p, xb, yb, nb, components, {0, 1, 0, 0}, phi, dphi).h;
  }

  // The first request word of the call at (T, P) is set only when one of flag words 1 to 3 is
  // nonzero.
  const bool any_other = c.in.flags[1] != 0 || c.in.flags[2] != 0 || c.in.flags[3] != 0;
  preset_cells(Phase::liquid);
  const MonitorValues at =
      liquid_monitor(c, c.t, c.p, xb, yb, nb, components,
                     {request(any_other, true), 3, request(entropy, true), 3}, phi, dphi);
  Departure h = departure(Phase::liquid, false, at, x, c.ideal);
  const bool entropy_fit = first && entropy;
  const Departure s = entropy_fit ? departure(Phase::liquid, true, at, x, c.ideal) : Departure{};
  // The difference (h at T+ minus h at T) over 1 K includes the ideal-gas part, so the ideal-gas
  // slope is taken off. That leaves a departure slope, as the analytic one is.
  if (difference_slope) h.slope = (h_t_plus - at.h) / 1.0 - ideal_gas_enthalpy_slope(x, c.ideal);
  to_full_list(b_list, c.nc, phi, fug.phi);
  to_full_list(b_list, c.nc, dphi, fug.dphi);

  SampledCoefficients& o = c.out;
  const double t = c.t;
  double mmix = 0.0;
  for (std::size_t i = 0; i < c.nc; ++i) mmix += x[i] * o.mw[i];
  // The mass that turns molar volume into volume per mass. Example: weight 0.5 and mmix 18 give 9
  // + 37.5 = 46.5. A weight of 1 or more leaves mmix·weight alone.
  const double m = weight * mmix + 75.0 * std::max(1.0 - weight, 0.0);
  const double vb = at.dv / m;
  // va is chosen so that va + vb·T gives back v/m at T.
  const double va = at.v / m - vb * t;
  std::vector<double>& ha = first ? o.hl1_a : o.hl2_a;
  std::vector<double>& hb = first ? o.hl1_b : o.hl2_b;
  (first ? o.vl1_a : o.vl2_a) = va;
  (first ? o.vl1_b : o.vl2_b) = vb;

  const std::span<const double> w = departure_weights(x, o.mw, c.weights);
  {
    // Through plain pointers: a store through a double may, as far as the
    // compiler knows, move a vector's storage.
    double* const a = ha.data();
    double* const b = hb.data();
    const double* const cp = c.ideal.cp.data();
    const double* const hi = c.ideal.h.data();
    const double h_slope = h.slope, h_value = h.value;
    for (std::size_t i = 0; i < c.nc; ++i) {
      b[i] = h_slope * w[i] + cp[i];
      // a is chosen so that a + b·T equals the ideal enthalpy plus w·h at T.
      a[i] = hi[i] + w[i] * h_value - b[i] * t;
    }
  }

  // With the vapour sampled, each component gets a K-value fit from its liquid and vapour phi at P
  // and P+; a component that is not molecular gets inert_k_value(p) instead. The vapour vectors
  // must already have been filled by sample_vapour.
  if (c.vapour_sampled()) {
    double* const ka = (first ? o.k1_A : o.k2_A).data();
    double* const kb = (first ? o.k1_B : o.k2_B).data();
    double* const kc = (first ? o.k1_C : o.k2_C).data();
    const int64_t* const codes = c.classes.codes.data();
    const double *const phi_l = fug.phi.data(), *const dphi_l = fug.dphi.data(),
                        *const phi_l_plus = fug.phi_plus.data();
    const double *const phi_v = c.vapour.phi.data(), *const dphi_v = c.vapour.dphi.data(),
                        *const phi_v_plus = c.vapour.phi_plus.data();
    for (std::size_t i = 0; i < c.nc; ++i) {
      const KValueFit k = codes[i] != kMolecular
                              ? inert_k_value(c.p)
                              : vle_k_value(phi_l[i], dphi_l[i], phi_l_plus[i], phi_v[i], dphi_v[i],
                                            phi_v_plus[i], t, c.p, c.dp);
      warn_if_k_slope_clamped(c, i, k);
      ka[i] = k.a;
      kb[i] = k.b;
      kc[i] = k.c;
    }
  } else if (!first && c.in.flags[0] != 0) {
    for (std::size_t i = 0; i < c.nc; ++i) {
      if (c.classes.codes[i] != kMolecular) {
        o.kll_a[i] = 1.0;
        o.kll_b[i] = 0.0;
        continue;
      }
      const LinearK k =
          linear_k_value(c.liquid1.phi[i], c.liquid1.dphi[i], fug.phi[i], fug.dphi[i], t);
      o.kll_a[i] = k.a;
      o.kll_b[i] = k.b;
    }
  }

  // Entropy is fitted for liquid 1 alone, in the form a + b·ln T.
  if (entropy_fit) {
    for (std::size_t i = 0; i < c.nc; ++i) {
      o.sl1_b[i] = (s.slope * w[i] + c.ideal.ds[i]) * t;
      o.sl1_a[i] = w[i] * s.value + c.ideal.s[i] - o.sl1_b[i] * std::log(t);
    }
  }
}

}  // namespace lp::sampler
