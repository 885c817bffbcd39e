// The vapour-liquid model's pieces on their own: unit rebasing, values at a
// point, phase completion, the relaxation history and the change groups.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "params/flash_gpl2pf.h"
#include "params/flash_model.h"
#include "params/flash_relaxation.h"
#include "standin/support.h"

namespace {

double to_giga(const double* h) { return *h * 1e-9; }

constexpr lp::PhaseFlags kFlags = {1, 0, 0, 1};

// SI coefficients of two components, as the sampler returns them.
lp::SampledCoefficients sample() {
  lp::SampledCoefficients s(2);
  s.k1_A = {24.1, 21.7};
  s.k1_B = {-2100.0, -3900.0};
  s.k1_C = {-2.0e-7, 3.0e-8};
  s.hl1_a = {-9.1e7, -1.2e8};
  s.hl1_b = {1.3e5, 2.2e5};
  s.hv_c0 = {-7.4e7, -1.0e8};
  s.hv_c1 = {4.1e4, 9.0e4};
  s.hv_c2 = {-3.0e-2, -8.0e-2};
  s.vl1_a = 1.2e-3;
  s.vl1_b = 2.5e-6;
  s.vv_a = 8400.0;
  s.vv_b = -3.1;
  s.vv_c = -1.9e-3;
  s.mw = {16.043, 58.123};
  return s;
}

// Every model in host units, at (T in Celsius, P in bar), equals the SI model
// at (T + 273.15 K, 1e5 P Pa).
TEST(Flash2Model, HostUnitsReproduceTheSampledModel) {
  const lp::SampledCoefficients si = sample();
  const lp::FlashModel m = lp::flash_model_from_sample(si, kFlags, to_giga);
  for (double t : {-40.0, 25.0, 180.0}) {
    for (double p : {0.5, 12.0, 80.0}) {
      const double t_k = t + 273.15, p_pa = p * 1e5;
      std::vector<double> k(2);
      lp::flash_k_values(m, 0, t_k, p, k);
      for (int i = 0; i < 2; ++i) {
        const double k_si = std::exp(si.k1_A[i] + si.k1_B[i] / t_k + si.k1_C[i] * p_pa) / p_pa;
        EXPECT_NEAR(k[i] / k_si, 1.0, 1e-13) << "component " << i;
        const double hl = (si.hl1_a[i] + si.hl1_b[i] * t_k) * 1e-9;
        const double hv = (si.hv_c0[i] + si.hv_c1[i] * t_k + si.hv_c2[i] * p_pa) * 1e-9;
        const std::vector<double> pure =
            i == 0 ? std::vector<double>{1, 0} : std::vector<double>{0, 1};
        EXPECT_NEAR(lp::liquid_enthalpy_sum(m, 0, pure, t), hl, 1e-12 * std::abs(hl));
        EXPECT_NEAR(lp::vapour_enthalpy_sum(m, pure, t, p), hv, 1e-12 * std::abs(hv));
      }
      const double v_liquid = si.vl1_a + si.vl1_b * t_k;
      EXPECT_NEAR(lp::liquid_mass_density(m, 0, t), 1.0 / v_liquid, 1e-10);
      const double v_vapour = t_k * (si.vv_a + si.vv_b * t_k + si.vv_c * p_pa) / p_pa;
      EXPECT_NEAR(lp::vapour_molar_density(m, t, t_k, p) * v_vapour, 1.0, 1e-12);
    }
  }
}

// Fractions summing to 0.6: the missing 0.4 counts with 75 kg/kmol in the
// molar weight, while the enthalpy is normalised by the sum.
TEST(Flash2Model, PartialCompositionsAndEmptyPhases) {
  const lp::FlashModel m = lp::flash_model_from_sample(sample(), kFlags, to_giga);
  const std::vector<double> x = {0.2, 0.4};
  EXPECT_DOUBLE_EQ(lp::molar_weight(m, x), 0.2 * 16.043 + 0.4 * 58.123 + 30.0);
  const double t = 40.0;
  const double expected = (0.2 * (m.liquid[0].h_a[0] + m.liquid[0].h_b[0] * t) +
                           0.4 * (m.liquid[0].h_a[1] + m.liquid[0].h_b[1] * t)) /
                          0.6;
  EXPECT_NEAR(lp::liquid_enthalpy_sum(m, 0, x, t) / lp::composition_sum(x), expected, 1e-15);

  const std::vector<double> empty = {0.0, 1e-16};
  EXPECT_FALSE(lp::per_mole(lp::liquid_enthalpy_sum(m, 0, empty, t), empty).has_value());
  EXPECT_FALSE(lp::per_mole(lp::vapour_enthalpy_sum(m, empty, t, 3.0), empty).has_value());
  EXPECT_DOUBLE_EQ(lp::molar_weight(m, empty), 75.0 * (1.0 - 1e-16) + 1e-16 * 58.123);
}

TEST(Flash2Model, PhaseCompletionCapsEachFractionAtOne) {
  const std::vector<double> k = {4.0, 0.5, 0.01, 0.0};
  std::vector<double> x(4);
  lp::liquid_from_vapour(std::vector<double>{0.8, 0.15, 0.05, 0.0}, k, x);
  EXPECT_EQ(x, (std::vector<double>{0.2, 0.3, 1.0, 0.0}));
  // A K-value that underflowed: the component stays in the liquid.
  lp::liquid_from_vapour(std::vector<double>{0.5, 0.2, 0.1, 0.2}, k, x);
  EXPECT_EQ(x[3], 1.0);

  std::vector<double> y(4);
  lp::vapour_from_liquid(std::vector<double>{0.1, 0.6, 0.2, 0.1}, k, y);
  EXPECT_EQ(y, (std::vector<double>{0.4, 0.3, 0.002, 0.0}));
  lp::vapour_from_liquid(std::vector<double>{0.5, 0.5, 0.0, 0.0}, k, y);
  EXPECT_EQ(y[0], 1.0);
}

// The Part's sequence: initialised at 350, then 352 (product 0: no reversal),
// 351 (reversal: +0.2), then monotone calls decaying by 0.05 to 0; a long
// oscillation never passes 0.99.
TEST(Flash2Relaxation, FactorFollowsTheTemperatureHistory) {
  std::vector<double> w = {0, 1, -7, -7, 0.6};
  lp::reset_relaxation(w, 350.0);
  EXPECT_EQ(w, (std::vector<double>{0, 1, 350, 350, 0}));

  struct Step {
    double t, d;
  };
  const Step steps[] = {{352, 0.0},  {351, 0.2}, {350, 0.15}, {349, 0.1},
                        {348, 0.05}, {347, 0.0}, {346, 0.0},  {347, 0.2}};
  for (const Step& s : steps) {
    EXPECT_NEAR(lp::advance_relaxation(w, s.t), s.d, 1e-15) << "T = " << s.t;
    EXPECT_EQ(w[2], s.t);
    EXPECT_NEAR(w[4], s.d, 1e-15);
  }
  EXPECT_EQ(w[3], 346.0);

  for (int i = 0; i < 20; ++i) lp::advance_relaxation(w, i % 2 == 0 ? 340.0 : 360.0);
  EXPECT_DOUBLE_EQ(w[4], lp::kMaxRelaxation);
}

class Flash2ChangeGroups : public ::testing::Test {
 protected:
  void SetUp() override { standin::reset(); }
  void TearDown() override { standin::reset(); }
};

// Which groups are compared depends on the liquid fraction: a change in a
// group that is not compared never flags the set as moved.
TEST_F(Flash2ChangeGroups, OnlyThePresentPhasesAreCompared) {
  const lp::FlashModel stored = lp::flash_model_from_sample(sample(), kFlags, to_giga);
  struct Case {
    const char* moved;
    void (*move)(lp::FlashModel&);
    bool in_all_liquid, in_all_vapour, in_two_phase;
  };
  const Case cases[] = {
      {"AVL", [](lp::FlashModel& m) { m.liquid[0].v_b *= 2; }, true, false, true},
      {"AHL", [](lp::FlashModel& m) { m.liquid[0].h_a[1] *= 2; }, true, false, true},
      {"AVV", [](lp::FlashModel& m) { m.vapour.v_c *= 2; }, false, true, true},
      {"AHV", [](lp::FlashModel& m) { m.vapour.h_b[0] *= 2; }, false, true, true},
      {"AKVL", [](lp::FlashModel& m) { m.liquid[0].k_b[1] *= 2; }, false, false, true},
      {"AMW", [](lp::FlashModel& m) { m.mw[0] *= 2; }, false, false, false},
  };
  for (const Case& c : cases) {
    for (double lf : {1.0, 0.0, 0.5}) {
      lp::FlashModel fresh = stored;
      c.move(fresh);
      lp::ChangeMeasure measure;
      lp::measure_gpl2pf(stored, fresh, lf, 0.0, measure);
      const bool expected = lf == 1.0   ? c.in_all_liquid
                            : lf == 0.0 ? c.in_all_vapour
                                        : c.in_two_phase;
      EXPECT_EQ(measure.moved(), expected) << c.moved << " at LF = " << lf;
    }
  }
}

// K coefficients are relaxed toward the stored ones before the comparison,
// and only where both phases are present.
TEST_F(Flash2ChangeGroups, KCoefficientsAreRelaxedOnlyWithBothPhases) {
  const lp::FlashModel stored = lp::flash_model_from_sample(sample(), kFlags, to_giga);
  lp::FlashModel moved = stored;
  for (double& b : moved.liquid[0].k_b) b += 100.0;

  lp::FlashModel fresh = moved;
  lp::ChangeMeasure measure;
  lp::measure_gpl2pf(stored, fresh, 0.5, 0.25, measure);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(fresh.liquid[0].k_b[i],
                     0.75 * moved.liquid[0].k_b[i] + 0.25 * stored.liquid[0].k_b[i]);
    EXPECT_EQ(fresh.liquid[0].k_a[i], stored.liquid[0].k_a[i]);
  }
  // 75 K of the smaller B against the default tolerances (1e-4 relative, 1e-8
  // absolute).
  EXPECT_NEAR(measure.value(), 75.0 / (2100.0 * 1e-4 + 1e-8), 1e-6);

  for (double lf : {0.0, 1.0}) {
    fresh = moved;
    lp::measure_gpl2pf(stored, fresh, lf, 0.25, measure);
    EXPECT_EQ(fresh.liquid[0].k_b, moved.liquid[0].k_b) << "LF = " << lf;
  }
}

}  // namespace
