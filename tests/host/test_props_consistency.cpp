// Thermodynamic consistency of the stand-in property system: analytic
// derivatives against central differences and the identities that tie
// fugacity coefficients to enthalpy, entropy and volume.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "props/props_internal.h"
#include "standin/props.h"
#include "standin/support.h"

namespace {

namespace sp = standin::props;
using sp::Method;
using sp::Phase;

struct State {
  const char* label;
  std::vector<std::string> names;
  std::vector<double> x;
  double t, p;
  Phase phase;
};

// Each state lies well inside its root's region, so that central differences
// do not cross into the other root.
const std::vector<State>& states() {
  static const std::vector<State> s = {
      {"light gas",
       {"METHANE", "ETHANE", "PROPANE", "N2", "CO2"},
       {0.8, 0.08, 0.05, 0.04, 0.03},
       280.0,
       5.0e6,
       Phase::Vapour},
      {"dense gas", {"METHANE", "CO2", "H2S"}, {0.7, 0.2, 0.1}, 320.0, 1.5e7, Phase::Vapour},
      {"hydrocarbon liquid",
       {"N-PENTAN", "N-HEXANE", "BENZENE", "TOLUENE"},
       {0.2, 0.3, 0.25, 0.25},
       330.0,
       2.0e5,
       Phase::Liquid},
      {"gas-rich liquid",
       {"METHANE", "PROPANE", "N-DECANE"},
       {0.3, 0.2, 0.5},
       350.0,
       8.0e6,
       Phase::Liquid},
      {"water-rich liquid",
       {"WATER", "N-HEXANE", "CO2"},
       {0.97, 0.01, 0.02},
       300.0,
       1.0e6,
       Phase::Liquid},
      {"water vapour", {"WATER", "N2"}, {0.1, 0.9}, 400.0, 2.0e5, Phase::Vapour},
      {"polar liquid",
       {"METHANOL", "ETHANOL", "ACETONE", "BUTANOL"},
       {0.25, 0.25, 0.25, 0.25},
       310.0,
       1.0e5,
       Phase::Liquid},
      // Pure water, the only states the water method takes.
      {"cold water", {"WATER"}, {1.0}, 313.15, 1.0e5, Phase::Liquid},
      {"hot compressed water", {"WATER"}, {1.0}, 500.0, 5.0e6, Phase::Liquid},
      {"low-pressure steam", {"WATER"}, {1.0}, 400.0, 1.0e5, Phase::Vapour},
      {"dense steam", {"WATER"}, {1.0}, 800.0, 1.0e7, Phase::Vapour},
  };
  return s;
}
constexpr std::size_t kFirstPureWater = 7;

class PropsConsistency : public ::testing::TestWithParam<std::tuple<Method, std::size_t>> {
 protected:
  void SetUp() override {
    const State& st = states()[std::get<1>(GetParam())];
    components_ = sp::register_components(st.names);
  }
  const State& state() const { return states()[std::get<1>(GetParam())]; }
  Method method() const { return std::get<0>(GetParam()); }
  sp::PhaseProperties at(double t, double p, const std::vector<double>& x) const {
    return sp::phase_properties(method(), state().phase, t, p, components_, x);
  }
  std::vector<int64_t> components_;
};

// Relative agreement with an absolute floor for values near zero.
void expect_close(double analytic, double numeric, double rel, double abs,
                  const std::string& what) {
  EXPECT_NEAR(analytic, numeric, std::max(abs, rel * std::fabs(numeric))) << what;
}

TEST_P(PropsConsistency, AnalyticTemperatureDerivativesMatchCentralDifferences) {
  const State& st = state();
  const double dt = 1e-3 * st.t;
  const auto c = at(st.t, st.p, st.x);
  const auto up = at(st.t + dt, st.p, st.x);
  const auto dn = at(st.t - dt, st.p, st.x);
  auto fd = [&](double u, double d) { return (u - d) / (2 * dt); };
  expect_close(c.dh_dt, fd(up.h, dn.h), 1e-5, 1e-3, "dh/dT");
  expect_close(c.ds_dt, fd(up.s, dn.s), 1e-5, 1e-6, "ds/dT");
  expect_close(c.dv_dt, fd(up.v, dn.v), 1e-5, 1e-12, "dv/dT");
  for (std::size_t i = 0; i < st.x.size(); ++i)
    expect_close(c.dln_phi_dt[i], fd(up.ln_phi[i], dn.ln_phi[i]), 1e-5, 1e-7,
                 "dln(phi)/dT of " + st.names[i]);
}

TEST_P(PropsConsistency, AnalyticPressureDerivativesMatchCentralDifferences) {
  const State& st = state();
  const double dp = 1e-4 * st.p;
  const auto c = at(st.t, st.p, st.x);
  const auto up = at(st.t, st.p + dp, st.x);
  const auto dn = at(st.t, st.p - dp, st.x);
  for (std::size_t i = 0; i < st.x.size(); ++i)
    expect_close(c.dln_phi_dp[i], (up.ln_phi[i] - dn.ln_phi[i]) / (2 * dp), 1e-5, 1e-14,
                 "dln(phi)/dP of " + st.names[i]);
}

TEST_P(PropsConsistency, GibbsDuhemHoldsAtFixedTemperatureAndPressure) {
  const State& st = state();
  const std::size_t n = st.x.size();
  const double h = 1e-6;
  // Along each direction moving mole from component 0 to component k.
  for (std::size_t k = 1; k < n; ++k) {
    std::vector<double> xu = st.x, xd = st.x;
    xu[0] -= h;
    xu[k] += h;
    xd[0] += h;
    xd[k] -= h;
    const auto up = at(st.t, st.p, xu);
    const auto dn = at(st.t, st.p, xd);
    double sum = 0, scale = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double d = (up.ln_phi[i] - dn.ln_phi[i]) / (2 * h);
      sum += st.x[i] * d;
      scale += std::fabs(st.x[i] * d);
    }
    EXPECT_LE(std::fabs(sum), 1e-6 * std::max(scale, 1.0)) << "direction " << k;
  }
}

TEST_P(PropsConsistency, ResidualPropertiesFollowFromFugacityCoefficients) {
  const State& st = state();
  const bool water = method() == Method::Water;
  // The water method's fugacity coefficient is the formulation's, against its
  // own ideal gas and with its own R per kmol of the table's water; its
  // enthalpy and entropy are the formulation's moved onto this system's
  // references. Its departures from the formulation's ideal gas are those
  // from its own vapour at a vanishing pressure at the same T.
  const double r = water ? sp::find_component("WATER")->mw * sp::detail::if97::kSpecificGasConstant
                         : sp::kGasConstant;
  auto c = at(st.t, st.p, st.x);
  if (water) {
    constexpr double kDilute = 1e-9;  // Pa: the residual part is proportional to P
    const auto ideal =
        sp::phase_properties(Method::Water, Phase::Vapour, st.t, kDilute, components_, st.x);
    c.h_res = c.h - ideal.h;
    c.s_res = c.s - ideal.s + r * std::log(st.p / kDilute);
  }
  double sum_x = 0;
  for (const double v : st.x) sum_x += v;
  double g = 0, dg_dt = 0, dg_dp = 0;
  for (std::size_t i = 0; i < st.x.size(); ++i) {
    const double xi = st.x[i] / sum_x;
    g += xi * c.ln_phi[i];
    dg_dt += xi * c.dln_phi_dt[i];
    dg_dp += xi * c.dln_phi_dp[i];
  }
  const double t = st.t;
  // H_res = -R T^2 sum x dln(phi)/dT; V = RT/P + RT sum x dln(phi)/dP;
  // S_res = (H_res - G_res)/T.
  expect_close(c.h_res, -r * t * t * dg_dt, 1e-9, 1e-6, "enthalpy departure");
  // The ideal method's liquid volume is a correlation outside phi (no Poynting term).
  if (method() != Method::Ideal || st.phase == Phase::Vapour)
    expect_close(c.v, r * t / st.p + r * t * dg_dp, 1e-9, 1e-14, "molar volume");
  expect_close(c.s_res, (c.h_res - r * t * g) / t, 1e-9, 1e-8, "entropy departure");
}

// The monitors add the departures to the system's ideal-gas part, the water
// method's included.
TEST_P(PropsConsistency, PropertiesAreTheIdealGasPartPlusTheDepartures) {
  const State& st = state();
  const auto c = at(st.t, st.p, st.x);
  expect_close(c.h, c.h_ig + c.h_res, 1e-12, 1e-6, "enthalpy sum");
  expect_close(c.s, c.s_ig - sp::kGasConstant * std::log(st.p / sp::kReferencePressure) + c.s_res,
               1e-12, 1e-8, "monitor entropy");
}

std::string state_name(const ::testing::TestParamInfo<std::tuple<Method, std::size_t>>& info) {
  const Method m = std::get<0>(info.param);
  std::string name = m == Method::Ideal   ? "Ideal_"
                     : m == Method::Water ? "Water_"
                                          : "PengRobinson_";
  for (const char ch : std::string(states()[std::get<1>(info.param)].label))
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(States, PropsConsistency,
                         ::testing::Combine(::testing::Values(Method::PengRobinson, Method::Ideal),
                                            ::testing::Range<std::size_t>(0, kFirstPureWater)),
                         state_name);
INSTANTIATE_TEST_SUITE_P(PureWater, PropsConsistency,
                         ::testing::Combine(::testing::Values(Method::PengRobinson, Method::Ideal,
                                                              Method::Water),
                                            ::testing::Range(kFirstPureWater, states().size())),
                         state_name);

TEST(PropsIdealGas, HeatCapacityAndEntropySlopeAreDerivativesOfEnthalpyAndEntropy) {
  const auto components = sp::register_components({"WATER", "METHANE", "BENZENE", "H2", "NACL"});
  for (const Method m : {Method::PengRobinson, Method::Ideal}) {
    for (const double t : {150.0, 298.15, 600.0, 1700.0}) {
      const double dt = 1e-3;
      const auto c = sp::ideal_gas(m, t, components);
      const auto up = sp::ideal_gas(m, t + dt, components);
      const auto dn = sp::ideal_gas(m, t - dt, components);
      for (std::size_t i = 0; i < components.size(); ++i) {
        EXPECT_NEAR(c.cp[i], (up.h[i] - dn.h[i]) / (2 * dt), 1e-5 * c.cp[i]) << t;
        EXPECT_NEAR(c.ds_dt[i], (up.s[i] - dn.s[i]) / (2 * dt), 1e-5 * c.ds_dt[i]) << t;
      }
    }
  }
  // The reference state: the enthalpy of formation and zero entropy at 298.15 K.
  const auto ref = sp::ideal_gas(Method::PengRobinson, sp::kReferenceTemperature, components);
  EXPECT_DOUBLE_EQ(ref.h[0], -241.8e6);
  EXPECT_NEAR(ref.s[0], 0.0, 1e-9);
}

TEST(PropsIdealMethod, KValueIsVapourPressureOverPressureExactly) {
  const auto components = sp::register_components({"BENZENE", "TOLUENE", "WATER"});
  const std::vector<double> x{0.3, 0.3, 0.4}, y{0.5, 0.2, 0.3};
  for (const double t : {300.0, 350.0, 420.0}) {
    for (const double p : {5e4, 1e5, 2e6}) {
      const auto k = sp::rigorous_k_values(Method::Ideal, t, p, components, x, y);
      for (std::size_t i = 0; i < components.size(); ++i) {
        const auto& data = *sp::find_component(i == 0 ? "BENZENE" : i == 1 ? "TOLUENE" : "WATER");
        const auto ic = sp::ideal_constants(data);
        const double psat = std::exp(ic.a + ic.b / t);
        EXPECT_NEAR(k.k[i], psat / p, 1e-13 * psat / p);
        EXPECT_NEAR(k.dk_dt[i], -ic.b / (t * t) * psat / p, 1e-12 * std::fabs(k.dk_dt[i]));
        EXPECT_NEAR(k.dk_dp[i], -psat / (p * p), 1e-12 * psat / (p * p));
      }
    }
  }
}

}  // namespace
