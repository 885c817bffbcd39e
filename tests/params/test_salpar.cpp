#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "frame/plex.h"
#include "localprops/host_properties.h"
#include "params/salpar_internal.h"
#include "test_salpar_support.h"

namespace {

using lptest::ParamsTest;
using lptest::SamplerRun;
namespace props = standin::props;

// Four slots, one per phase. In kLiquid, sampling liquid 1 changes only the liquid-1 outputs, and
// kVapourEntropy fills sv_c. So 1 in a slot samples that phase, and 2 in the *Entropy constants
// asks for its entropy coefficients.
constexpr lp::PhaseFlags kLiquid{1, 0, 0, 0};
constexpr lp::PhaseFlags kLiquidEntropy{2, 0, 0, 0};
constexpr lp::PhaseFlags kVapour{0, 0, 0, 1};
constexpr lp::PhaseFlags kVapourEntropy{0, 0, 0, 2};
constexpr lp::PhaseFlags kWater{0, 0, 1, 0};
constexpr lp::PhaseFlags kWaterEntropy{0, 0, 2, 0};
constexpr lp::PhaseFlags kTwoPhase{1, 0, 0, 1};
constexpr lp::PhaseFlags kWaterTwoPhase{1, 0, 1, 1};
constexpr lp::PhaseFlags kThreePhase{1, 1, 0, 1};
constexpr lp::PhaseFlags kLiquidLiquid{1, 1, 0, 0};
constexpr lp::PhaseFlags kLiquidWater{1, 0, 1, 0};

class SalparTest : public ParamsTest {
 protected:
  // Four components in host order, so component number i+1 is the i-th entry; the fixed
  // composition 0.1/0.2/0.3/0.4 is reused as liquid and vapour alike.
  SamplerRun hydrocarbons(props::Method method) {
    return {props::make_stream({"WATER", "METHANE", "PROPANE", "N-HEXANE"}, method),
            {0.1, 0.2, 0.3, 0.4}};
  }
};

// Mole-fraction-weighted sum over z's length, turning per-component coefficients into the mixture
// value; v must be at least as long as z.
double weighted(const std::vector<double>& z, const std::vector<double>& v) {
  double sum = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) sum += z[i] * v[i];
  return sum;
}

// One pressure and print level, with whether the under-10-Pa warning and status 2 are expected.
struct FloorCase {
  double p;
  int64_t print_level;
  bool warned;
};

TEST_F(SalparTest, PressureFloor) {
  const SamplerRun run = hydrocarbons(props::Method::Ideal);
  int64_t status = 0;
  // Reference sample taken exactly at 10 Pa, against which every floored case is compared element
  // by element.
  const std::vector<double> at_floor = SamplerRun::flatten(run.run(kVapour, 300.0, 10.0, status));
  // 10.005 Pa still counts as below the floor while 10.01 Pa does not, so the cut-off lies between
  // the two. The warning is printed only at print level 2, but 5 Pa at level 1 is floored all the
  // same.
  for (const FloorCase& c : {FloorCase{5.0, 2, true}, FloorCase{5.0, 1, false},
                             FloorCase{10.005, 2, true}, FloorCase{10.01, 2, false}}) {
    GPIOUT = c.print_level;
    log.clear();
    // Reset per case so each expectation sees only that case's run.
    status = 0;
    const lp::SampledCoefficients s = run.run(kVapour, 300.0, c.p, status);
    EXPECT_EQ(status, c.warned ? 2 : 0) << c.p << " Pa at level " << c.print_level;
    EXPECT_EQ(log.contains("SALPAR-W-Input pressure < 10 Pa, local property\n         parameters "
                           "evaluated at 10 Pa.\n"),
              c.warned);
    // The 10.01 Pa case is sampled at its own pressure, so it is not expected to match the floor
    // sample.
    if (c.p < 10.01) {
      EXPECT_EQ(SamplerRun::flatten(s), at_floor) << "sampled at 10.0 Pa";
    }
  }
}

// The ideal gas's entropy departure -R ln(P/P0) makes the pressure
// coefficient the secant over the sampler's pressure step exactly.
TEST_F(SalparTest, PressureStepIsATenthOfAPercentAndAtLeastTenPascal) {
  const SamplerRun run = hydrocarbons(props::Method::Ideal);
  // Each pair is (P, expected step): the step is P/1000 unless that is under 10 Pa, so 1e6 gives
  // 1000, 2e5 gives 200, while 5000 and 50 both give 10.
  for (const auto& [p, dp] : std::vector<std::pair<double, double>>{
           {1e6, 1000.0}, {5000.0, 10.0}, {2e5, 200.0}, {50.0, 10.0}}) {
    int64_t status = 0;
    const lp::SampledCoefficients s = run.run(kVapourEntropy, 350.0, p, status);
    // The secant of -R ln P over [P, P+dP], multiplied by P. For P = 50 and dP = 10 this is
    // -R·ln(1.2)·5 ≈ -0.912 R. For P = 1e6 it is within about 0.05 % of -R.
    const double expected = -props::kGasConstant * std::log1p(dp / p) * p / dp;
    EXPECT_NEAR(weighted(run.x, s.sv_c), expected, 1e-9 * props::kGasConstant) << p;
  }
}

TEST_F(SalparTest, OutputsOfPhasesNotSampledAreLeftAsPassed) {
  const SamplerRun run = hydrocarbons(props::Method::PengRobinson);
  int64_t status = 0;
  // Every coefficient output is pre-filled with 123 so that anything SALPAR left untouched reads
  // back as 123.
  const lp::SampledCoefficients s = run.run(kLiquid, 300.0, 20e5, status, 123.0);
  for (const std::vector<double>* v :
       {&s.hl2_a, &s.hv_c0, &s.hv_c1, &s.hv_c2, &s.k1_A, &s.k2_A, &s.kll_a, &s.sl1_a, &s.sv_a}) {
    // Liquid 2, vapour, K-value and entropy vectors must all still hold the fill value when only
    // liquid 1 is sampled.
    for (double d : *v) EXPECT_EQ(d, 123.0);
  }
  for (double d : {s.vl2_a, s.vv_a, s.vv_b, s.vv_c, s.sw_a, s.sw_b}) EXPECT_EQ(d, 123.0);
  // Liquid 1's enthalpy and volume must have been written.
  EXPECT_NE(s.hl1_a[0], 123.0);
  EXPECT_NE(s.vl1_a, 123.0);
  for (std::size_t i = 0; i < run.x.size(); ++i) {
    // mw is not pre-filled by fill_all, yet it must hold each component's molar weight, so SALPAR
    // writes it whatever the flags.
    EXPECT_EQ(s.mw[i], standin::component(static_cast<int64_t>(i) + 1).molar_weight);
  }
}

TEST_F(SalparTest, LiquidVolumeWeightCountsTheMissingPartAt75) {
  SamplerRun run = hydrocarbons(props::Method::PengRobinson);
  int64_t status = 0;
  const lp::SampledCoefficients whole = run.run(kLiquid, 300.0, 20e5, status);
  // f1 goes straight into SalparInput::f1.
  run.f1 = 0.0;
  const lp::SampledCoefficients none = run.run(kLiquid, 300.0, 20e5, status);
  const double mmix = weighted(run.x, whole.mw);
  // With f1 = 1 the volume coefficients scale with 1/mmix, and with f1 = 0 with 1/75, so the two
  // products must agree to 1e-12 relative.
  EXPECT_NEAR(none.vl1_b * 75.0, whole.vl1_b * mmix, 1e-12 * std::abs(whole.vl1_b * mmix));
  EXPECT_NEAR(none.vl1_a * 75.0, whole.vl1_a * mmix, 1e-12 * std::abs(whole.vl1_a * mmix));
}

// Each departure path, fed by the cells the property system fills, gives
// the same coefficients on the same state.
TEST_F(SalparTest, ThreeDeparturePathsAgree) {
  const SamplerRun run = hydrocarbons(props::Method::PengRobinson);
  for (const lp::PhaseFlags& flags :
       {kLiquid, kLiquidEntropy, kVapour, kVapourEntropy, kWater, kWaterEntropy, kTwoPhase,
        kWaterTwoPhase, kThreePhase, kLiquidLiquid, kLiquidWater}) {
    std::vector<std::vector<double>> results;
    for (props::CellMode mode : {props::CellMode::Departure, props::CellMode::MixtureAndIdealGas,
                                 props::CellMode::MixtureOnly}) {
      props::set_cell_mode(mode);
      int64_t status = 0;
      results.push_back(SamplerRun::flatten(run.run(flags, 320.0, 15e5, status)));
      EXPECT_EQ(status, 0);
    }
    // Paths 1 and 2 are compared with path 0 (Departure), with a tolerance that is absolute near
    // zero and relative for large values.
    for (std::size_t r = 1; r < results.size(); ++r) {
      for (std::size_t j = 0; j < results[0].size(); ++j) {
        EXPECT_NEAR(results[r][j], results[0][j], 1e-9 * (1.0 + std::abs(results[0][j])))
            << "flags " << flags[0] << flags[1] << flags[2] << flags[3] << " path " << r
            << " output " << j;
      }
    }
  }
}

// On a stream with chemistry whose record says the monitor's enthalpy slope is
// not to be trusted, the liquid enthalpy slope is the secant over 1 K; the
// model still passes through the enthalpy at T.
TEST_F(SalparTest, LiquidEnthalpySlopeWithChemistry) {
  const std::vector<int64_t> numbers =
      props::register_components({"WATER", "METHANE", "PROPANE", "N-HEXANE"});
  const int64_t chemistry = props::define_chemistry({});
  const std::vector<double> x = {0.1, 0.2, 0.3, 0.4};
  const double t = 320.0, p = 15e5;
  // Rigorous Peng-Robinson liquid properties at the run's pressure and composition, at a chosen
  // temperature.
  const auto h = [&](double t_k) {
    return props::phase_properties(props::Method::PengRobinson, props::Phase::Liquid, t_k, p,
                                   numbers, x);
  };
  struct Case {
    int64_t chemistry, h_flag;
    double slope;
  };
  // No chemistry, and chemistry with h_flag 1, both expect the tangent dh_dt; chemistry with
  // h_flag 0 expects h(T+1) - h(T).
  for (const Case& c : {Case{0, 0, h(t).dh_dt}, Case{chemistry, 1, h(t).dh_dt},
                        Case{chemistry, 0, h(t + 1.0).h - h(t).h}}) {
    props::StreamOptions options;
    options.chemistry = c.chemistry;
    options.chem_h_flag = c.h_flag;
    // A new stream for each case, carrying that case's chemistry options.
    const SamplerRun run{props::add_stream(props::Method::PengRobinson, options), x};
    for (props::CellMode mode : {props::CellMode::Departure, props::CellMode::MixtureAndIdealGas,
                                 props::CellMode::MixtureOnly}) {
      props::set_cell_mode(mode);
      int64_t status = 0;
      const lp::SampledCoefficients s = run.run(kLiquid, t, p, status);
      std::vector<double> at_t(x.size());
      // Each component's model enthalpy a + b·T at the fitting temperature; weighted, they must
      // give the mixture's rigorous h in every case.
      for (std::size_t i = 0; i < x.size(); ++i) at_t[i] = s.hl1_a[i] + s.hl1_b[i] * t;
      EXPECT_NEAR(weighted(x, s.hl1_b), c.slope, 1e-9 * std::abs(c.slope))
          << "chemistry " << c.chemistry << ", flag " << c.h_flag;
      EXPECT_NEAR(weighted(x, at_t), h(t).h, 1e-9 * std::abs(h(t).h));
    }
  }
}

// Free water's K-values against the rigorous fugacity coefficients: pure
// liquid water against water in the vapour, water in liquid 1 against the
// vapour, and water in liquid 1 against free water.
TEST_F(SalparTest, FreeWaterKValues) {
  const SamplerRun run = hydrocarbons(props::Method::PengRobinson);
  // Water is component 1, so index 0 of each ln_phi is water.
  const std::vector<int64_t> numbers = {1, 2, 3, 4};  // water first
  const double t = 320.0, p = 15e5;
  const auto phase = [&](props::Phase ph, std::span<const int64_t> list,
                         std::span<const double> z) {
    return props::phase_properties(props::Method::PengRobinson, ph, t, p, list, z);
  };
  const std::vector<int64_t> water = {1};
  const std::vector<double> pure = {1.0};
  const props::PhaseProperties free_water = phase(props::Phase::Liquid, water, pure);
  const props::PhaseProperties vapour = phase(props::Phase::Vapour, numbers, run.x);
  const props::PhaseProperties liquid = phase(props::Phase::Liquid, numbers, run.x);
  // Log fugacity coefficients of water and their temperature derivatives: in pure liquid water, in
  // the vapour, and in liquid 1.
  const double ln_w = free_water.ln_phi[0], dln_w = free_water.dln_phi_dt[0];
  const double ln_v = vapour.ln_phi[0], dln_v = vapour.dln_phi_dt[0];
  const double ln_l = liquid.ln_phi[0], dln_l = liquid.dln_phi_dt[0];

  // ln(K P) = A + B/T + C P through the point, with B the tangent in T.
  const auto expect_vle = [&](double a, double b, double c, double ln_k, double dln_k,
                              const char* what) {
    EXPECT_NEAR(a + b / t + c * p, ln_k + std::log(p), 1e-9) << what;
    // d(B/T)/dT = -B/T², and ln P does not depend on T, so B must equal -T²·dlnK/dT; the
    // derivative check is allowed 1e-7 relative.
    EXPECT_NEAR(-b / (t * t), dln_k, 1e-7 * std::abs(dln_k)) << what;
  };
  int64_t status = 0;
  const lp::SampledCoefficients vle = run.run(kWaterTwoPhase, t, p, status);
  // K2 is free water against the vapour, ln K = ln φ_w - ln φ_v; K1 is water in liquid 1 against
  // the vapour.
  expect_vle(vle.k2_A[0], vle.k2_B[0], vle.k2_C[0], ln_w - ln_v, dln_w - dln_v, "free water");
  expect_vle(vle.k1_A[0], vle.k1_B[0], vle.k1_C[0], ln_l - ln_v, dln_l - dln_v,
             "water in liquid 1");

  // The liquid-liquid K of water is linear in T: a + b·T must equal K = φ_l/φ_w, and b must equal
  // K·d(ln K)/dT.
  const lp::SampledCoefficients lle = run.run(kLiquidWater, t, p, status);
  const double k = std::exp(ln_l - ln_w);
  EXPECT_NEAR(lle.kll_a[0] + lle.kll_b[0] * t, k, 1e-9 * k);
  EXPECT_NEAR(lle.kll_b[0], k * (dln_l - dln_w), 1e-7 * std::abs(k * (dln_l - dln_w)));
  // Status is not reset between the two runs, so this covers both.
  EXPECT_EQ(status, 0);
}

TEST_F(SalparTest, WorkSpaceIsReturnedAndItsPlaceDoesNotMatter) {
  const SamplerRun run = hydrocarbons(props::Method::PengRobinson);
  // Block count before any run; work space taken by the sampler must be given back by the end of
  // each run.
  const int64_t blocks = standin::dms_blocks_in_use();
  int64_t status = 0;
  const std::vector<double> first =
      SamplerRun::flatten(run.run(kWaterTwoPhase, 330.0, 8e5, status));
  EXPECT_EQ(standin::dms_blocks_in_use(), blocks);
  // Relocates every dms block between the runs; the second run's outputs must still match the
  // first bit for bit.
  standin::dms_move_all_blocks();
  const std::vector<double> moved =
      SamplerRun::flatten(run.run(kWaterTwoPhase, 330.0, 8e5, status));
  EXPECT_EQ(moved, first);
  EXPECT_EQ(standin::dms_blocks_in_use(), blocks);
  // The host word XRMON_IGSAVE[1] must read 0.0 after the runs.
  EXPECT_EQ(XRMON_IGSAVE[1], 0.0);
}

TEST_F(SalparTest, FailedWorkSpaceAllocationIsReportedWithoutLeaks) {
  const SamplerRun run = hydrocarbons(props::Method::PengRobinson);
  const int64_t blocks = standin::dms_blocks_in_use();
  for (int64_t point : {1, 2}) {
    log.clear();
    int64_t status = 0;
    // Arms a failure of the first, then the second, work-space allocation; it is disarmed again
    // before the checks.
    standin::dms_fail_allocation(point);
    const lp::SampledCoefficients s = run.run(kTwoPhase, 330.0, 8e5, status, 7.0);
    standin::dms_fail_allocation(0);
    EXPECT_EQ(status, 4) << "allocation " << point;
    EXPECT_TRUE(log.contains("SALPAR-F-Work space could not be allocated"));
    EXPECT_EQ(standin::dms_blocks_in_use(), blocks) << "allocation " << point;
    // Outputs keep their fill of 7, so nothing is written when the work space cannot be had.
    EXPECT_EQ(s.hl1_a[0], 7.0);
  }
}

TEST_F(SalparTest, ComponentNumbersOutsideTheFlowsheetAreRefused) {
  // A stream list shorter than NC hands the sampler words that are not
  // component numbers; they must never index the host's tables.
  const SamplerRun run = hydrocarbons(props::Method::PengRobinson);
  lp::StreamIndices indices;
  int64_t describe_status = 0;
  ASSERT_TRUE(lp::describe_stream(&run.stream, indices, describe_status));
  const int64_t blocks = standin::dms_blocks_in_use();
  const std::vector<double> x{0.2, 0.3, 0.5};
  // Zero, a negative number, one past NC = 4, and 2^40 must each be refused rather than used as an
  // index.
  for (const int64_t bad : {int64_t{0}, int64_t{-3}, int64_t{5}, int64_t{1} << 40}) {
    SCOPED_TRACE(bad);
    // The bad number sits between two valid ones, so valid entries before it do not let it
    // through.
    const std::vector<int64_t> components{1, bad, 3};
    lp::SalparInput in;
    in.t_k = 330.0;
    in.p_pa = 8e5;
    in.flags = kTwoPhase;
    in.components = components;
    in.x1 = x;
    in.x2 = x;
    in.y = x;
    in.record = indices.record_ptr();
    in.base_flag = indices.s1();
    lp::SampledCoefficients out(x.size());
    // Only hl1_a carries a marker, used to show the output is left as passed.
    out.hl1_a.assign(x.size(), 7.0);
    log.clear();
    int64_t status = 0;
    lp::SALPAR(in, out, status);
    EXPECT_EQ(status, 4);
    // The message names the offending number and the valid range 1 to 4.
    EXPECT_TRUE(log.contains("SALPAR-F-Component number " + std::to_string(bad) +
                             " is not a component of the flowsheet (1 to 4)"));
    EXPECT_EQ(out.hl1_a[0], 7.0);
    EXPECT_EQ(standin::dms_blocks_in_use(), blocks);
  }
}

TEST_F(SalparTest, RecordWordsAreRestored) {
  const SamplerRun run = hydrocarbons(props::Method::PengRobinson);
  int64_t* record = lp::plex::integer_ptr(standin::stream_record_index(run.stream));
  // A non-default marker word, so restoring it is distinguishable from resetting it.
  record[5] = 17;
  const std::vector<int64_t> before(record, record + 8);
  for (const lp::PhaseFlags& flags : {kThreePhase, kWaterTwoPhase, kLiquidWater}) {
    int64_t status = 0;
    run.run(flags, 330.0, 8e5, status);
    // After each flag set, the first eight record words must be exactly as before, whatever the
    // sampler changes while it runs.
    EXPECT_EQ(std::vector<int64_t>(record, record + 8), before);
  }
}

TEST_F(SalparTest, FreeWaterNeedsWaterInTheList) {
  const SamplerRun run{props::make_stream({"WATER", "METHANE", "PROPANE"}), {0.2, 0.3, 0.5}};
  // The flowsheet then has no free-water component at all.
  standin::set_water_component(0);
  const int64_t blocks = standin::dms_blocks_in_use();
  int64_t status = 0;
  // Sampling free water alone must fail with status 4, report it, and leave no blocks allocated.
  run.run(kWater, 330.0, 8e5, status);
  EXPECT_EQ(status, 4);
  EXPECT_TRUE(log.contains("SALPAR-F-The free-water component is not in the stream's"));
  EXPECT_EQ(standin::dms_blocks_in_use(), blocks);
}

TEST_F(SalparTest, SolidsAreListedOncePerLibraryLifetime) {
  const SamplerRun run{props::make_stream({"WATER", "NACL", "METHANE", "CACO3"}),
                       {0.7, 0.1, 0.1, 0.1}};
  // Print level 1 is enough for the solids warning.
  GPIOUT = 1;
  int64_t status = 0;
  run.run(kLiquid, 330.0, 8e5, status);
  // NACL and CACO3 trigger a single warning with status 2, listing each solid on its own indented
  // line.
  EXPECT_EQ(status, 2);
  ASSERT_EQ(log.count("SALPAR-W-Simulation contains the following solid components"), 1u);
  EXPECT_TRUE(log.contains("which are not salts:"));
  EXPECT_TRUE(log.contains("          NACL"));
  EXPECT_TRUE(log.contains("          CACO3"));
  EXPECT_TRUE(log.contains("This is not supported, and may cause a failure in THERMAVEX."));
  status = 0;
  log.clear();
  // The second run prints nothing and leaves status at 0: the warning is latched for the library's
  // lifetime.
  run.run(kLiquid, 330.0, 8e5, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(log.messages.empty());

  // Below print level 1 the latch is set all the same.
  lp::testing::reset_solid_warning();
  GPIOUT = 0;
  run.run(kLiquid, 330.0, 8e5, status);
  GPIOUT = 1;
  // This run prints nothing even at level 1, because the silent level-0 run already set the latch.
  run.run(kLiquid, 330.0, 8e5, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(log.messages.empty());
}

// The identifiers are the host's texts: a '%' in one is printed, not obeyed.
TEST_F(SalparTest, SolidIdentifierIsPrintedAsItIs) {
  // Identifiers are 8 characters padded with blanks. Each printed line is ten spaces, the
  // identifier without its trailing blanks, and a newline.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CACO3   ", "          CACO3\n"},
      {"NA%sCL  ", "          NA%sCL\n"},
      {"%c%s%ls ", "          %c%s%ls\n"},
  };
  for (const auto& [id, expected] : cases) {
    log.clear();
    // The span is exactly the identifier's 8 characters, so nothing past them is read.
    lp::sampler::print_identifier_line(std::span<const char, 8>(id.data(), 8));
    ASSERT_EQ(log.messages.size(), 1u) << id;
    EXPECT_EQ(log.messages[0], expected);
    // Each identifier goes out as one message on unit 0.
    EXPECT_EQ(log.units[0], 0);
  }
}

// N2 dissolved in a hexane-rich liquid: its K falls with T, and the clamp of the
// 1/T coefficient gives it -100 K instead. Above print level 1 the sampler
// says so (status 2); the clamped coefficients are the same at every level.
TEST_F(SalparTest, ClampedKSlopeIsReportedAbovePrintLevelOne) {
  std::vector<double> at_level_one;
  for (int64_t level : {0, 1, 2}) {
    // Each stream replaces the flowsheet's components: made afresh each time.
    const SamplerRun run{
        props::make_stream({"N2", "METHANE", "N-HEXANE"}, props::Method::PengRobinson),
        {0.002, 0.1, 0.898},
        1.0,
        {0.05, 0.9, 0.05}};
    GPIOUT = level;
    log.clear();
    int64_t status = 0;
    const lp::SampledCoefficients s = run.run(kTwoPhase, 313.15, 30e5, status);
    // N2's B is pinned at -100 exactly at every print level.
    EXPECT_EQ(s.k1_B[0], -100.0);
    // Level 1 is the baseline; level 2, which warns, must produce identical coefficients.
    if (level == 1) at_level_one = SamplerRun::flatten(s);
    if (level == 2) {
      EXPECT_EQ(SamplerRun::flatten(s), at_level_one) << "the clamp is kept";
    }
    EXPECT_EQ(status, level > 1 ? 2 : 0) << level;
    const std::string warning =
        "SALPAR-W-Temperature coefficient B of ln(K*P) = A + B/T + C*P\n         of N2 clamped "
        "from ";
    // The warning text is split across two log checks, and both parts appear only above level 1.
    EXPECT_EQ(log.contains(warning), level > 1) << level;
    EXPECT_EQ(log.contains("to -100 K at 313.15 K.\n"), level > 1) << level;
    EXPECT_FALSE(log.contains(" of METHANE ")) << "methane's K rises with T here";
    EXPECT_FALSE(log.contains(" of N-HEXANE ")) << "hexane's K rises with T";
    // A stream whose slopes are all within the clamp is fitted silently.
    const SamplerRun plain = hydrocarbons(props::Method::PengRobinson);
    log.clear();
    status = 0;
    plain.run(kTwoPhase, 320.0, 15e5, status);
    EXPECT_EQ(status, 0) << level;
    EXPECT_FALSE(log.contains("SALPAR-W-")) << level;
  }
  // Leaves the print level at 0 for later tests.
  GPIOUT = 0;
}

struct KCase {
  const char* what;
  // Per phase: a value, its T-derivative, and the value at P + dP, for liquid and vapour; then T,
  // P and the pressure step.
  double phi_l, dphi_l, phi_l_plus, phi_v, dphi_v, phi_v_plus;
  double t, p, dp;
};

// The K-value rule against ln(K P) = A + B/T + C P, and its clamps.
TEST(SalparKValue, TangentOfLnKPAndItsClamps) {
  // With these numbers, "ordinary" gives B ≈ +1361, above -100 and so clamped; "K rising with T"
  // gives -900, left as sampled.
  const std::vector<KCase> cases = {
      {"ordinary", 2.0, -0.02, 1.999, 0.9, 0.001, 0.8999, 350.0, 1e5, 100.0},
      {"K below 1e-10", 1e-14, 1e-15, 1e-14, 1.0, 0.0, 1.0, 300.0, 1e5, 100.0},
      {"K falling with T", 2.0, 0.5, 2.0, 1.0, 0.0, 1.0, 300.0, 1e5, 100.0},
      {"steep", 2.0, -50.0, 2.0, 1.0, 0.0, 1.0, 300.0, 1e5, 100.0},
      {"K rising with P", 1.0, -0.01, 1.5, 1.0, 0.0, 1.0, 300.0, 1e5, 100.0},
      {"K rising with T", 1.0, 0.01, 1.0, 1.0, 0.0, 1.0, 300.0, 1e5, 100.0},
  };
  int clamped = 0;
  for (const KCase& c : cases) {
    const lp::sampler::KValueFit k = lp::sampler::vle_k_value(
        c.phi_l, c.dphi_l, c.phi_l_plus, c.phi_v, c.dphi_v, c.phi_v_plus, c.t, c.p, c.dp);
    // K is liquid over vapour, floored at 1e-10 before it divides.
    const double kv = c.phi_l / c.phi_v;
    const double kc = std::max(kv, 1e-10);
    // B = -T²·(dK/dT)/K by the quotient rule. In the "K rising with T" case this is -(0.01 -
    // 0)/1·300²/1 = -900.
    const double b_sampled = -(c.dphi_l - c.dphi_v * kv) / c.phi_v * c.t * c.t / kc;
    // B is held within [-1e5, -100].
    const double b = std::clamp(b_sampled, -1e5, -100.0);
    EXPECT_DOUBLE_EQ(k.b, b) << c.what;
    EXPECT_DOUBLE_EQ(k.b_sampled, b_sampled) << c.what;
    // b_clamped() reports whether the clamp changed the sampled B.
    EXPECT_EQ(k.b_clamped(), b != b_sampled) << c.what;
    clamped += k.b_clamped();
    EXPECT_LE(k.b, -100.0) << c.what;
    EXPECT_GE(k.b, -1e5) << c.what;
    // The pressure coefficient never exceeds 1e-5.
    EXPECT_LE(k.c, 1e-5) << c.what;
    // Whatever the clamps did, the model passes through the clamped K.
    EXPECT_NEAR(k.a + k.b / c.t + k.c * c.p, std::log(std::min(kc, 1e10) * c.p), 1e-9) << c.what;
  }
  // Some cases here are clamped and some are not, so both branches of the clamp are used.
  EXPECT_GT(clamped, 0);
  EXPECT_LT(clamped, static_cast<int>(cases.size()));
  // An inert component gets K = 1e-10 at any T: A = ln(1e-10·P), with B and C zero.
  const lp::sampler::KValueFit inert = lp::sampler::inert_k_value(1e5);
  EXPECT_DOUBLE_EQ(inert.a, std::log(1e-10 * 1e5));
  EXPECT_EQ(inert.b, 0.0);
  EXPECT_EQ(inert.c, 0.0);

  // K = 3.0/1.5 = 2.0, and b = (0.1 - 0.02·2.0)/1.5 = 0.04 by the quotient rule. So a = 2.0 -
  // 0.04·300 = -10.0, and the line passes through K at T.
  const lp::sampler::LinearK ll = lp::sampler::linear_k_value(3.0, 0.1, 1.5, 0.02, 300.0);
  EXPECT_DOUBLE_EQ(ll.b, (0.1 - 0.02 * 2.0) / 1.5);
  EXPECT_DOUBLE_EQ(ll.a + ll.b * 300.0, 2.0);
}

}  // namespace
