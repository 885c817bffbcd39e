// The demo's three-phase stage: a water / methane / toluene stream through
// GPL3PF at rising temperatures, as a host's solver would call it at the
// stream it updates between its Newton solves: the phases the procedure
// found, their fractions and densities, the fitted K-values of both liquids
// against the rigorous ones 5 and 10 K either side of each fit, and the
// renaming of the liquids that the density identification makes where the
// two liquid densities cross (near 60 C under Peng-Robinson).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/host_services.h"
#include "sections.h"
#include "standin/props.h"
#include "standin/support.h"

namespace demo {

namespace {

namespace props = standin::props;
using props::Method;

struct Site {
  double t = 40.0, p = 3.0;
  std::vector<double> x1, x2, y;
  int64_t n = 3;
  double beta1 = 0.9, beta2 = 0.0;
  std::vector<double> k1 = std::vector<double>(3), k2 = std::vector<double>(3);
  double h1 = 0, h2 = 0, hv = 0, rho1 = 0, rho2 = 0, rhom1 = 0, rhom2 = 0, rhomv = 0;
  double mw1 = 0, mw2 = 0, mwv = 0, setno = 0, absent1 = 0, absent2 = 0;
  int64_t relaxation = 0, status = 0, stream = 0;
  double w[20] = {};

  void call(int64_t icall) {
    GPL3PF(&t, &p, x1.data(), &n, x2.data(), &n, y.data(), &n, &beta1, &beta2, k1.data(), &n,
           k2.data(), &n, &h1, &h2, &hv, &rho1, &rho2, &rhom1, &rhom2, &rhomv, &mw1, &mw2, &mwv,
           &relaxation, &setno, &absent1, &absent2, &status, &stream, w, nullptr, &icall);
  }
};

constexpr double kOffsets[] = {-10.0, -5.0, 5.0, 10.0};  // K from the fit point
const char* const kNames[] = {"WATER", "METHANE", "TOLUENE"};

// One liquid's local K-values against the rigorous ones at the fit
// compositions, at each offset from the fit: the largest relative deviation
// over the components and whose it is. A component whose rigorous K passes
// 1e10 (toluene over the water-rich liquid) is left out: the sampler fits it
// at K = 1e10, a cap rather than a model. `slope_inverted` marks the
// components whose local K rises with T while the rigorous one falls: the
// sampler's clamp of the 1/T coefficient.
struct LiquidDeviation {
  double d[std::size(kOffsets)] = {};
  std::size_t worst = 0;
  bool slope_inverted[3] = {};
};

LiquidDeviation k_deviation(const Site& s, int64_t liquid, const std::vector<int64_t>& comps) {
  const double p_pa = s.p * 1e5;
  const std::vector<double>& x = liquid == 1 ? s.x1 : s.x2;
  const auto local = [&](double t, double* k, double* deriv, int64_t icall) {
    const int64_t nderiv = 3;
    int64_t status = 0;
    GPP0KX(&t, &s.p, &s.setno, &liquid, k, &s.n, &status, nullptr, deriv, &nderiv, nullptr, &icall);
  };
  const auto rigorous = [&](double t) {
    return props::rigorous_k_values(Method::PengRobinson, t + 273.15, p_pa, comps, x, s.y).k;
  };
  const std::vector<double> at_fit = rigorous(s.t);
  LiquidDeviation out;
  double largest = 0;
  for (std::size_t j = 0; j < std::size(kOffsets); ++j) {
    double k[3] = {};
    local(s.t + kOffsets[j], k, nullptr, 0);
    const std::vector<double> r = rigorous(s.t + kOffsets[j]);
    for (std::size_t i = 0; i < 3; ++i) {
      if (at_fit[i] >= 1e10 || r[i] >= 1e10) continue;
      const double e = std::abs(k[i] / r[i] - 1);
      out.d[j] = std::max(out.d[j], e);
      if (e > largest) largest = e, out.worst = i;
    }
  }
  double k[3] = {}, deriv[3 * 4] = {};
  local(s.t, k, deriv, 4);
  const std::vector<double> up = rigorous(s.t + 0.5), down = rigorous(s.t - 0.5);
  for (std::size_t i = 0; i < 3; ++i) {
    out.slope_inverted[i] = at_fit[i] < 1e10 && up[i] < down[i] && deriv[i] > 0;
  }
  return out;
}

struct DeviationRow {
  double t;
  LiquidDeviation k1, k2;
};

const char* liquid_name(const std::vector<double>& x) { return x[0] > 0.5 ? "water" : "toluene"; }

}  // namespace

int run_three_phase() {
  std::printf("\n== Stage 5: three phases, GPL3PF on water / methane / toluene at 3 bar ==\n");
  const std::vector<std::string> names = {"WATER", "METHANE", "TOLUENE"};
  const std::vector<int64_t> comps = {1, 2, 3};
  Site s;
  s.stream = props::make_stream(names, Method::PengRobinson);
  // The host's stream: nine tenths liquid (half water, half toluene) under a
  // methane-rich vapour. Its own equations give the two liquids and their
  // fractions at each temperature; it keeps calling liquid 1 the liquid the
  // procedure called liquid 1 last time.
  const std::vector<double> liquid = {0.5, 0.002, 0.498};
  const double liquid_fraction = 0.9;
  s.y = {0.05, 0.9, 0.05};
  bool water_first = true;
  double option31 = 1.0;
  std::vector<DeviationRow> deviations;
  double water_rich_density = 0;
  std::printf("  %-6s %-13s %6s %6s %9s %9s %-8s %-8s %s\n", "T (C)", "phases", "beta1", "beta2",
              "rho1", "rho2", "liquid 1", "liquid 2", "identification");
  for (double t = 40.0; t <= 80.0; t += 5.0) {
    const double t_k = t + 273.15, p_pa = s.p * 1e5;
    const props::LiquidSplit split =
        props::liquid_split(Method::PengRobinson, t_k, p_pa, comps, liquid);
    if (split.rc != 1) {
      std::printf("  %-6.1f the host finds one liquid only\n", t);
      continue;
    }
    const bool split_water_first = split.x1[0] > 0.5;
    const bool keep = split_water_first == water_first;
    s.x1 = keep ? split.x1 : split.x2;
    s.x2 = keep ? split.x2 : split.x1;
    s.beta1 = liquid_fraction * (keep ? split.beta : 1 - split.beta);
    s.beta2 = liquid_fraction - s.beta1;
    s.t = t;
    standin::set_option(31, 0, option31 += 1.0);  // each call a committed step of the host
    for (int64_t icall : t == 40.0 ? std::vector<int64_t>{1, 0} : std::vector<int64_t>{0}) {
      s.call(icall);
      if (s.status == 4) {
        std::printf("  GPL3PF failed at %.1f C (ICALL = %lld)\n", t, static_cast<long long>(icall));
        return 1;
      }
    }
    const bool now_water_first = s.x1[0] > 0.5;
    const bool renamed = now_water_first != water_first;
    water_first = now_water_first;
    deviations.push_back({t, k_deviation(s, 1, comps), k_deviation(s, 2, comps)});
    if (water_rich_density == 0) water_rich_density = water_first ? s.rho1 : s.rho2;
    const char* phases = s.absent1 == 0.0 && s.absent2 == 0.0 ? "V + L1 + L2"
                         : s.absent2 != 0.0                   ? "V + L1"
                                                              : "V + L2";
    std::printf("  %-6.1f %-13s %6.3f %6.3f %9.2f %9.2f %-8s %-8s %s\n", t, phases, s.beta1,
                s.beta2, s.rho1, s.rho2, liquid_name(s.x1), liquid_name(s.x2),
                renamed ? "liquids renamed (flip, status 2)" : "names kept");
    // The host's vapour follows the liquids it has.
    double total = 0;
    for (std::size_t i = 0; i < 3; ++i) total += s.y[i] = s.k1[i] * s.x1[i];
    for (double& v : s.y) v /= total;
  }
  std::printf(
      "  Identified by density, liquid 1 stays the lighter liquid: the names follow the\n"
      "  physical liquids while the order of their densities holds, and change once\n"
      "  where the densities cross.\n");
  // The densities are the stream's method's: Peng-Robinson makes liquid water
  // light, which the free-water method of stage 4 avoids for a free-water phase.
  const double iapws =
      props::mass_density(Method::Water, props::Phase::Liquid, 40.0 + 273.15, s.p * 1e5,
                          std::vector<int64_t>{1}, std::vector<double>{1.0});
  std::printf(
      "  The densities are Peng-Robinson's, the stream's method, for both liquids: its\n"
      "  water-rich liquid is %.0f kg/m3 at 40 C, where real water is %.0f (IAPWS-IF97).\n"
      "  A free-water phase gets a water method of its own (stage 4); a liquid of the\n"
      "  stream's method does not.\n",
      water_rich_density, iapws);
  std::printf(
      "\n  Local K against the rigorous K-values 5 and 10 K either side of each fit, at\n"
      "  the fit compositions (largest relative deviation over the components; at the\n"
      "  fit point itself they agree to rounding). Left out: K above 1e10, which the\n"
      "  sampler caps (toluene over the water-rich liquid).\n");
  std::printf("  %-6s %9s %7s %7s %7s %-8s   %9s %7s %7s %7s %-8s\n", "T (C)", "K1 -10 K", "-5 K",
              "+5 K", "+10 K", "(of)", "K2 -10 K", "-5 K", "+5 K", "+10 K", "(of)");
  bool inverted[3] = {};
  for (const DeviationRow& row : deviations) {
    std::printf("  %-6.1f", row.t);
    const char* gap = "";
    for (const LiquidDeviation* l : {&row.k1, &row.k2}) {
      std::printf("%s %9.1e %7.1e %7.1e %7.1e %-8s", gap, l->d[0], l->d[1], l->d[2], l->d[3],
                  kNames[l->worst]);
      gap = "  ";
      for (std::size_t i = 0; i < 3; ++i) inverted[i] = inverted[i] || l->slope_inverted[i];
    }
    std::printf("\n");
  }
  std::string clamped;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!inverted[i]) continue;
    if (!clamped.empty()) clamped += " and ";
    clamped += kNames[i];
  }
  if (!clamped.empty()) {
    std::printf(
        "  %s over the water-rich liquid:\n"
        "  K falls as T rises there, and the sampler's clamp of the 1/T coefficient (at\n"
        "  most -100 K, the flattest slope of a vapour pressure curve; as for N2 in\n"
        "  stage 3) gives the local K a rising slope: hence the tens of percent 5 and\n"
        "  10 K away. The rest follow within a few 1e-3.\n",
        clamped.c_str());
  }
  const int64_t release = 2;
  s.call(release);
  return 0;
}

}  // namespace demo
