// Phase equilibrium of the stand-in property system against published facts
// and its own identities: normal boiling points, a binary bubble pressure,
// bubble points of wide-boiling mixtures, and the liquid-liquid split check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host_entry_calls.h"
#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "standin/props.h"
#include "standin/support.h"

namespace {

namespace sp = standin::props;
using host_test::PflashCall;
using host_test::SplitCall;
using sp::Method;

// Temperature at which the pure component's bubble pressure is `p`, by
// secant steps on ln P (ln P is nearly linear in 1/T).
double saturation_temperature(Method m, int64_t component, double p, double t0) {
  // A one-component system: a mole fraction of 1.0 for the single registered index.
  const std::vector<int64_t> c{component};
  const std::vector<double> x{1.0};
  auto f = [&](double t) {
    // Solved to a tight tolerance; a failed bubble point is recorded as a test failure, but the
    // secant iteration still goes on.
    const auto bp = sp::bubble_pressure(m, t, c, x, 1e-12);
    EXPECT_EQ(bp.rc, 0) << "at " << t;
    // Zero where the bubble pressure equals the target; a bubble pressure of 2p gives f = ln 2 ≈
    // 0.693.
    return std::log(bp.p / p);
  };
  // The iteration works in u = 1/T and starts from t0 and from 2% above it; t0 = 100 K gives a
  // second point at 102 K.
  double u0 = 1.0 / t0, u1 = 1.0 / (t0 * 1.02);
  double f0 = f(1.0 / u0), f1 = f(1.0 / u1);
  // Stops after 30 secant steps or once |f| <= 1e-11, a relative pressure error of about 1e-11;
  // hitting the cap is not reported, and the last iterate is returned.
  for (int it = 0; it < 30 && std::fabs(f1) > 1e-11; ++it) {
    const double u2 = u1 - f1 * (u1 - u0) / (f1 - f0);
    u0 = u1;
    f0 = f1;
    u1 = u2;
    f1 = f(1.0 / u1);
  }
  return 1.0 / u1;
}

TEST(PropsPhaseEquilibrium, PengRobinsonNormalBoilingPointsOfNonpolarComponentsWithinTwoKelvin) {
  // The nonpolar molecular components with a measured normal boiling point;
  // hydrogen (a quantum gas) and carbon dioxide (which sublimes) are left out.
  const std::vector<std::string> names = {
      "N2",       "METHANE",  "ETHANE",   "PROPANE", "N-BUTANE", "N-PENTAN", "N-HEXANE", "N-HEPTAN",
      "N-OCTANE", "N-NONANE", "N-DECANE", "BENZENE", "TOLUENE",  "I-BUTANE", "I-PENTAN", "ETHYLENE",
      "PROPENE",  "O2",       "AR",       "CO",      "CYC-C6",   "P-XYLENE", "ETHYLBNZ"};
  const auto components = sp::register_components(names);
  double worst = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The measured normal boiling point serves both as the secant's starting temperature and as
    // the reference value.
    const double tb = sp::find_component(names[i])->tb;
    const double t = saturation_temperature(Method::PengRobinson, components[i], 101325.0, tb);
    std::printf("  %-9s measured %6.1f K, Peng-Robinson %7.2f K (%+.2f)\n", names[i].c_str(), tb, t,
                t - tb);
    worst = std::max(worst, std::fabs(t - tb));
    // Each component must fall within 2 K; the largest deviation is printed after the loop for
    // information only.
    EXPECT_NEAR(t, tb, 2.0) << names[i];
  }
  std::printf("  largest deviation %.2f K\n", worst);
}

TEST(PropsPhaseEquilibrium, BenzeneTolueneBubblePressureMatchesMeasuredVapourPressures) {
  // Benzene-toluene is a textbook near-ideal binary; at 100 C the measured
  // vapour pressures are 1344 mmHg (benzene) and 556.3 mmHg (toluene), so an
  // equimolar liquid boils at about 126.7 kPa.
  const auto c = sp::register_components({"BENZENE", "TOLUENE"});
  const std::vector<double> x{0.5, 0.5};
  // Raoult's law for an equimolar liquid: (1344 + 556.3)/2 = 950.15 mmHg, times 101325/760 Pa per
  // mmHg, ≈ 126.68 kPa.
  const double measured = 0.5 * (1344.0 + 556.3) * 101325.0 / 760.0;
  const auto bp = sp::bubble_pressure(Method::PengRobinson, 373.15, c, x);
  ASSERT_EQ(bp.rc, 0);
  std::printf("  Peng-Robinson %.2f kPa, from measured vapour pressures %.2f kPa (%+.2f%%)\n",
              bp.p / 1e3, measured / 1e3, 100 * (bp.p / measured - 1));
  // A 3% band around the pressure from measured vapour pressures.
  EXPECT_NEAR(bp.p, measured, 0.03 * measured);
  // Raoult's vapour fraction of benzene: 672 / 950.15 ≈ 0.707, to within 0.02.
  EXPECT_NEAR(bp.y[0], 0.5 * 1344.0 / (0.5 * (1344.0 + 556.3)), 0.02);
}

// One bubble-point case: the liquid composition x, in the order of names, at the fixed temperature
// t.
struct BubbleCase {
  const char* label;
  std::vector<std::string> names;
  std::vector<double> x;
  double t;
};

// The cases range from a dissolved light gas and a salt to pure components, and each one runs
// under both methods.
TEST(PropsPhaseEquilibrium, BubblePointsConvergeToEqualFugacities) {
  const std::vector<BubbleCase> cases = {
      {"methane in n-decane", {"METHANE", "N-DECANE"}, {0.3, 0.7}, 310.93},
      {"hydrogen in n-decane", {"H2", "N-DECANE"}, {0.02, 0.98}, 400.0},
      {"natural-gas liquid",
       {"N2", "METHANE", "ETHANE", "PROPANE", "N-BUTANE", "N-HEXANE", "N-DECANE"},
       {0.005, 0.15, 0.1, 0.15, 0.2, 0.2, 0.195},
       300.0},
      {"water and ethanol", {"WATER", "ETHANOL"}, {0.6, 0.4}, 350.0},
      {"brine", {"WATER", "NACL"}, {0.95, 0.05}, 373.15},
      {"pure water", {"WATER"}, {1.0}, 373.15},
      {"pure propane", {"PROPANE"}, {1.0}, 250.0},
  };
  for (const Method m : {Method::PengRobinson, Method::Ideal}) {
    for (const auto& bc : cases) {
      const auto c = sp::register_components(bc.names);
      const auto bp = sp::bubble_pressure(m, bc.t, c, bc.x, 1e-10);
      ASSERT_EQ(bp.rc, 0) << bc.label;
      // K-values recomputed at the converged pressure and vapour; y_i = K_i x_i to 1e-8 is the
      // equal-fugacity condition.
      const auto k = sp::rigorous_k_values(m, bc.t, bp.p, c, bc.x, bp.y);
      double sum = 0;
      for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_NEAR(bp.y[i], k.k[i] * bc.x[i], 1e-8) << bc.label << " component " << i;
        sum += bp.y[i];
      }
      // The vapour mole fractions must close to 1 within 1e-12.
      EXPECT_NEAR(sum, 1.0, 1e-12) << bc.label;
      // Under the ideal method, K_i = psat_i / P, so the bubble pressure must equal the Raoult sum
      // of x_i exp(a + b/T); for pure water this is just its vapour pressure.
      if (m == Method::Ideal) {
        double raoult = 0;
        for (std::size_t i = 0; i < c.size(); ++i) {
          const auto ic = sp::ideal_constants(*sp::find_component(bc.names[i]));
          raoult += bc.x[i] * std::exp(ic.a + ic.b / bc.t);
        }
        EXPECT_NEAR(bp.p, raoult, 1e-9 * raoult) << bc.label;
      }
      std::printf("  %-6s %-22s T %.2f K: P %.5g Pa in %d iterations\n",
                  m == Method::Ideal ? "ideal" : "PR", bc.label, bc.t, bp.p, bp.iterations);
    }
  }
}

TEST(PropsPhaseEquilibrium, FlashEntryReturnsBubblePressureOrLeavesOutputsOnFailure) {
  const auto c = sp::register_components({"PROPANE", "N-PENTAN"});
  PflashCall call;
  call.t = 320.0;
  call.x = {0.4, 0.6};
  call.components = c;
  // The entry reads the method as an integer code from the first record slot.
  call.record[0] = static_cast<int64_t>(Method::PengRobinson);
  call.run();
  ASSERT_EQ(call.rc, 0);
  const auto bp = sp::bubble_pressure(Method::PengRobinson, 320.0, c, call.x, 1e-8);
  // The entry's pressure must match a direct bubble_pressure call to a relative 1e-6.
  EXPECT_NEAR(call.p, bp.p, 1e-6 * bp.p);
  EXPECT_NEAR(call.y[0], bp.y[0], 1e-8);

  struct Failure {
    const char* label;
    int64_t kind;
    int64_t method;
    std::vector<double> x;
    int64_t rc;
  };
  // An unused flash kind, an unknown method code and an all-zero liquid; each must return 3.
  const std::vector<Failure> failures = {
      {"unsupported kind", 3, 1, {0.4, 0.6}, 3},
      {"unknown method", 5, 9, {0.4, 0.6}, 3},
      {"empty liquid", 5, 1, {0.0, 0.0}, 3},
  };
  for (const auto& f : failures) {
    sp::clear_messages();
    // Copies the successful call, so p must be reset to -1 because the copy still holds the
    // converged pressure.
    PflashCall bad = call;
    bad.kind = f.kind;
    bad.record[0] = f.method;
    bad.x = f.x;
    bad.p = -1;
    bad.run();
    EXPECT_EQ(bad.rc, f.rc) << f.label;
    EXPECT_EQ(bad.p, -1) << f.label;
    EXPECT_EQ(bad.y[0], -1.0) << f.label;
    ASSERT_FALSE(sp::messages().empty()) << f.label;
    // rfind with position 0 is a starts-with test: the last message must begin with the entry's
    // fatal prefix.
    EXPECT_EQ(sp::messages().back().rfind("FLSH_PFLASH-F-", 0), 0u) << f.label;
  }

  // A methane-rich liquid above the mixture's critical temperature has only
  // the trivial solution y = x: return code 2, outputs untouched.
  PflashCall critical;
  critical.components = sp::register_components({"METHANE", "ETHANE"});
  critical.record[0] = 1;
  critical.t = 260.0;
  critical.x = {0.95, 0.05};
  sp::clear_messages();
  critical.run();
  // Return code 2 separates the trivial solution from the input failures, which return 3.
  EXPECT_EQ(critical.rc, 2);
  EXPECT_EQ(critical.p, -1);
  EXPECT_EQ(critical.y[0], -1.0);
  ASSERT_FALSE(sp::messages().empty());
  EXPECT_EQ(sp::messages().back(), "FLSH_PFLASH-F-Bubble point converged to the trivial solution");
}

// One split case; the expected rc is 1 when the liquid splits and 2 when it stays whole.
struct SplitCase {
  const char* label;
  Method method;
  std::vector<std::string> names;
  std::vector<double> z;
  double t, p;
  int64_t rc;
};

TEST(PropsLiquidSplit, FindsWaterHydrocarbonSplitsAndKeepsMiscibleLiquidsWhole) {
  const std::vector<SplitCase> cases = {
      {"water + n-hexane", Method::PengRobinson, {"WATER", "N-HEXANE"}, {0.5, 0.5}, 300, 1e5, 1},
      {"water + toluene", Method::PengRobinson, {"WATER", "TOLUENE"}, {0.7, 0.3}, 300, 1e5, 1},
      {"water + n-decane + toluene",
       Method::PengRobinson,
       {"WATER", "N-DECANE", "TOLUENE"},
       {0.3, 0.4, 0.3},
       320,
       5e5,
       1},
      {"benzene + toluene", Method::PengRobinson, {"BENZENE", "TOLUENE"}, {0.5, 0.5}, 300, 1e5, 2},
      {"n-hexane + n-decane",
       Method::PengRobinson,
       {"N-HEXANE", "N-DECANE"},
       {0.3, 0.7},
       300,
       1e5,
       2},
      {"water + methanol", Method::PengRobinson, {"WATER", "METHANOL"}, {0.5, 0.5}, 300, 1e5, 2},
      {"pure water", Method::PengRobinson, {"WATER", "N-HEXANE"}, {1.0, 0.0}, 300, 1e5, 2},
      {"ideal water + n-hexane", Method::Ideal, {"WATER", "N-HEXANE"}, {0.5, 0.5}, 300, 1e5, 2},
  };
  for (const auto& sc : cases) {
    const auto c = sp::register_components(sc.names);
    const auto s = sp::liquid_split(sc.method, sc.t, sc.p, c, sc.z);
    std::printf("  %-28s rc %lld, min tpd %.3g", sc.label, static_cast<long long>(s.rc),
                s.tangent_plane_min);
    if (s.rc == 1) {
      std::printf(", beta %.4f, x1 (", s.beta);
      for (const double v : s.x1) std::printf(" %.3e", v);
      std::printf(" ), x2 (");
      for (const double v : s.x2) std::printf(" %.3e", v);
      std::printf(" )");
    }
    std::printf("\n");
    // A wrong code stops this test before the composition checks, which apply only to a split.
    ASSERT_EQ(s.rc, sc.rc) << sc.label;
    if (s.rc != 1) continue;
    // Mass balance, the larger liquid first, and equal fugacities.
    EXPECT_GE(s.beta, 0.5) << sc.label;
    const auto l1 = sp::phase_properties(sc.method, sp::Phase::Liquid, sc.t, sc.p, c, s.x1);
    const auto l2 = sp::phase_properties(sc.method, sp::Phase::Liquid, sc.t, sc.p, c, s.x2);
    for (std::size_t i = 0; i < c.size(); ++i) {
      // The mass balance: beta x1 + (1 - beta) x2 must give back the feed z for every component.
      EXPECT_NEAR(s.beta * s.x1[i] + (1 - s.beta) * s.x2[i], sc.z[i], 1e-9) << sc.label;
      // Equal fugacities at the same T and P reduce to equal ln x + ln phi, because the pressure
      // cancels; the log needs both compositions to be positive.
      const double f1 = std::log(s.x1[i]) + l1.ln_phi[i];
      const double f2 = std::log(s.x2[i]) + l2.ln_phi[i];
      EXPECT_NEAR(f1, f2, 1e-8) << sc.label << " component " << i;
    }
  }
}

}  // namespace

namespace {

TEST(PropsLiquidSplit, SplitCheckEntryAnswersWithReturnCodesAndLeavesOutputsWhenWhole) {
  struct EntryCase {
    const char* label;
    std::vector<std::string> names;
    std::vector<double> trial;
    int64_t method;
    double p;
    int64_t rc;
  };
  // A return code of -1 marks rejected input: an unknown method, an empty trial liquid or a
  // negative pressure.
  const std::vector<EntryCase> cases = {
      {"water + n-hexane", {"WATER", "N-HEXANE"}, {0.3, 0.7}, 1, 1e5, 1},
      {"benzene + toluene", {"BENZENE", "TOLUENE"}, {0.3, 0.7}, 1, 1e5, 2},
      {"unknown method", {"WATER", "N-HEXANE"}, {0.3, 0.7}, 8, 1e5, -1},
      {"empty trial liquid", {"WATER", "N-HEXANE"}, {0.0, 0.0}, 1, 1e5, -1},
      {"negative pressure", {"WATER", "N-HEXANE"}, {0.3, 0.7}, 1, -1.0, -1},
  };
  for (const auto& ec : cases) {
    sp::clear_messages();
    SplitCall call;
    call.components = sp::register_components(ec.names);
    call.record[0] = ec.method;
    call.trial = ec.trial;
    call.p = ec.p;
    call.run();
    EXPECT_EQ(call.rc, ec.rc) << ec.label;
    // On a split, the entry must match liquid_split run on the trial composition as the feed,
    // exactly (DOUBLE_EQ).
    if (call.rc == 1) {
      const auto s =
          sp::liquid_split(Method::PengRobinson, call.t, call.p, call.components, ec.trial);
      EXPECT_DOUBLE_EQ(call.beta, s.beta);
      EXPECT_DOUBLE_EQ(call.x1[0], s.x1[0]);
      EXPECT_DOUBLE_EQ(call.x2[1], s.x2[1]);
      // The larger liquid here is the hexane-rich one.
      EXPECT_GT(call.x1[1], 0.99);
      // beta from the hexane balance on the 0.7 feed: x1 = 0.999 and x2 = 0.001 give beta = 0.699
      // / 0.998 ≈ 0.7004.
      EXPECT_NEAR(call.beta, (0.7 - call.x2[1]) / (call.x1[1] - call.x2[1]), 1e-9);
    } else {
      // Both a whole liquid and rejected input must leave beta at 1.0 and the compositions at -1.
      EXPECT_EQ(call.beta, 1.0) << ec.label;
      EXPECT_EQ(call.x1[0], -1.0) << ec.label;
      EXPECT_EQ(call.x2[0], -1.0) << ec.label;
    }
    // Only the negative codes must also leave a fatal message from the entry.
    if (call.rc < 0) {
      ASSERT_FALSE(sp::messages().empty()) << ec.label;
      EXPECT_EQ(sp::messages().back().rfind("FLSH_LLSHYB-F-", 0), 0u) << ec.label;
    }
  }
}

TEST(PropsIdealMethod, PropertiesHaveExactlyTheFormOfTheLocalModels) {
  // At fixed composition: enthalpies and the liquid mass volume linear in T,
  // ln(K P) linear in 1/T and free of P, P V / T constant for the vapour, and
  // entropies linear in ln T (and ln P for the vapour).
  const auto c = sp::register_components({"ETHANE", "N-PENTAN", "BENZENE", "WATER"});
  const std::vector<double> x{0.1, 0.3, 0.4, 0.2}, y{0.6, 0.2, 0.1, 0.1};
  const double t1 = 300, t2 = 340, t3 = 380, p1 = 2e5, p2 = 9e5;
  auto liq = [&](double t, double p) {
    return sp::phase_properties(Method::Ideal, sp::Phase::Liquid, t, p, c, x);
  };
  auto vap = [&](double t, double p) {
    return sp::phase_properties(Method::Ideal, sp::Phase::Vapour, t, p, c, y);
  };
  const auto rho = [&](double t) {
    return sp::mass_density(Method::Ideal, sp::Phase::Liquid, t, p1, c, x);
  };
  // The second difference of values at evenly spaced points is zero when they lie on a line; 1, 2,
  // 3 give 0.
  auto second = [](double a, double b, double cc) { return a - 2 * b + cc; };
  EXPECT_NEAR(second(liq(t1, p1).h, liq(t2, p1).h, liq(t3, p1).h), 0, 1e-6);
  EXPECT_NEAR(second(vap(t1, p1).h, vap(t2, p1).h, vap(t3, p1).h), 0, 1e-6);
  // Vapour enthalpy must not depend on pressure.
  EXPECT_NEAR(vap(t2, p1).h, vap(t2, p2).h, 1e-6);
  // The inverse of the mass density is the liquid mass volume, checked as linear in T.
  EXPECT_NEAR(second(1 / rho(t1), 1 / rho(t2), 1 / rho(t3)), 0, 1e-18);
  // The ideal-gas law: P V / T must be the same at (t1, p1) and at (t3, p2).
  EXPECT_NEAR(p1 * vap(t1, p1).v / t1, p2 * vap(t3, p2).v / t3, 1e-9);
  // Entropies at T equally spaced in ln T.
  const double u1 = 300, u2 = 300 * std::sqrt(1.3), u3 = 390;
  EXPECT_NEAR(second(liq(u1, p1).s, liq(u2, p1).s, liq(u3, p1).s), 0, 1e-8);
  EXPECT_NEAR(second(vap(u1, p1).s, vap(u2, p1).s, vap(u3, p1).s), 0, 1e-8);
  // At fixed T, raising the pressure from p1 to p2 lowers the vapour entropy by R ln(p2/p1) = R ln
  // 4.5.
  EXPECT_NEAR(vap(u1, p1).s - vap(u1, p2).s, sp::kGasConstant * std::log(p2 / p1), 1e-8);
  for (const double p : {p1, p2}) {
    const auto k1 = sp::rigorous_k_values(Method::Ideal, t1, p, c, x, y);
    const auto k2 = sp::rigorous_k_values(Method::Ideal, t2, p, c, x, y);
    const auto k3 = sp::rigorous_k_values(Method::Ideal, t3, p, c, x, y);
    for (std::size_t i = 0; i < c.size(); ++i) {
      // K P = psat, so it is free of P; ln(K P) linear in 1/T means equal slopes across the three
      // temperatures.
      const double a = std::log(k1.k[i] * p), b = std::log(k2.k[i] * p), d = std::log(k3.k[i] * p);
      // Linear in 1/T: equal slopes between the three points.
      EXPECT_NEAR((b - a) / (1 / t2 - 1 / t1), (d - b) / (1 / t3 - 1 / t2), 1e-7 * std::fabs(a));
    }
  }
}

}  // namespace
