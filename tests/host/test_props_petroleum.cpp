// Petroleum cuts of the stand-in: the characterising correlations against a
// published worked example and against the data bank's own components, the
// cuts of the component table, and the fifty-component naphtha feed under
// Peng-Robinson through the monitors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "host_entry_calls.h"
#include "standin/petroleum.h"
#include "standin/props.h"
#include "standin/support.h"

namespace {

namespace sp = standin::props;
using sp::Method;
using sp::Phase;

constexpr double kRankine = 1.8;
constexpr double kPsi = 6894.757293168;
constexpr double kCubicFootPerPound = 0.062427960576145;  // m3/kg

TEST(PetroleumCorrelations, RiaziDaubertReproducesAhmedsWorkedExample) {
  // T. Ahmed, "Equations of State and PVT Analysis" (Gulf, 2007), Example 2.1:
  // a fraction with Tb = 198 degF (658 degR, as the example rounds it) and
  // SG = 0.7365 has M = 96.4, Tc = 990.67 degR, Pc = 466.9 psia and
  // Vc = 0.06227 ft3/lb by Riazi and Daubert (1980).
  const auto rd = sp::riazi_daubert_1980(658.0 / kRankine, 0.7365);
  EXPECT_NEAR(rd.mw, 96.4, 0.05);
  EXPECT_NEAR(rd.tc * kRankine, 990.67, 0.01);
  EXPECT_NEAR(rd.pc / kPsi, 466.9, 0.05);
  EXPECT_NEAR(rd.vc / kCubicFootPerPound, 0.06227, 0.000005);
}

// n-alkanes of the data bank (Reid, Prausnitz and Poling, 4th ed., Appendix
// A, as in the component table) with their specific gravities 60/60 degF
// (M. R. Riazi, "Characterization and Properties of Petroleum Fractions",
// ASTM MNL50, 2005, chapter 2).
struct Alkane {
  const char* id;
  double sg;
};
constexpr Alkane kAlkanes[] = {{"N-HEXANE", 0.6640},
                               {"N-HEPTAN", 0.6882},
                               {"N-OCTANE", 0.7068},
                               {"N-NONANE", 0.7217},
                               {"N-DECANE", 0.7342}};

TEST(PetroleumCorrelations, EstimatesAgreeWithTheDataBankWithinTheCorrelationsKnownErrors) {
  // What each correlation must do for the normal alkanes it was built on:
  // Riazi-Daubert's Tc within 0.5 %, Pc within 6 % and M within 8 % (the
  // 1980 form overestimates the molar weight of light paraffins by 6 to 7 %);
  // Lee-Kesler's acentric factor from the data bank's own Tb, Tc, Pc within
  // 0.01; Kesler-Lee's ideal-gas cp within 2.5 % of the data bank's
  // polynomial from 300 to 700 K.
  for (const Alkane& a : kAlkanes) {
    const sp::ComponentData& c = *sp::find_component(a.id);
    const auto rd = sp::riazi_daubert_1980(c.tb, a.sg);
    const double kw = sp::watson_k(c.tb, a.sg);
    std::printf("  %-8s K %.2f  M %+.1f%%  Tc %+.2f%%  Pc %+.1f%%", a.id, kw,
                100 * (rd.mw / c.mw - 1), 100 * (rd.tc / c.tc - 1), 100 * (rd.pc / c.pc - 1));
    EXPECT_NEAR(rd.tc, c.tc, 0.005 * c.tc) << a.id;
    EXPECT_NEAR(rd.pc, c.pc, 0.06 * c.pc) << a.id;
    EXPECT_NEAR(rd.mw, c.mw, 0.08 * c.mw) << a.id;

    const double omega = sp::lee_kesler_acentric_factor(c.tb, c.tc, c.pc, kw);
    std::printf("  omega %.3f (%.3f)", omega, c.omega);
    EXPECT_NEAR(omega, c.omega, 0.01) << a.id;

    const auto cp = sp::kesler_lee_cp_per_mass(kw, c.omega);
    double worst = 0;
    for (double t = 300; t <= 700; t += 50) {
      const double estimate = 1e3 * c.mw * (cp[0] + t * (cp[1] + t * cp[2]));
      const double bank = c.cp[0] + t * (c.cp[1] + t * (c.cp[2] + t * c.cp[3]));
      worst = std::max(worst, std::fabs(estimate / bank - 1));
    }
    std::printf("  cp within %.1f%%\n", 100 * worst);
    EXPECT_LT(worst, 0.025) << a.id;
  }
}

TEST(PetroleumCuts, TableCutsCarryTheCorrelationsAndBoilAtTheirBoilingPointUnderPengRobinson) {
  // Every cut's constants are those of the correlations at its Tb and the SG
  // of Watson factor 12, and Peng-Robinson with them puts the cut's normal
  // boiling point within 1.5 K of the Tb it was characterised from (the
  // acentric factor carries the vapour pressure through Tb).
  std::vector<std::string> ids;
  for (const sp::ComponentData& c : sp::component_table()) {
    if (std::string_view(c.id).starts_with("NBP")) ids.emplace_back(c.id);
  }
  ASSERT_EQ(ids.size(), 38u);
  const auto numbers = sp::register_components(ids);
  double worst = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const sp::ComponentData& c = *sp::find_component(ids[i]);
    const auto k = sp::characterise_cut(c.tb, sp::specific_gravity_for_watson_k(c.tb, 12.0));
    EXPECT_DOUBLE_EQ(c.mw, k.mw);
    EXPECT_DOUBLE_EQ(c.tc, k.tc);
    EXPECT_DOUBLE_EQ(c.pc, k.pc);
    EXPECT_DOUBLE_EQ(c.omega, k.omega);
    EXPECT_DOUBLE_EQ(c.cp[1], k.cp[1]);
    EXPECT_EQ(c.hf, 0.0);
    // ln P is close to linear in 1/T: one secant step from the bubble
    // pressure at Tb gives the boiling point well within the tolerance.
    const std::vector<int64_t> one{numbers[i]};
    const std::vector<double> x{1.0};
    const auto at_tb = sp::bubble_pressure(Method::PengRobinson, c.tb, one, x);
    const auto above = sp::bubble_pressure(Method::PengRobinson, c.tb + 2.0, one, x);
    ASSERT_EQ(at_tb.rc, 0) << ids[i];
    ASSERT_EQ(above.rc, 0) << ids[i];
    const double slope = std::log(above.p / at_tb.p) / (1.0 / c.tb - 1.0 / (c.tb + 2.0));
    const double inv_t = 1.0 / c.tb + std::log(at_tb.p / 101325.0) / slope;
    worst = std::max(worst, std::fabs(1.0 / inv_t - c.tb));
    EXPECT_NEAR(1.0 / inv_t, c.tb, 1.5) << ids[i];
  }
  std::printf("  largest |Peng-Robinson NBP - Tb| of the cuts: %.2f K\n", worst);
}

TEST(PetroleumFeed, NaphthaStabiliserFeedHasFiftyKnownComponentsSummingToOne) {
  const sp::Feed feed = sp::naphtha_stabiliser_feed();
  ASSERT_EQ(feed.ids.size(), 50u);
  ASSERT_EQ(feed.z.size(), 50u);
  ASSERT_EQ(feed.light.size(), 50u);
  EXPECT_NEAR(std::accumulate(feed.z.begin(), feed.z.end(), 0.0), 1.0, 1e-12);
  int lights = 0;
  for (std::size_t i = 0; i < feed.ids.size(); ++i) {
    EXPECT_NE(sp::find_component(feed.ids[i]), nullptr) << feed.ids[i];
    EXPECT_GT(feed.z[i], 0.0) << feed.ids[i];
    if (feed.light[i]) ++lights;
  }
  // C4 and lighter go overhead: methane, CO2, ethane, H2S, propane and the butanes.
  EXPECT_EQ(lights, 7);
  EXPECT_EQ(feed.ids[6], "N-BUTANE");
  EXPECT_TRUE(feed.light[6]);
  EXPECT_EQ(feed.ids[7], "I-PENTAN");
  EXPECT_FALSE(feed.light[7]);
  // Equal liquid volume per cut: lighter cuts carry more moles.
  EXPECT_GT(feed.z[12], feed.z[49]);
}

TEST(PetroleumFeed, MonitorsRunAtFiftyComponentsAndAgreeWithTheBubblePoint) {
  // The feed's bubble point at 150 degC, then both monitors at that state:
  // every fugacity coefficient finite and positive, sum x K = 1 within the
  // flash tolerance, and the analytic T-slopes of ln phi against central
  // differences of the monitor's own values.
  standin::reset();
  const sp::Feed feed = sp::naphtha_stabiliser_feed();
  const auto numbers = sp::register_components(feed.ids);
  const double t = 423.15;
  const auto bp = sp::bubble_pressure(Method::PengRobinson, t, numbers, feed.z, 1e-10);
  ASSERT_EQ(bp.rc, 0);
  std::printf("  bubble pressure at 150 degC: %.3f bar\n", bp.p / 1e5);
  EXPECT_GT(bp.p, 5e5);
  EXPECT_LT(bp.p, 50e5);

  auto monitor = [&](Phase phase, double at_t, const std::vector<double>& x) {
    host_test::MonitorCall c;
    c.phase = phase;
    c.t = at_t;
    c.p = bp.p;
    c.x = x;
    c.components = numbers;
    c.record[0] = static_cast<int64_t>(Method::PengRobinson);
    c.run();
    EXPECT_EQ(c.rc, 0);
    return c;
  };
  const auto liquid = monitor(Phase::Liquid, t, feed.z);
  const auto vapour = monitor(Phase::Vapour, t, bp.y);
  double sum_kx = 0;
  for (std::size_t i = 0; i < feed.ids.size(); ++i) {
    ASSERT_TRUE(std::isfinite(liquid.phi[i]) && liquid.phi[i] > 0) << feed.ids[i];
    ASSERT_TRUE(std::isfinite(vapour.phi[i]) && vapour.phi[i] > 0) << feed.ids[i];
    sum_kx += feed.z[i] * liquid.phi[i] / vapour.phi[i];
  }
  EXPECT_NEAR(sum_kx, 1.0, 1e-8);

  const double dt = 1e-3;
  const auto up = monitor(Phase::Liquid, t + dt, feed.z);
  const auto down = monitor(Phase::Liquid, t - dt, feed.z);
  for (std::size_t i = 0; i < feed.ids.size(); ++i) {
    // The monitors give phi and d phi / dT.
    const double central = (up.phi[i] - down.phi[i]) / (2 * dt);
    EXPECT_NEAR(liquid.dphi[i], central, 1e-6 * std::fabs(central) + 1e-12) << feed.ids[i];
  }
}

}  // namespace
