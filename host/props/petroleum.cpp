// Petroleum cuts of the component table: the characterising correlations
// (sources in standin/petroleum.h, constants entered as published) and the
// naphtha cuts built with them.
#include "standin/petroleum.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "props/props_internal.h"

namespace standin::props {
namespace {

constexpr double kRankinePerKelvin = 1.8;
constexpr double kPascalPerPsi = 6894.757293168;
constexpr double kCubicMetrePerKgPerCubicFootPerPound = 0.062427960576145;
constexpr double kPascalPerAtmosphere = 101325.0;

// Riazi-Daubert (1980): theta = a Tb^b SG^c, Tb in degrees Rankine.
struct PowerLaw {
  double a, b, c;
  double operator()(double tb_rankine, double sg) const {
    return a * std::pow(tb_rankine, b) * std::pow(sg, c);
  }
};
constexpr PowerLaw kMolarWeight{4.5673e-5, 2.1962, -1.0164};
constexpr PowerLaw kCriticalTemperature{24.2787, 0.58848, 0.3596};  // degrees Rankine
constexpr PowerLaw kCriticalPressure{3.12281e9, -2.3125, 2.3201};   // psia
constexpr PowerLaw kCriticalVolume{7.5214e-3, 0.2896, -0.7666};     // ft3/lb

// The naphtha cuts: every 4 degC of normal boiling point from 70 to 218 degC.
constexpr double kFirstCutCelsius = 70.0;
constexpr double kCutStepCelsius = 4.0;
constexpr int kCutCount = 38;

// Light ends of a hydrotreated full-range naphtha, mole fractions of the whole
// feed, in order of volatility; the cuts share the rest.
struct LightEnd {
  const char* id;
  double z;
  bool overhead;
};
constexpr LightEnd kLightEnds[] = {
    {"METHANE", 0.012, true},   {"CO2", 0.002, true},       {"ETHANE", 0.030, true},
    {"H2S", 0.004, true},       {"PROPANE", 0.065, true},   {"I-BUTANE", 0.035, true},
    {"N-BUTANE", 0.062, true},  {"I-PENTAN", 0.050, false}, {"N-PENTAN", 0.055, false},
    {"N-HEXANE", 0.045, false}, {"BENZENE", 0.012, false},  {"CYC-C6", 0.020, false},
};

}  // namespace

double watson_k(double tb, double sg) { return std::cbrt(kRankinePerKelvin * tb) / sg; }

double specific_gravity_for_watson_k(double tb, double kw) {
  return std::cbrt(kRankinePerKelvin * tb) / kw;
}

RiaziDaubert riazi_daubert_1980(double tb, double sg) {
  const double tb_r = kRankinePerKelvin * tb;
  return RiaziDaubert{kMolarWeight(tb_r, sg), kCriticalTemperature(tb_r, sg) / kRankinePerKelvin,
                      kCriticalPressure(tb_r, sg) * kPascalPerPsi,
                      kCriticalVolume(tb_r, sg) * kCubicMetrePerKgPerCubicFootPerPound};
}

double lee_kesler_acentric_factor(double tb, double tc, double pc, double kw) {
  const double tbr = tb / tc;
  if (tbr > 0.8) {
    return -7.904 + 0.1352 * kw - 0.007465 * kw * kw + 8.359 * tbr + (1.408 - 0.01063 * kw) / tbr;
  }
  const double tbr6 = std::pow(tbr, 6);
  const double ln_tbr = std::log(tbr);
  return (-std::log(pc / kPascalPerAtmosphere) - 5.92714 + 6.09648 / tbr + 1.28862 * ln_tbr -
          0.169347 * tbr6) /
         (15.2518 - 15.6875 / tbr - 13.4721 * ln_tbr + 0.43577 * tbr6);
}

std::array<double, 3> kesler_lee_cp_per_mass(double kw, double omega) {
  const double a0 = -1.41779 + 0.11828 * kw;
  const double a1 = -(6.99724 - 8.69326 * kw + 0.27715 * kw * kw) * 1e-4;
  const double a2 = -2.2582e-6;
  const double b0 = 1.09223 - 2.48245 * omega;
  const double b1 = -(3.434 - 7.14 * omega) * 1e-3;
  const double b2 = -(7.2661 - 9.2561 * omega) * 1e-7;
  // The correction is defined for 10 < K < 12.8 only.
  const double c =
      kw > 10.0 && kw < 12.8 ? std::pow((12.8 - kw) * (10.0 - kw) / (10.0 * omega), 2) : 0.0;
  return {a0 - c * b0, a1 - c * b1, a2 - c * b2};
}

CutConstants characterise_cut(double tb, double sg) {
  const RiaziDaubert rd = riazi_daubert_1980(tb, sg);
  const double kw = watson_k(tb, sg);
  const double omega = lee_kesler_acentric_factor(tb, rd.tc, rd.pc, kw);
  const auto cp = kesler_lee_cp_per_mass(kw, omega);
  // kJ/kg/K times kg/kmol is kJ/kmol/K; the table keeps J/kmol/K.
  const double scale = 1e3 * rd.mw;
  return CutConstants{
      rd.mw, rd.tc, rd.pc, omega, {scale * cp[0], scale * cp[1], scale * cp[2], 0.0}};
}

namespace detail {

std::vector<ComponentData> petroleum_cuts() {
  // Identifiers and names live as long as the table that points at them.
  struct Labels {
    std::vector<std::string> ids, names;
  };
  static const Labels labels = [] {
    Labels out;
    for (int i = 0; i < kCutCount; ++i) {
      const int celsius = static_cast<int>(kFirstCutCelsius + kCutStepCelsius * i);
      char text[40];
      std::snprintf(text, sizeof text, "NBP%03d", celsius);
      out.ids.emplace_back(text);
      std::snprintf(text, sizeof text, "NAPHTHA CUT %d C", celsius);
      out.names.emplace_back(text);
    }
    return out;
  }();
  std::vector<ComponentData> cuts;
  cuts.reserve(kCutCount);
  for (int i = 0; i < kCutCount; ++i) {
    const double tb = kFirstCutCelsius + kCutStepCelsius * i + 273.15;
    const CutConstants k =
        characterise_cut(tb, specific_gravity_for_watson_k(tb, detail::kNaphthaWatsonK));
    const auto at = static_cast<std::size_t>(i);
    cuts.push_back(ComponentData{labels.ids[at].c_str(),
                                 labels.names[at].c_str(),
                                 k.mw,
                                 k.tc,
                                 k.pc,
                                 k.omega,
                                 {k.cp[0], k.cp[1], k.cp[2], k.cp[3]},
                                 0.0,
                                 tb,
                                 false,
                                 false,
                                 0.0});
  }
  return cuts;
}

}  // namespace detail

Feed naphtha_stabiliser_feed() {
  Feed feed;
  feed.name = "naphtha stabiliser feed";
  double lights = 0;
  for (const LightEnd& e : kLightEnds) {
    feed.ids.emplace_back(e.id);
    feed.z.push_back(e.z);
    feed.light.push_back(e.overhead);
    lights += e.z;
  }
  // A straight true-boiling-point curve puts an equal liquid volume in every
  // cut: moles in proportion to SG / M.
  const auto cuts = detail::naphtha_cuts();
  std::vector<double> share;
  double total = 0;
  for (const ComponentData& c : cuts) {
    share.push_back(specific_gravity_for_watson_k(c.tb, detail::kNaphthaWatsonK) / c.mw);
    total += share.back();
  }
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    feed.ids.emplace_back(cuts[i].id);
    feed.z.push_back((1.0 - lights) * share[i] / total);
    feed.light.push_back(false);
  }
  return feed;
}

}  // namespace standin::props
