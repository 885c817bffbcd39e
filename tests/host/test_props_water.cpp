// The water method: the IAPWS-IF97 equations against the verification values
// published with the formulation, and the method's place in the property
// system (reference states, saturation, the monitors' refusals).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "localprops/host_properties.h"
#include "props/props_internal.h"
#include "standin/props.h"
#include "standin/support.h"

namespace {

namespace sp = standin::props;
namespace if97 = sp::detail::if97;
using sp::Method;
using sp::Phase;

// Verification values of the formulation's release for regions 1 and 2 (its
// tables for the basic equations), in the release's units: MPa, m3/kg,
// kJ/kg, kJ/kg/K, m/s.
struct Verification {
  if97::Equation equation;
  double t, p_mpa;
  double v, h, u, s, cp, w;
};

const Verification kVerification[] = {
    {if97::Equation::Region1, 300, 3, 0.100215168e-2, 0.115331273e3, 0.112324818e3, 0.392294792,
     0.417301218e1, 0.150773921e4},
    {if97::Equation::Region1, 300, 80, 0.971180894e-3, 0.184142828e3, 0.106448356e3, 0.368563852,
     0.401008987e1, 0.163469054e4},
    {if97::Equation::Region1, 500, 3, 0.120241800e-2, 0.975542239e3, 0.971934985e3, 0.258041912e1,
     0.465580682e1, 0.124071337e4},
    {if97::Equation::Region2, 300, 0.0035, 0.394913866e2, 0.254991145e4, 0.241169160e4,
     0.852238967e1, 0.191300162e1, 0.427920172e3},
    {if97::Equation::Region2, 700, 0.0035, 0.923015898e2, 0.333568375e4, 0.301262819e4,
     0.101749996e2, 0.208141274e1, 0.644289068e3},
    {if97::Equation::Region2, 700, 30, 0.542946619e-2, 0.263149474e4, 0.246861076e4, 0.517540298e1,
     0.103505092e2, 0.480386523e3},
};

TEST(WaterIf97, BasicEquationsReproduceThePublishedVerificationValues) {
  double worst = 0.0;
  for (const Verification& c : kVerification) {
    const auto r = if97::specific_properties(c.equation, c.t, c.p_mpa * 1e6);
    const struct {
      const char* name;
      double computed, published;
    } values[] = {{"v", r.v, c.v},       {"h", r.h / 1e3, c.h},    {"u", r.u / 1e3, c.u},
                  {"s", r.s / 1e3, c.s}, {"cp", r.cp / 1e3, c.cp}, {"w", r.w, c.w}};
    for (const auto& v : values) {
      const double deviation = std::fabs(v.computed / v.published - 1.0);
      worst = std::max(worst, deviation);
      // Nine significant digits are published.
      EXPECT_LT(deviation, 1e-8) << v.name << " at " << c.t << " K, " << c.p_mpa << " MPa";
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", worst);
  RecordProperty("worst_relative_deviation", text);
}

class WaterMethod : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    sp::clear_messages();
    water_ = sp::register_components({"WATER", "METHANE"});
    water_.resize(1);
  }
  sp::PhaseProperties at(Phase phase, double t, double p) const {
    return sp::phase_properties(Method::Water, phase, t, p, water_, one_);
  }
  std::vector<int64_t> water_;
  std::vector<double> one_ = {1.0};
};

TEST_F(WaterMethod, LiquidDensityIsWatersNotACubicsGuess) {
  const double rho = sp::mass_density(Method::Water, Phase::Liquid, 313.15, 1e5, water_, one_);
  EXPECT_NEAR(rho, 992.2, 0.1);  // 40 degC, 1 bar
  RecordProperty("density_40C_1bar", std::to_string(rho));
  EXPECT_NEAR(sp::mass_density(Method::Water, Phase::Liquid, 277.15, 1e5, water_, one_), 1000.0,
              0.1);
}

// The water method's liquid and vapour are the formulation's per kmol of the
// table's water, on one scale: molar volumes, and enthalpy and entropy
// differences between any two verification states, liquid or vapour, agree
// with the published values to their nine digits.
TEST_F(WaterMethod, LiquidAndVapourAreTheFormulationOnOneScale) {
  const double m = sp::find_component("WATER")->mw;
  auto phase_of = [](const Verification& c) {
    return c.equation == if97::Equation::Region1 ? Phase::Liquid : Phase::Vapour;
  };
  for (const Verification& a : kVerification) {
    const auto pa = at(phase_of(a), a.t, a.p_mpa * 1e6);
    EXPECT_NEAR(pa.v / m, a.v, 1e-8 * a.v) << a.t << " K, " << a.p_mpa << " MPa";
    for (const Verification& b : kVerification) {
      if (&a == &b) continue;
      const auto pb = at(phase_of(b), b.t, b.p_mpa * 1e6);
      const double dh = (pa.h - pb.h) / m / 1e3, ds = (pa.s - pb.s) / m / 1e3;
      EXPECT_NEAR(dh, a.h - b.h, 2e-8 * (std::fabs(a.h) + std::fabs(b.h)))
          << a.t << " K, " << a.p_mpa << " MPa against " << b.t << " K, " << b.p_mpa << " MPa";
      EXPECT_NEAR(ds, a.s - b.s, 2e-8 * (std::fabs(a.s) + std::fabs(b.s)))
          << a.t << " K, " << a.p_mpa << " MPa against " << b.t << " K, " << b.p_mpa << " MPa";
    }
  }
}

// The system's references: the ideal gas at 298.15 K has the enthalpy of
// formation (-241.83 MJ/kmol) and zero entropy at P0, so liquid water at
// 298.15 K and P0 carries the standard enthalpy of formation of the liquid,
// -285.83 MJ/kmol, and the entropy of the liquid less that of the gas,
// 69.95 - 188.84 + R ln(101325 / 1e5) = -118.78 kJ/kmol/K.
TEST_F(WaterMethod, ReferenceStatesAreTheSystemsAndTheLiquidsStandardValues) {
  const auto liquid = at(Phase::Liquid, sp::kReferenceTemperature, sp::kReferencePressure);
  EXPECT_NEAR(liquid.h, -285.83e6, 0.05e6);
  EXPECT_NEAR(liquid.s, -118.78e3, 0.1e3);
  const auto dilute = at(Phase::Vapour, sp::kReferenceTemperature, 1.0);
  EXPECT_NEAR(dilute.h, -241.8e6, 1e3);
  // The formulation's ideal gas moves with its own R per kmol of the table's
  // water, 8314.52 against the system's 8314.46 J/kmol/K: at 1 Pa that is
  // 0.06 ln(1 / P0) = -0.6 J/kmol/K from the system's ideal gas.
  EXPECT_NEAR(dilute.s + sp::kGasConstant * std::log(1.0 / sp::kReferencePressure), 0.0, 1.0);
}

// Regions 1 and 2 share their reference, so the liquid and the vapour have
// the same fugacity at the saturation pressure (the formulation's own values
// at 300, 500 and 600 K), to the formulation's consistency of about 1 mK.
TEST_F(WaterMethod, LiquidAndVapourHaveEqualFugacityAtSaturation) {
  const struct {
    double t, p;
  } saturation[] = {{300.0, 0.353658941e4}, {500.0, 0.263889776e7}, {600.0, 0.123443146e8}};
  for (const auto& s : saturation) {
    const auto liquid = at(Phase::Liquid, s.t, s.p);
    const auto vapour = at(Phase::Vapour, s.t, s.p);
    EXPECT_NEAR(liquid.ln_phi[0], vapour.ln_phi[0], 1e-4) << s.t << " K";
    EXPECT_LT(liquid.v, vapour.v);
  }
}

// The free-water section of the sampler swaps record word 5 into word 1 and
// asks the liquid monitor for pure water: the monitor must then give the
// water method's values.
TEST_F(WaterMethod, LiquidMonitorGivesTheWaterMethodForRecordWordThree) {
  std::vector<int64_t> record(8, 0);
  record[0] = static_cast<int64_t>(Method::Water);
  const double t = 330.0, p = 2e5, x = 1.0, y = 0.0;
  const int64_t n = 1, diag = 0, base = 0;
  const int64_t flags[5] = {3, 3, 3, 0, 3};
  double phi = 0, h = 0, s = 0, v = 0, dphi = 0, dh = 0, ds = 0, dv = 0, slot4 = 0;
  int64_t rc = -1;
  XRMON_LMTHMY(&t, &p, &x, &y, &n, water_.data(), record.data(), &diag, &base, flags, &phi, &h, &s,
               &slot4, &v, &dphi, &dh, &ds, &slot4, &dv, &rc);
  ASSERT_EQ(rc, 0);
  const auto direct = at(Phase::Liquid, t, p);
  EXPECT_DOUBLE_EQ(phi, std::exp(direct.ln_phi[0]));
  EXPECT_DOUBLE_EQ(h, direct.h);
  EXPECT_DOUBLE_EQ(dh, direct.dh_dt);
  EXPECT_DOUBLE_EQ(s, direct.s);
  EXPECT_DOUBLE_EQ(v, direct.v);
  EXPECT_DOUBLE_EQ(dv, direct.dv_dt);
}

TEST_F(WaterMethod, MonitorsRefuseOtherComponentsAndTemperaturesOutsideTheRange) {
  std::vector<int64_t> record(8, 0);
  record[0] = static_cast<int64_t>(Method::Water);
  const int64_t diag = 0, base = 0;
  const int64_t flags[5] = {3, 3, 0, 0, 3};
  const std::vector<int64_t> both = {1, 2};
  const struct {
    const char* what;
    double t;
    std::vector<int64_t> components;
    std::vector<double> x;
  } cases[] = {
      {"methane", 300.0, {2}, {1.0}},
      {"water and methane", 300.0, both, {0.5, 0.5}},
      {"below 200 K", 150.0, {1}, {1.0}},
      {"above 1073.15 K", 1200.0, {1}, {1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sp::clear_messages();
    const int64_t n = static_cast<int64_t>(c.x.size());
    const double p = 1e5;
    std::vector<double> phi(c.x.size(), -7.0), dphi(c.x.size(), -7.0);
    double h = -7, s = -7, v = -7, dh = -7, ds = -7, dv = -7, slot4 = -7;
    int64_t rc = -1;
    XRMON_VMTHRM(&c.t, &p, c.x.data(), &n, c.components.data(), record.data(), &diag, &base, flags,
                 phi.data(), &h, &s, &slot4, &v, dphi.data(), &dh, &ds, &slot4, &dv, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(h, -7.0);
    EXPECT_EQ(v, -7.0);
    EXPECT_EQ(phi[0], -7.0);
    ASSERT_FALSE(sp::messages().empty());
    EXPECT_EQ(sp::messages().back().rfind("XRMON_VMTHRM-F-the water method", 0), 0u)
        << sp::messages().back();
  }
}

}  // namespace
