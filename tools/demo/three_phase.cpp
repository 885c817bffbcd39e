// The demo's three-phase stage: a water / methane / toluene stream through
// GPL3PF at rising temperatures, as a host's solver would call it at its
// torn stream: the phases the procedure found, their fractions and
// densities, the fitted K-values of both liquids against the rigorous ones,
// and the renaming of the liquids that the density identification makes
// where the two liquid densities cross (near 60 C under Peng-Robinson).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// Against the rigorous K-values as the sampler keeps them, at most 1e10.
double largest_deviation(const std::vector<double>& local, const std::vector<double>& rigorous) {
  double d = 0;
  for (std::size_t i = 0; i < local.size(); ++i) {
    d = std::max(d, std::abs(local[i] / std::min(rigorous[i], 1e10) - 1));
  }
  return d;
}

const char* liquid_name(const std::vector<double>& x) { return x[0] > 0.5 ? "water" : "toluene"; }

}  // namespace

int run_three_phase() {
  std::printf("\n== Three phases: GPL3PF on water / methane / toluene at 3 bar ==\n");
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
  std::printf("  %-6s %-13s %6s %6s %9s %9s %-8s %-8s %10s %10s %s\n", "T (C)", "phases", "beta1",
              "beta2", "rho1", "rho2", "liquid 1", "liquid 2", "K1 max dev", "K2 max dev",
              "identification");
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
    const auto r1 = props::rigorous_k_values(Method::PengRobinson, t_k, p_pa, comps, s.x1, s.y);
    const auto r2 = props::rigorous_k_values(Method::PengRobinson, t_k, p_pa, comps, s.x2, s.y);
    const char* phases = s.absent1 == 0.0 && s.absent2 == 0.0 ? "V + L1 + L2"
                         : s.absent2 != 0.0                   ? "V + L1"
                                                              : "V + L2";
    std::printf("  %-6.1f %-13s %6.3f %6.3f %9.2f %9.2f %-8s %-8s %10.1e %10.1e %s\n", t, phases,
                s.beta1, s.beta2, s.rho1, s.rho2, liquid_name(s.x1), liquid_name(s.x2),
                largest_deviation(s.k1, r1.k), largest_deviation(s.k2, r2.k),
                renamed ? "liquids renamed (flip, status 2)" : "names kept");
    // The host's vapour follows the liquids it has.
    double total = 0;
    for (std::size_t i = 0; i < 3; ++i) total += s.y[i] = s.k1[i] * s.x1[i];
    for (double& v : s.y) v /= total;
  }
  std::printf(
      "  K-values are those of the rigorous system at each fit point (the sampler caps\n"
      "  K at 1e10: toluene over the water-rich liquid). Identified by density, liquid\n"
      "  1 stays the lighter liquid: the names follow the physical liquids while the\n"
      "  order of their densities holds, and change once where the densities cross.\n");
  const int64_t release = 2;
  s.call(release);
  return 0;
}

}  // namespace demo
