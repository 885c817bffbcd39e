// Stage 2: the single-phase parameter procedures on the embedded default
// stream. Liquid, vapour and free-water sets are fitted with Peng-Robinson
// through the stand-in host, then each local model is evaluated as the
// host's solver would and set against the rigorous property it replaces, at
// the fit point and at temperatures around it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "localprops/params.h"
#include "sections.h"
#include "standin/props.h"
#include "standin/support.h"

namespace demo {
namespace {

namespace props = standin::props;

// The embedded default stream: a wet natural-gas condensate at separator
// conditions, its liquid and its vapour.
const std::vector<std::string> kNames = {"WATER",   "METHANE",  "ETHANE",
                                         "PROPANE", "N-BUTANE", "N-HEXANE"};
// Mole fractions in kNames order; each list sums to 1.00, and the first entry is always water,
// which properties relies on when it builds the pure-water reference.
const std::vector<double> kLiquid = {0.02, 0.08, 0.10, 0.20, 0.25, 0.35};
const std::vector<double> kVapour = {0.01, 0.80, 0.10, 0.06, 0.02, 0.01};
// The fit point is passed by address to every parameter procedure. The evaluations below take host
// temperatures in C, and the rigorous side converts them with +273.15 and converts bar to Pa with
// 1e5.
constexpr double kFitT = 40.0;                // C
constexpr double kFitP = 30.0;                // bar
// Used to subtract R·Σ z ln z from the rigorous mixture entropy. For kLiquid, Σ z ln z ≈ -1.5465,
// so the reference is raised by about 8.31433 × 1.5465 ≈ 12.86 kJ/kmol/K.
constexpr double kHostGasConstant = 8.31433;  // kJ/kmol/K, the evaluation's mixing term
// Dividing this (kg/kmol) by the rigorous molar volume (m3/kmol) gives the free-water mass density
// in kg/m3.
constexpr double kFreeWaterMolarWeight = 18.01528;

// Output slots of one parameter procedure: the set number it writes, its status (4 counts as a
// failure below) and a 20-entry W array handed over as its work space.
struct Site {
  double setno = 0.0;
  int64_t status = 0;
  double w[20] = {};
};

// Returns Σ z ln z, which is never positive for fractions in [0, 1]. A zero fraction adds 0, its
// limit, instead of 0·log(0), which would be NaN.
double mixing(const std::vector<double>& z) {
  double sum = 0.0;
  for (double zi : z) sum += zi > 0.0 ? zi * std::log(zi) : 0.0;
  return sum;
}

// One property: the local value from a set and the rigorous one, both in
// host units, at a host temperature (C) and the fit pressure.
struct Property {
  const char* name;
  const char* unit;
  // Calls the library's evaluation procedure the way the host's solver would; the set number is
  // captured at build time.
  std::function<double(double)> local;
  std::function<double(double)> rigorous;
};

// Shared call for evaluation procedures of the form (T, x, n, set, value, status, ·, deriv, nd, ·,
// icall). Only the value is returned; status is written but not read.
double eval_mixture(void (*procedure)(const double*, const double*, const int64_t*, const double*,
                                      double*, int64_t*, void*, double*, const int64_t*, void*,
                                      const int64_t*),
                    double t, const std::vector<double>& x, double set) {
  // ICALL = 0 is the plain evaluation used throughout the demo, with nd = 1 and deriv only as
  // scratch space.
  const int64_t n = static_cast<int64_t>(x.size()), nd = 1, icall = 0;
  int64_t status = 0;
  double value = 0.0, deriv[8] = {};
  procedure(&t, x.data(), &n, &set, &value, &status, nullptr, deriv, &nd, nullptr, &icall);
  return value;
}

// Same as eval_mixture for the free-water procedures, which take no composition.
double eval_scalar(void (*procedure)(const double*, const double*, double*, int64_t*, void*,
                                     double*, const int64_t*, void*, const int64_t*),
                   double t, double set) {
  const int64_t nd = 1, icall = 0;
  int64_t status = 0;
  double value = 0.0, deriv[2] = {};
  procedure(&t, &set, &value, &status, nullptr, deriv, &nd, nullptr, &icall);
  return value;
}

// numbers holds the 1-based component numbers, and sets must hold the six sites in
// run_single_phase's order. Every closure captures by value, so the returned vector does not refer
// to sets or numbers afterwards.
std::vector<Property> properties(const std::vector<int64_t>& numbers, const Site* sets) {
  const double p_pa = kFitP * 1e5;
  // Builds a closure fixed to one phase and composition, so each rigorous lambda below only needs
  // a temperature.
  const auto rig = [numbers, p_pa](props::Phase phase, const std::vector<double>& z) {
    return [numbers, p_pa, phase, z](double t) {
      return props::phase_properties(props::Method::PengRobinson, phase, t + 273.15, p_pa, numbers,
                                     z);
    };
  };
  const auto liquid = rig(props::Phase::Liquid, kLiquid);
  const auto vapour = rig(props::Phase::Vapour, kVapour);
  // numbers[0] is water because WATER is first in kNames; the reference is that single component
  // at mole fraction 1.0.
  const std::vector<int64_t> water = {numbers[0]};
  const auto pure_water = [water, p_pa](double t) {
    return props::phase_properties(props::Method::PengRobinson, props::Phase::Liquid, t + 273.15,
                                   p_pa, water, std::vector<double>{1.0});
  };
  // The sites come in call order: 0/1 liquid, 2/3 vapour, 4/5 free water. Entropy evaluations use
  // the second set of each pair and everything else uses the first.
  const double liquid_set = sets[0].setno, liquid_s = sets[1].setno;
  const double vapour_set = sets[2].setno, vapour_s = sets[3].setno;
  const double water_set = sets[4].setno, water_s = sets[5].setno;
  return {
      {"liquid enthalpy", "GJ/kmol",
       [=](double t) {
         const int64_t n = static_cast<int64_t>(kLiquid.size()), L = 1, nd = 1, icall = 0;
         int64_t status = 0;
         double h = 0.0, deriv[10] = {};
         GPPLEX(&t, kLiquid.data(), &n, &liquid_set, &L, &h, &status, nullptr, deriv, &nd, nullptr,
                &icall);
         return h;
       },
       [=](double t) { return liquid(t).h * 1e-9; }},
      {"liquid density", "kg/m3",
       [=](double t) {
         const int64_t L = 1, nd = 1, icall = 0;
         int64_t status = 0;
         double rho = 0.0, deriv[3] = {};
         // Takes only T and the set, because the composition was fixed into the set at the fit.
         GPPLDX(&t, &liquid_set, &L, &rho, &status, nullptr, deriv, &nd, nullptr, &icall);
         return rho;
       },
       [=](double t) {
         return props::mass_density(props::Method::PengRobinson, props::Phase::Liquid, t + 273.15,
                                    p_pa, numbers, kLiquid);
       }},
      {"liquid entropy", "kJ/kmol/K",
       [=](double t) { return eval_mixture(GPPLSX, t, kLiquid, liquid_s); },
       [=](double t) { return liquid(t).s * 1e-3 - kHostGasConstant * mixing(kLiquid); }},
      {"vapour enthalpy", "GJ/kmol",
       [=](double t) {
         const int64_t n = static_cast<int64_t>(kVapour.size()), nd = 1, icall = 0;
         int64_t status = 0;
         double h = 0.0, deriv[10] = {};
         // The vapour procedures also take the pressure, here the fit pressure.
         GPPVEX(&t, &kFitP, kVapour.data(), &n, &vapour_set, &h, &status, nullptr, deriv, &nd,
                nullptr, &icall);
         return h;
       },
       [=](double t) { return vapour(t).h * 1e-9; }},
      {"vapour density", "kmol/m3",
       [=](double t) {
         const int64_t nd = 1, icall = 0;
         int64_t status = 0;
         double rho = 0.0, deriv[3] = {};
         // Molar density in kmol/m3; the rigorous counterpart is 1/v, the inverse of the molar
         // volume.
         GPPVMX(&t, &kFitP, &vapour_set, &rho, &status, nullptr, deriv, &nd, nullptr, &icall);
         return rho;
       },
       [=](double t) { return 1.0 / vapour(t).v; }},
      {"vapour entropy", "kJ/kmol/K",
       [=](double t) {
         const int64_t n = static_cast<int64_t>(kVapour.size()), nd = 1, icall = 0;
         int64_t status = 0;
         double s = 0.0, deriv[10] = {};
         // Uses the vapour entropy set; the rigorous side subtracts the same R·Σ y ln y term as
         // the liquid does.
         GPPVSX(&t, &kFitP, kVapour.data(), &n, &vapour_s, &s, &status, nullptr, deriv, &nd,
                nullptr, &icall);
         return s;
       },
       [=](double t) { return vapour(t).s * 1e-3 - kHostGasConstant * mixing(kVapour); }},
      {"free-water enthalpy", "GJ/kmol",
       [=](double t) { return eval_scalar(GPPWEX, t, water_set); },
       [=](double t) { return pure_water(t).h * 1e-9; }},
      {"free-water density", "kg/m3", [=](double t) { return eval_scalar(GPPWDX, t, water_set); },
       [=](double t) { return kFreeWaterMolarWeight / pure_water(t).v; }},
      {"free-water entropy", "kJ/kmol/K", [=](double t) { return eval_scalar(GPPWSX, t, water_s); },
       [=](double t) { return pure_water(t).s * 1e-3; }},
  };
}

// Indexes kNames by position, so z must not be longer than kNames.
void print_composition(const char* phase, const std::vector<double>& z) {
  std::printf("  %-7s", phase);
  for (std::size_t i = 0; i < z.size(); ++i) std::printf(" %s %.2f", kNames[i].c_str(), z[i]);
  std::printf("\n");
}

}  // namespace

// Order matters: make the stream, fit all six sets with ICALL = 1, stop if any fit failed, compare
// local against rigorous on a temperature grid, then release.
int run_single_phase() {
  std::printf("\n== Stage 2: single-phase fits (GPLLPR, GPLVPR, GPLWPR and the entropy fits) ==\n");
  std::printf("  Peng-Robinson, default stream at %.1f C and %.1f bar\n", kFitT, kFitP);
  print_composition("liquid", kLiquid);
  print_composition("vapour", kVapour);
  // The returned handle is the stream argument that every parameter procedure needs.
  const int64_t stream = props::make_stream(kNames, props::Method::PengRobinson);
  std::vector<int64_t> numbers(kNames.size());
  // Component numbers are 1-based in kNames order: WATER is 1 and N-HEXANE is 6.
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int64_t>(i) + 1;

  // sites[k] belongs to names[k] and to the set roles that properties expects.
  Site sites[6];
  const char* names[6] = {"GPLLPR", "GPLLSP", "GPLVPR", "GPLVSP", "GPLWPR", "GPLWSP"};
  // ICALL = 1 asks each procedure to create its set.
  const int64_t nc = static_cast<int64_t>(kNames.size()), create = 1;
  GPLLPR(&kFitT, &kFitP, kLiquid.data(), &nc, &sites[0].setno, &sites[0].status, &stream,
         sites[0].w, nullptr, &create);
  GPLLSP(&kFitT, &kFitP, kLiquid.data(), &nc, &sites[1].setno, &sites[1].status, &stream,
         sites[1].w, nullptr, &create);
  GPLVPR(&kFitT, &kFitP, kVapour.data(), &nc, &sites[2].setno, &sites[2].status, &stream,
         sites[2].w, nullptr, &create);
  GPLVSP(&kFitT, &kFitP, kVapour.data(), &nc, &sites[3].setno, &sites[3].status, &stream,
         sites[3].w, nullptr, &create);
  // The free-water fits take no composition.
  GPLWPR(&kFitT, &kFitP, &sites[4].setno, &sites[4].status, &stream, sites[4].w, nullptr, &create);
  GPLWSP(&kFitT, &kFitP, &sites[5].setno, &sites[5].status, &stream, sites[5].w, nullptr, &create);
  int failures = 0;
  std::printf("  sets:");
  for (int k = 0; k < 6; ++k) {
    std::printf(" %s %g (status %lld)", names[k], sites[k].setno,
                static_cast<long long>(sites[k].status));
    // Only status 4 counts as failure; any other status is printed and accepted.
    failures += sites[k].status == 4;
  }
  std::printf("\n");
  // Without every set, properties would read set numbers that were never made.
  if (failures != 0) return 1;

  // K either side of the fit. Only the 0.0 row is checked; the others show how the local model
  // drifts away from the fit.
  const double offsets[] = {-20.0, -10.0, -5.0, 0.0, 5.0, 10.0, 20.0};
  std::printf("\n  %-20s %-10s %7s %16s %16s %10s\n", "property", "unit", "T [C]", "local",
              "rigorous", "rel. error");
  for (const Property& property : properties(numbers, sites)) {
    for (double d : offsets) {
      const double t = kFitT + d;
      const double local = property.local(t);
      const double rigorous = property.rigorous(t);
      // Deviation relative to the rigorous magnitude, e.g. local 1.01 against rigorous 1.00 gives
      // 1.00e-2.
      const double error = std::abs(local - rigorous) / std::abs(rigorous);
      // Only the first row of each property prints its name and unit, so each property's seven
      // rows read as one group.
      const bool first = d == offsets[0];
      std::printf("  %-20s %-10s %7.1f %16.9g %16.9g %10.2e%s\n", first ? property.name : "",
                  first ? property.unit : "", t, local, rigorous, error,
                  d == 0.0 ? "  <- fit point" : "");
      // At the fit point the local model is the rigorous property.
      if (d == 0.0 && !(error < 1e-9)) {
        // Also reached when the error is NaN, because the test is written as !(error < 1e-9).
        std::printf("  UNEXPECTED: %s differs at the fit point\n", property.name);
        ++failures;
      }
    }
  }

  // The host releases the sets when it is done with them.
  const int64_t release = 2;
  // ICALL = 2 is the release request, made here through the liquid fit's call with its own set
  // number.
  GPLLPR(&kFitT, &kFitP, kLiquid.data(), &nc, &sites[0].setno, &sites[0].status, &stream,
         sites[0].w, nullptr, &release);
  // Non-zero if any property missed at its fit point.
  return failures == 0 ? 0 : 1;
}

}  // namespace demo
