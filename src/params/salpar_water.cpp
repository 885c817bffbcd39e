// The sampler's free-water section: pure water under the record's free-water
// method, and the water's K-values against the vapour or liquid 1.
#include <algorithm>
#include <cmath>

#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "params/procedure_frame.h"
#include "params/salpar_internal.h"

namespace lp::sampler {
namespace {

using WS = HostWorkspace;

// The molar weight the free-water volume is per kg of.

// Restores the record's first and sixth words however the section ends.
class RecordWords {
 public:
  // Saves words 0 and 5 on construction and writes them back in the destructor, so any return or
  // exception leaves them as they came in. Copying is deleted so that two objects cannot restore
  // the same words.
  explicit RecordWords(int64_t* record) : record_(record), word1_(record[0]), word6_(record[5]) {}
  ~RecordWords() {
    record_[0] = word1_;
    record_[5] = word6_;
  }
  RecordWords(const RecordWords&) = delete;
  RecordWords& operator=(const RecordWords&) = delete;

 private:
  int64_t* record_;
  int64_t word1_;
  int64_t word6_;
};

// Gives the 0-based index of the first match in the list, or −1 when the component is absent.
std::ptrdiff_t find(std::span<const int64_t> list, int64_t component) {
  const auto it = std::find(list.begin(), list.end(), component);
  return it == list.end() ? -1 : it - list.begin();
}

// The free-water monitor's answers about water.
struct WaterMonitor {
  double phi_w = 0.0, dphi_w = 0.0;  // free water
  double phi_l = 0.0, dphi_l = 0.0;  // water in liquid 1
};

// The second flag word repeats the request only when the vapour is sampled. The free-water phi and
// slope come from r[0] and r[5]. Water's liquid-1 values stay 0 unless water is in list b. The
// call reads the kLiquidX cell, so gather_liquid must have filled it first.
WaterMonitor water_monitor(Context& c, double p, int64_t request, bool vapour,
                           std::ptrdiff_t water_in_b) {
  const int64_t flags[5] = {request, vapour ? request : 0, 0, 0, 0};
  const int64_t n = static_cast<int64_t>(c.classes.b.count());
  double* phi_l = c.work.real(WS::kWaterLiquidPhi);
  double* dphi_l = c.work.real(WS::kWaterLiquidDphi);
  double r[12] = {};
  int64_t rc = 0;
  XRMON_WATMON(&c.t, &p, c.work.real(WS::kLiquidX), &n, c.work.integer(WS::kListB), c.record,
               &c.diag, flags, &r[0], phi_l, &r[2], &r[3], &r[4], &r[5], dphi_l, &r[7], &r[8],
               &r[9], &r[10], &r[11], &rc);
  WaterMonitor m;
  m.phi_w = r[0];
  m.dphi_w = r[5];
  if (water_in_b >= 0) {
    m.phi_l = phi_l[water_in_b];
    m.dphi_l = dphi_l[water_in_b];
  }
  return m;
}

}  // namespace

// Fits coefficients for pure water under the record's free-water method. Then it fits water's
// K-values against the vapour and liquid 1, and its liquid-liquid K when no vapour is sampled. It
// fails with status 4 when host component 11 is not positive or is absent from the stream.
bool sample_free_water(Context& c) {
  const int64_t water = DMS_NCOMP[11];
  const std::ptrdiff_t iw = find(c.in.components, water);
  if (water <= 0 || iw < 0) {
    c.status = 4;
    report_error("SALPAR", "The free-water component is not in the stream's component list");
    return false;
  }
  const std::size_t w = static_cast<std::size_t>(iw);
  const std::ptrdiff_t water_in_a = find(c.classes.a.numbers, water);
  const std::ptrdiff_t water_in_b = find(c.classes.b.numbers, water);
  const bool entropy = c.in.flags[2] == 2;
  const bool vapour = c.vapour_sampled();
  const bool liquid1 = c.in.flags[0] != 0;
  const double t = c.t;
  SampledCoefficients& o = c.out;
  RecordWords restore(c.record);
  const int64_t word1 = c.record[0];

  // Pure water under the free-water method.
  int64_t* water_list = c.work.integer(WS::kWater);
  water_list[0] = water;
  const double unit[1] = {1.0};
  double phi1[1] = {0.0}, dphi1[1] = {0.0};
  preset_cells(Phase::liquid);
  // Word 5 stands in word 1 for the pure-water call only and is put back after the departures.
  // Word 6 is set per call below.
  c.record[0] = c.record[4];
  c.record[5] = 3;
  const MonitorValues pure =
      liquid_monitor(c, t, c.p, unit, unit, 1, water_list, {0, 3, entropy ? 3 : 0, 3}, phi1, dphi1);
  // c.weights is reused as a composition with water at 1 and every other component at 0.
  std::vector<double>& z = c.weights;  // free for the composition of pure water
  z.assign(c.nc, 0.0);
  z[w] = 1.0;
  const Departure h = departure(Phase::liquid, false, pure, z, c.ideal);
  const Departure s = departure(Phase::liquid, true, pure, z, c.ideal);
  c.record[0] = word1;

  // Water in the vapour, under the record's own phase mode.
  double phi_v = 0.0, dphi_v = 0.0, phi_v_plus = 0.0;
  if (vapour && water_in_a >= 0) {
    // The vapour calls run with word 6 as it was on entry.
    c.record[5] = c.entry_word6;
    double* phi = c.work.real(WS::kVapourPhi);
    double* dphi = c.work.real(WS::kVapourDphi);
    vapour_monitor(c, t, c.p, {3, 0, 0, 0}, phi, dphi);
    phi_v = phi[water_in_a];
    dphi_v = dphi[water_in_a];
    vapour_monitor(c, t, c.p_plus, {1, 0, 0, 0}, phi, dphi);
    phi_v_plus = phi[water_in_a];
  }

  // Water in liquid 1 beside free water.
  double phi_l = 0.0, dphi_l = 0.0, phi_l_plus = 0.0;
  // Runs even when liquid 1 is off, because water_monitor later reads the gathered liquid cells.
  gather_liquid(c, c.in.x1);
  if (liquid1 && water_in_b >= 0) {
    c.record[5] = 3;
    const int64_t nb = static_cast<int64_t>(c.classes.b.count());
    const double* xb = c.work.real(WS::kLiquidX);
    const double* yb = c.work.real(WS::kLiquidY);
    double* phi = c.work.real(WS::kLiquidPhi);
    double* dphi = c.work.real(WS::kLiquidDphi);
    const int64_t* list_b = c.work.integer(WS::kListB);
    liquid_monitor(c, t, c.p, xb, yb, nb, list_b, {3, 0, 0, 0}, phi, dphi);
    phi_l = phi[water_in_b];
    dphi_l = dphi[water_in_b];
    if (vapour) {
      liquid_monitor(c, t, c.p_plus, xb, yb, nb, list_b, {1, 0, 0, 0}, phi, dphi);
      phi_l_plus = phi[water_in_b];
    }
  }

  c.record[5] = c.entry_word6;
  const WaterMonitor at = water_monitor(c, c.p, 3, vapour, water_in_b);
  WaterMonitor plus;
  if (vapour) plus = water_monitor(c, c.p_plus, 1, vapour, water_in_b);

  // Volume per kWaterMolarWeight: vl2_b is the T slope, and vl2_a makes vl2_a + vl2_b·T give back
  // the pure volume at T.
  o.vl2_b = pure.dv / kWaterMolarWeight;
  o.vl2_a = pure.v / kWaterMolarWeight - o.vl2_b * t;
  // Free water has a single entry, so index 0 holds its enthalpy fit.
  o.hl2_b[0] = h.slope + c.ideal.cp[w];
  o.hl2_a[0] = h.value + c.ideal.h[w] - o.hl2_b[0] * t;

  if (vapour && water_in_a >= 0) {
    const KValueFit k =
        vle_k_value(at.phi_w, at.dphi_w, plus.phi_w, phi_v, dphi_v, phi_v_plus, t, c.p, c.dp);
    warn_if_k_slope_clamped(c, w, k);
    o.k2_A[0] = k.a;
    o.k2_B[0] = k.b;
    o.k2_C[0] = k.c;
    if (liquid1 && water_in_b >= 0) {
      const KValueFit kl =
          vle_k_value(phi_l, dphi_l, phi_l_plus, phi_v, dphi_v, phi_v_plus, t, c.p, c.dp);
      warn_if_k_slope_clamped(c, w, kl);
      // The liquid-1 K-value is written at water's stream index w, which replaces the entry
      // sample_liquid may have set there.
      o.k1_A[w] = kl.a;
      o.k1_B[w] = kl.b;
      o.k1_C[w] = kl.c;
    }
  }

  if (entropy) {
    o.sw_b = (s.slope + c.ideal.ds[w]) * t;
    o.sw_a = s.value + c.ideal.s[w] - o.sw_b * std::log(t);
  }

  // Only without a vapour: a linear K between water in liquid 1 and free water, both taken from
  // the free-water monitor at P.
  if (!vapour && liquid1 && water_in_b >= 0) {
    const LinearK k = linear_k_value(at.phi_l, at.dphi_l, at.phi_w, at.dphi_w, t);
    o.kll_a[0] = k.a;
    o.kll_b[0] = k.b;
  }
  return true;
}

}  // namespace lp::sampler
