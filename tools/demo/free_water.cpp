// The demo's free-water stage: a water-saturated natural gas over a light
// condensate through GPL2PW, and a hydrocarbon liquid over free water through
// GPLLWE. For each we print the fitted free-water K-value, enthalpy and
// density against the rigorous ones at the fit point and 5 and 10 K either
// side.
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

namespace demo {

namespace {

namespace props = standin::props;
using props::Method;
using props::Phase;

constexpr Method kMethod = Method::PengRobinson;
// The method of the stream's free water (record word 5): real water, by
// IAPWS-IF97, where Peng-Robinson would make it some 15 % too light.
constexpr Method kFreeWaterMethod = Method::Water;
constexpr double kToHost = 1e-9;  // J/kmol to the host's GJ/kmol

const std::vector<int64_t> kWater = {1};
const std::vector<double> kPure = {1.0};

struct Rigorous {
  double k, h, rho;
};

// Pure liquid water at (T, P): its fugacity coefficient, enthalpy and density.
props::PhaseProperties free_water(double t_k, double p_pa) {
  return props::phase_properties(kFreeWaterMethod, Phase::Liquid, t_k, p_pa, kWater, kPure);
}
double free_water_density(double t_k, double p_pa) {
  return props::mass_density(kFreeWaterMethod, Phase::Liquid, t_k, p_pa, kWater, kPure);
}

double sum(const std::vector<double>& z) {
  double s = 0;
  for (double v : z) s += v;
  return s;
}

std::vector<double> normalised(std::vector<double> z) {
  const double s = sum(z);
  for (double& v : z) v /= s;
  return z;
}

double evaluate(void (*procedure)(const double*, const double*, double*, int64_t*, void*, double*,
                                  const int64_t*, void*, const int64_t*),
                double t, double setno) {
  const int64_t one = 1, value = 0;
  int64_t status = 0;
  double result = 0, deriv = 0;
  procedure(&t, &setno, &result, &status, nullptr, &deriv, &one, nullptr, &value);
  return result;
}

void print_header(const char* k_label) {
  std::printf("  %-8s %12s %12s %9s   %12s %12s %9s   %9s %9s %9s\n", "T (C)", k_label, "rigorous",
              "rel", "hW GJ/kmol", "rigorous", "kJ/kmol", "rhoW", "rigorous", "rel");
}

void print_row(double t, double k_local, const Rigorous& r, double h_local, double rho_local) {
  std::printf("  %-8.1f %12.5e %12.5e %9.1e   %12.6f %12.6f %9.3f   %9.2f %9.2f %9.1e\n", t,
              k_local, r.k, k_local / r.k - 1, h_local, r.h * kToHost,
              (h_local - r.h * kToHost) * 1e6, rho_local, r.rho, rho_local / r.rho - 1);
}

// GPL2PW on a water-saturated gas: returns 0 when every call succeeded.
int gas_with_free_water() {
  const std::vector<std::string> names = {"WATER",   "N2",       "CO2",      "METHANE", "ETHANE",
                                          "PROPANE", "N-BUTANE", "N-HEXANE", "N-DECANE"};
  int64_t stream = props::make_stream(names, kMethod, props::free_water_by(kFreeWaterMethod));
  std::vector<int64_t> comps;
  for (std::size_t i = 1; i <= names.size(); ++i) comps.push_back(int64_t(i));

  double t = 40.0, p = 50.0;
  const double t_k = t + 273.15, p_pa = p * 1e5;
  std::vector<double> x = {0.0005, 0.002, 0.01, 0.10, 0.08, 0.12, 0.15, 0.25, 0.2875};
  std::vector<double> y = {0.0, 0.01, 0.02, 0.86, 0.06, 0.03, 0.012, 0.006, 0.002};
  // Saturate the gas: water's vapour fraction is the one in equilibrium with
  // free water, phi_W / phi_V,w.
  for (int iteration = 0; iteration < 20; ++iteration) {
    const auto v = props::phase_properties(kMethod, Phase::Vapour, t_k, p_pa, comps, y);
    y[0] = std::exp(free_water(t_k, p_pa).ln_phi[0] - v.ln_phi[0]);
    const double dry = 1.0 - y[0];
    double rest = sum(y) - y[0];
    for (std::size_t i = 1; i < y.size(); ++i) y[i] *= dry / rest;
  }
  const int64_t n = static_cast<int64_t>(names.size());
  double lf1 = 0.05, fw = 0.01;
  std::vector<double> k1(names.size()), kw(names.size());
  double h1 = 0, hw = 0, hv = 0, rho1 = 0, rhow = 0, rhom1 = 0, rhomw = 0, rhomv = 0, mw1 = 0,
         mwv = 0, setno = 0;
  int64_t status = 0;
  double w[2] = {0, 0};
  for (int64_t icall : {1, 0}) {
    GPL2PW(&t, &p, x.data(), &n, y.data(), &n, &lf1, &fw, k1.data(), nullptr, kw.data(), &h1, &hw,
           &hv, &rho1, &rhow, &rhom1, &rhomw, &rhomv, &mw1, &mwv, &setno, &status, &stream, w,
           nullptr, &icall);
    if (status == 4) {
      std::printf("  GPL2PW failed (ICALL = %lld)\n", static_cast<long long>(icall));
      return 1;
    }
  }
  std::printf("\n  GPL2PW: natural gas saturated with water (y_w = %.5f) at %.0f C, %.0f bar\n",
              y[0], t, p);
  std::printf(
      "  set %.0f; at the fit point KW = %.5e, rhoW = %.2f kg/m3, rho of the condensate "
      "= %.2f kg/m3\n",
      setno, kw[0], rhow, rho1);
  print_header("KW local");
  for (double dt : {-10.0, -5.0, 0.0, 5.0, 10.0}) {
    const double tt = t + dt, tk = tt + 273.15;
    int64_t st = 0;
    const int64_t one = 1, value = 0;
    double k_local = 0, deriv = 0;
    GPP0KW(&tt, &p, &setno, &k_local, &st, nullptr, &deriv, &one, nullptr, &value);
    const auto v = props::phase_properties(kMethod, Phase::Vapour, tk, p_pa, comps, y);
    const auto water = free_water(tk, p_pa);
    const Rigorous r{std::exp(water.ln_phi[0] - v.ln_phi[0]), water.h,
                     free_water_density(tk, p_pa)};
    print_row(tt, k_local, r, evaluate(GPPWEX, tt, setno), evaluate(GPPWDX, tt, setno));
  }
  return 0;
}

// GPLLWE on an aromatic naphtha over free water.
int liquid_over_free_water() {
  const std::vector<std::string> names = {"WATER",   "N-HEXANE", "N-HEPTAN",
                                          "BENZENE", "TOLUENE",  "N-DECANE"};
  int64_t stream = props::make_stream(names, kMethod, props::free_water_by(kFreeWaterMethod));
  std::vector<int64_t> comps;
  for (std::size_t i = 1; i <= names.size(); ++i) comps.push_back(int64_t(i));
  double t = 30.0, p = 5.0;
  const double p_pa = p * 1e5;
  std::vector<double> x = {0.0008, 0.30, 0.25, 0.10, 0.15, 0.1992};
  const int64_t n = static_cast<int64_t>(names.size());
  double lf1 = 0.8, fw = 0.2;
  std::vector<double> klw(names.size());
  double h1 = 0, hw = 0, rho1 = 0, rhow = 0, rhom1 = 0, rhomw = 0, mw1 = 0, setno = 0;
  int64_t status = 0;
  double w[2] = {0, 0};
  for (int64_t icall : {1, 0}) {
    GPLLWE(&t, &p, x.data(), &n, &lf1, &fw, klw.data(), &h1, &hw, &rho1, &rhow, &rhom1, &rhomw,
           &mw1, &setno, &status, &stream, w, nullptr, &icall);
    if (status == 4) {
      std::printf("  GPLLWE failed (ICALL = %lld)\n", static_cast<long long>(icall));
      return 1;
    }
  }
  std::printf("\n  GPLLWE: aromatic naphtha over free water at %.0f C, %.0f bar\n", t, p);
  std::printf(
      "  set %.0f; at the fit point KLW = %.5e (water in the naphtha over free water), "
      "rhoW = %.2f kg/m3\n",
      setno, klw[0], rhow);
  print_header("KLW local");
  const std::vector<double> x_n = normalised(x);
  double below = 0, above = 0;  // KLW's deviation at -10 and +10 K
  for (double dt : {-10.0, -5.0, 0.0, 5.0, 10.0}) {
    const double tt = t + dt, tk = tt + 273.15;
    const auto liquid = props::phase_properties(kMethod, Phase::Liquid, tk, p_pa, comps, x_n);
    const auto water = free_water(tk, p_pa);
    const Rigorous r{std::exp(liquid.ln_phi[0] - water.ln_phi[0]), water.h,
                     free_water_density(tk, p_pa)};
    const double k_local = evaluate(GPPKLW, tt, setno);
    print_row(tt, k_local, r, evaluate(GPPWEX, tt, setno), evaluate(GPPWDX, tt, setno));
    if (dt == -10.0) below = k_local / r.k - 1;
    if (dt == 10.0) above = k_local / r.k - 1;
  }
  // The liquid-liquid models are K = a + b T, a tangent line; the rigorous
  // coefficient is close to exponential in 1/T, convex, so the line runs
  // below it on both sides.
  std::printf(
      "  KLW is the liquid-liquid model, K = a + b T: a straight line through the fit\n"
      "  point with the rigorous slope there. The rigorous distribution coefficient\n"
      "  curves (about exponential in 1/T), so the line falls below it on both sides:\n"
      "  %+.1f %% at -10 K, %+.1f %% at +10 K. A host refits as T moves (the next call\n"
      "  with another ICALL); the vapour-liquid K (ln K in 1/T) follows T much further.\n",
      100 * below, 100 * above);
  return 0;
}

}  // namespace

int run_free_water() {
  std::printf("\n== Stage 4: free water (GPL2PW, GPLLWE) ==\n");
  const int failures = gas_with_free_water() + liquid_over_free_water();
  int64_t status = 0;
  const int64_t release = 2;
  double w[2] = {0, 0};
  const double zero = 0;
  const int64_t none = 0;
  double out = 0;
  GPLLWE(&zero, &zero, &zero, &none, &zero, &zero, &out, &out, &out, &out, &out, &out, &out, &out,
         &out, &status, &none, w, nullptr, &release);
  return failures;
}

}  // namespace demo
