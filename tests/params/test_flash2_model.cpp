// The vapour-liquid model's pieces on their own: unit rebasing, values at a
// point, phase completion, the relaxation history and the change groups.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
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

// Every coefficient of a model, in one list, for comparing two of them.
std::vector<double> all_coefficients(const lp::FlashModel& m) {
  std::vector<double> v;
  const auto add = [&v](std::initializer_list<double> values) {
    v.insert(v.end(), values.begin(), values.end());
  };
  for (const lp::LiquidCoefficients& l : m.liquid) {
    for (const auto* vector : {&l.k_a, &l.k_b, &l.k_c, &l.h_a, &l.h_b})
      v.insert(v.end(), vector->begin(), vector->end());
    add({l.v_a, l.v_b});
  }
  const lp::FreeWaterCoefficients& w = m.water;
  add({w.h_a, w.h_b, w.v_a, w.v_b, w.k_a, w.k_b, w.k_c, w.klw_a, w.klw_b});
  for (const auto* vector :
       {&m.vapour.h_a, &m.vapour.h_b, &m.vapour.h_c, &m.kll_a, &m.kll_b, &m.mw})
    v.insert(v.end(), vector->begin(), vector->end());
  add({m.vapour.v_a, m.vapour.v_b, m.vapour.v_c});
  return v;
}

// A refit fills the model of its last call again, perhaps for other phases:
// nothing of the former fill may stay, and the finite check looks at what the
// fill wrote.
TEST(Flash2Model, ARefilledModelKeepsNothingOfTheFormerFill) {
  lp::SampledCoefficients s = sample();
  s.k2_A = {3.1, 4.1};
  s.k2_B = {-500.0, -700.0};
  s.k2_C = {1e-8, 2e-8};
  s.hl2_a = {-2.8e8, -2.9e8};
  s.hl2_b = {7.5e4, 7.6e4};
  s.vl2_a = 1.0e-3;
  s.vl2_b = 1.1e-6;
  s.kll_a = {0.3, 0.4};
  s.kll_b = {0.01, 0.02};
  lp::HostScale u;
  u.j2g = to_giga;
  const lp::PhaseFlags flag_sets[] = {{1, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 0, 1},
                                      {1, 1, 0, 1}, {1, 0, 0, 0}, {0, 1, 1, 1}};
  lp::FlashModel reused(2);
  for (const lp::PhaseFlags& former : flag_sets) {
    for (const lp::PhaseFlags& flags : flag_sets) {
      SCOPED_TRACE(::testing::PrintToString(former) + " then " + ::testing::PrintToString(flags));
      lp::fill_flash_model(s, former, u, reused);
      lp::fill_flash_model(s, flags, u, reused);
      const lp::FlashModel fresh = lp::flash_model_from_sample(s, flags, u);
      EXPECT_EQ(all_coefficients(reused), all_coefficients(fresh));
      EXPECT_FALSE(lp::first_non_finite(reused, flags).has_value());
    }
  }
  // A NaN of a phase the fill writes is found; one of a phase it leaves out
  // never reaches the model.
  s.hl2_b[1] = std::numeric_limits<double>::quiet_NaN();
  const lp::PhaseFlags with_liquid2 = {1, 1, 0, 1}, without = {1, 0, 0, 1};
  lp::fill_flash_model(s, with_liquid2, u, reused);
  const std::optional<double> bad = lp::first_non_finite(reused, with_liquid2);
  ASSERT_TRUE(bad.has_value());
  EXPECT_TRUE(std::isnan(*bad));
  lp::fill_flash_model(s, without, u, reused);
  EXPECT_FALSE(lp::first_non_finite(reused, without).has_value());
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

// A refit compares against the call site's set in place: the same measure,
// and the same relaxed K coefficients, as comparing against the model loaded
// from it, a group the layout does not store comparing against zeros.
TEST_F(Flash2ChangeGroups, ReadingTheSetInPlaceMatchesLoadingIt) {
  static constexpr lp::Component kAllocation[] = {lp::Component::AKVL, lp::Component::AHL,
                                                  lp::Component::AVL,  lp::Component::AMW,
                                                  lp::Component::AHV,  lp::Component::AVV};
  static constexpr lp::Group kGroups[] = {lp::Group::Akvl1, lp::Group::Ahl1, lp::Group::Avl1,
                                          lp::Group::Amw,   lp::Group::Ahv,  lp::Group::Avv};
  constexpr lp::FlashLayout kLayout{kAllocation, kGroups};
  const lp::MeasuredGroup measured[] = {{lp::Group::Avl1, lp::kLiquid1},
                                        {lp::Group::Avv, lp::kVapour},
                                        {lp::Group::Ahv, lp::kVapour},
                                        {lp::Group::Akvl1, lp::kLiquid1 | lp::kVapour, true},
                                        {lp::Group::Ahl1, lp::kLiquid1, true, true},
                                        {lp::Group::Avw, lp::kFreeWater}};
  const lp::FlashModel stored = lp::flash_model_from_sample(sample(), kFlags, to_giga);
  const std::size_t n = stored.size();
  lp::LocalParameterSet set;
  const lp::ComponentShapes shapes = lp::flash_component_shapes(kLayout, static_cast<int64_t>(n));
  for (const lp::ComponentShape& shape : std::span<const lp::ComponentShape>(shapes)) {
    set[shape.component].emplace(shape.phases, shape.components, shape.coefficients);
  }
  lp::store_flash_model(set, stored, kLayout);

  lp::FlashModel moved = stored;
  moved.liquid[0].k_b[1] += 40.0;
  moved.liquid[0].h_a[1] *= 1.5;  // past the limit of one component
  moved.vapour.h_c[0] *= 3.0;
  moved.water.v_a = 2e-3;  // compared against the zeros the set does not store
  for (const lp::PhaseSet present : {lp::kLiquid1 | lp::kVapour, lp::kLiquid1 | lp::kFreeWater,
                                     lp::kLiquid1 | lp::kVapour | lp::kFreeWater}) {
    for (const std::size_t limit : {std::size_t{1}, SIZE_MAX}) {
      for (const double d : {0.0, 0.25}) {
        SCOPED_TRACE("phases " + std::to_string(present) + ", limit " + std::to_string(limit) +
                     ", d " + std::to_string(d));
        lp::FlashModel loaded(n), fresh_loaded = moved, fresh_in_place = moved;
        lp::load_flash_model(set, kLayout, static_cast<int64_t>(n), loaded);
        lp::ChangeMeasure by_loading, in_place;
        lp::measure_flash_model(loaded, fresh_loaded, measured, present, d, by_loading, limit);
        const lp::FlashModel zeros(n);
        lp::measure_flash_set(set, kLayout, zeros, fresh_in_place, measured, present, d, in_place,
                              limit);
        EXPECT_EQ(in_place.value(), by_loading.value());
        EXPECT_GT(in_place.value(), 1.0);
        EXPECT_EQ(fresh_in_place.liquid[0].k_b, fresh_loaded.liquid[0].k_b);
        EXPECT_EQ(fresh_in_place.liquid[0].k_a, fresh_loaded.liquid[0].k_a);
      }
    }
  }
}

}  // namespace
