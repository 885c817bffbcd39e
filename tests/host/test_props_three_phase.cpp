// The stand-in's two-liquid systems on their own physics: the three-phase
// flash of water + propane + n-heptane, checked against the split check and
// the bubble-point flash that the three-phase procedures call, and the
// water + toluene pair whose Peng-Robinson liquid densities cross.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host_entry_calls.h"
#include "standin/props.h"
#include "standin/systems.h"

namespace {

namespace sp = standin::props;
using host_test::MonitorCall;
using host_test::PflashCall;
using host_test::SplitCall;
using sp::Method;
using sp::Phase;

constexpr double kCelsius = 273.15;

std::vector<double> combined_liquid(const sp::ThreePhaseFlash& f) {
  std::vector<double> z(f.x1.size());
  for (std::size_t i = 0; i < z.size(); ++i)
    z[i] = (f.beta1 * f.x1[i] + f.beta2 * f.x2[i]) / (f.beta1 + f.beta2);
  return z;
}

double sum(const std::vector<double>& v) {
  double s = 0;
  for (const double x : v) s += x;
  return s;
}

// Mass balance and equal fugacities in every phase present.
void expect_equilibrium(const sp::ReadySystem& s, const std::string& label) {
  const auto& f = s.flash;
  EXPECT_NEAR(f.beta_vapour + f.beta1 + f.beta2, 1.0, 1e-10) << label;
  struct Present {
    double beta;
    const std::vector<double>* x;
    Phase phase;
  };
  std::vector<Present> phases;
  if (f.beta_vapour > 0) phases.push_back({f.beta_vapour, &f.y, Phase::Vapour});
  if (f.beta1 > 0) phases.push_back({f.beta1, &f.x1, Phase::Liquid});
  if (f.beta2 > 0) phases.push_back({f.beta2, &f.x2, Phase::Liquid});
  for (std::size_t i = 0; i < s.z.size(); ++i) {
    double balance = 0;
    for (const auto& ph : phases) balance += ph.beta * (*ph.x)[i];
    EXPECT_NEAR(balance, s.z[i], 1e-9) << label << " component " << i;
  }
  std::vector<std::vector<double>> ln_f;
  for (const auto& ph : phases) {
    EXPECT_NEAR(sum(*ph.x), 1.0, 1e-10) << label;
    const auto pp =
        sp::phase_properties(Method::PengRobinson, ph.phase, s.t, s.p, s.components, *ph.x);
    std::vector<double> lf(s.z.size());
    for (std::size_t i = 0; i < lf.size(); ++i) lf[i] = std::log((*ph.x)[i]) + pp.ln_phi[i];
    ln_f.push_back(lf);
  }
  for (std::size_t k = 1; k < ln_f.size(); ++k)
    for (std::size_t i = 0; i < s.z.size(); ++i)
      EXPECT_NEAR(ln_f[k][i], ln_f[0][i], 1e-7) << label << " phase " << k << " component " << i;
}

// The split check as the three-phase procedures call it, on the liquid the
// host would hand over: the two liquids of the flash taken together.
void expect_split_check_finds(const sp::ReadySystem& s, const std::string& label) {
  SplitCall call;
  call.components = s.components;
  call.record[0] = static_cast<int64_t>(Method::PengRobinson);
  call.t = s.t;
  call.p = s.p;
  call.trial = combined_liquid(s.flash);
  call.run();
  ASSERT_EQ(call.rc, 1) << label;
  // The check names the larger liquid liquid 1; the system names the
  // hydrocarbon liquid liquid 1.
  const bool hydrocarbon_larger = s.flash.beta1 >= s.flash.beta2;
  const auto& larger = hydrocarbon_larger ? s.flash.x1 : s.flash.x2;
  const auto& smaller = hydrocarbon_larger ? s.flash.x2 : s.flash.x1;
  const double share = std::max(s.flash.beta1, s.flash.beta2) / (s.flash.beta1 + s.flash.beta2);
  EXPECT_NEAR(call.beta, share, 1e-6) << label;
  for (std::size_t i = 0; i < s.z.size(); ++i) {
    EXPECT_NEAR(call.x1[i], larger[i], 1e-6) << label << " component " << i;
    EXPECT_NEAR(call.x2[i], smaller[i], 1e-6) << label << " component " << i;
  }
}

TEST(PropsThreePhase, WaterPropaneHeptaneFormsVapourAndTwoLiquids) {
  struct State {
    double t_c, p_bar;
    bool vapour, hydrocarbon_liquid, water_liquid;
  };
  const std::vector<State> states = {
      {40, 5, true, true, true},   {80, 10, true, true, true}, {100, 10, true, true, true},
      {60, 10, false, true, true},  // below the bubble point: the two liquids only
      {120, 5, true, false, true},  // the hydrocarbons all boiled off
  };
  for (const auto& st : states) {
    const auto s = sp::three_phase_system(st.t_c + kCelsius, st.p_bar * 1e5);
    const auto& f = s.flash;
    char label[64];
    std::snprintf(label, sizeof label, "%g degC, %g bar", st.t_c, st.p_bar);
    std::printf(
        "  %-15s vapour %.4f, hydrocarbon liquid %.4f (%.1f kg/m3), water liquid %.4f "
        "(%.1f kg/m3), %d iterations\n",
        label, f.beta_vapour, f.beta1, s.rho1, f.beta2, s.rho2, f.iterations);
    ASSERT_EQ(f.rc, 0) << label;
    EXPECT_EQ(f.beta_vapour > 1e-6, st.vapour) << label;
    EXPECT_EQ(f.beta1 > 1e-6, st.hydrocarbon_liquid) << label;
    EXPECT_EQ(f.beta2 > 1e-6, st.water_liquid) << label;
    expect_equilibrium(s, label);
    if (st.water_liquid) {
      EXPECT_GT(f.x2[0], 0.999) << label;
    }
    if (st.hydrocarbon_liquid) {
      EXPECT_LT(f.x1[0], 0.02) << label;
      EXPECT_GT(f.x1[2], f.x1[1]) << label;  // heptane stays in the liquid
    }
    if (st.vapour && st.hydrocarbon_liquid) {
      // Propane is the more volatile hydrocarbon.
      EXPECT_GT(f.y[1] / f.y[2], 5 * f.x1[1] / f.x1[2]) << label;
    }
    if (st.hydrocarbon_liquid && st.water_liquid) {
      EXPECT_GT(s.rho2, s.rho1 + 100) << label;
      expect_split_check_finds(s, label);
    }
  }
}

TEST(PropsThreePhase, BubblePointFlashOfEitherLiquidReturnsThePressureAndVapour) {
  // At three-phase equilibrium each liquid boils exactly at the system's
  // pressure, and its incipient vapour is the vapour present: the check the
  // bubble-point flash of the three-phase procedures rests on.
  const auto s = sp::three_phase_system();
  ASSERT_EQ(s.flash.rc, 0);
  std::printf("  80 degC, 10 bar, feed (0.5, 0.25, 0.25): vapour %.4f, liquids %.4f and %.4f\n",
              s.flash.beta_vapour, s.flash.beta1, s.flash.beta2);
  ASSERT_GT(s.flash.beta_vapour, 0.05);
  ASSERT_GT(s.flash.beta1, 0.1);
  ASSERT_GT(s.flash.beta2, 0.1);
  for (const auto* x : {&s.flash.x1, &s.flash.x2}) {
    PflashCall call;
    call.t = s.t;
    call.x = *x;
    call.components = s.components;
    call.record[0] = static_cast<int64_t>(Method::PengRobinson);
    call.tol = 1e-11;
    call.run();
    ASSERT_EQ(call.rc, 0);
    EXPECT_NEAR(call.p, s.p, 1e-6 * s.p);
    for (std::size_t i = 0; i < s.z.size(); ++i) EXPECT_NEAR(call.y[i], s.flash.y[i], 1e-6);
  }
}

TEST(PropsThreePhase, WaterTolueneDensitiesCrossAndTheLiquidsStayApart) {
  const double t_cross = sp::density_crossing_temperature();
  std::printf("  water + toluene (0.6, 0.4), 5 bar: liquid densities equal at %.3f K (%.2f degC)\n",
              t_cross, t_cross - kCelsius);
  EXPECT_GT(t_cross, 40 + kCelsius);
  EXPECT_LT(t_cross, 90 + kCelsius);
  int sign_changes = 0;
  double previous = 0;
  for (double t_c = 40; t_c <= 100; t_c += 10) {
    const auto s = sp::density_crossing_pair(t_c + kCelsius);
    char label[32];
    std::snprintf(label, sizeof label, "%g degC", t_c);
    std::printf("  %-7s toluene liquid %.2f kg/m3 (water %.2e), water liquid %.2f kg/m3\n", label,
                s.rho1, s.flash.x1[0], s.rho2);
    ASSERT_EQ(s.flash.rc, 0) << label;
    EXPECT_EQ(s.flash.beta_vapour, 0.0) << label;
    EXPECT_GT(s.flash.beta1, 0.3) << label;
    EXPECT_GT(s.flash.beta2, 0.5) << label;
    expect_equilibrium(s, label);
    expect_split_check_finds(s, label);
    EXPECT_GT(s.flash.x2[0], 0.999) << label;
    EXPECT_GT(s.flash.x1[1], 0.95) << label;
    // The densities the procedures will fit are the liquid monitor's.
    for (const auto& [x, rho] : {std::pair{&s.flash.x1, s.rho1}, std::pair{&s.flash.x2, s.rho2}}) {
      MonitorCall m;
      m.phase = Phase::Liquid;
      m.t = s.t;
      m.p = s.p;
      m.x = *x;
      m.components = s.components;
      m.record[0] = static_cast<int64_t>(Method::PengRobinson);
      m.run();
      ASSERT_EQ(m.rc, 0) << label;
      const double mw =
          (*x)[0] * sp::find_component("WATER")->mw + (*x)[1] * sp::find_component("TOLUENE")->mw;
      EXPECT_NEAR(mw / m.v, rho, 1e-9 * rho) << label;
    }
    const double d = s.rho1 - s.rho2;
    // The toluene liquid is the denser below the crossing, the lighter above.
    EXPECT_EQ(d > 0, t_c + kCelsius < t_cross) << label;
    if (t_c > 40 && (d > 0) != (previous > 0)) ++sign_changes;
    previous = d;
  }
  EXPECT_EQ(sign_changes, 1);
  // At the crossing itself the densities agree far inside the sweep's steps.
  const auto at = sp::density_crossing_pair(t_cross);
  EXPECT_NEAR(at.rho1, at.rho2, 0.01);
}

TEST(PropsThreePhase, FlashRefusesBadInputAndFindsSinglePhases) {
  const auto c = sp::register_components({"WATER", "PROPANE"});
  EXPECT_THROW(sp::three_phase_flash(Method::PengRobinson, 300, 1e5, c, std::vector<double>{1.0}),
               std::invalid_argument);
  EXPECT_THROW(sp::three_phase_flash(Method::PengRobinson, -1, 1e5, c, std::vector<double>{1, 1}),
               std::invalid_argument);
  EXPECT_THROW(sp::three_phase_flash(Method::PengRobinson, 300, 1e5, c, std::vector<double>{0, 0}),
               std::invalid_argument);
  EXPECT_THROW(sp::three_phase_system(300, 1e5, {0.5, 0.5}), std::invalid_argument);
  // A hot gas and a cold compressed liquid: one phase each.
  const auto gas =
      sp::three_phase_flash(Method::PengRobinson, 500, 1e5, c, std::vector<double>{0.3, 0.7});
  EXPECT_EQ(gas.rc, 0);
  EXPECT_NEAR(gas.beta_vapour, 1.0, 1e-12);
  const auto liquid =
      sp::three_phase_flash(Method::PengRobinson, 300, 50e5, c, std::vector<double>{0.0, 1.0});
  EXPECT_EQ(liquid.rc, 0);
  EXPECT_NEAR(liquid.beta1 + liquid.beta2, 1.0, 1e-12);
  EXPECT_NEAR(liquid.beta_vapour, 0.0, 1e-12);
}

}  // namespace
