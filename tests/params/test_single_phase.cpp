/*
 * Runs the six single-phase parameter procedures through a shared table and fixture. A procedure
 * takes either the stream form (with a composition) or the water form (without), and run() picks
 * the one that is set. A call with icall 1 creates a parameter set, whose number comes back in
 * w[1]; a call with icall 0 refits into the set named by setno, and a negative setno means the
 * model moved beyond tolerance. stored() reads every element a procedure keeps, so tests compare
 * sets by value. Temperatures here are in °C and pressures in bar, and ReleaseParameterSets makes
 * numbering restart at 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "test_procedure_frame_support.h"

namespace {

using lp::Component;
using lptest::call;
using lptest::CallSite;
using lptest::ParamsTest;
namespace props = standin::props;

// One of the six procedures as the tests drive it.
struct Procedure {
  // Also the prefix of print-out lines and of allocation-failure messages.
  const char* tag;
  // Exactly one of stream and water is set in each entry.
  lptest::StreamProcedure stream = nullptr;
  lptest::WaterProcedure water = nullptr;
  // The allocation-failure test counts on this order: the table first, then each of these.
  std::vector<Component> components;  // allocated in this order
  std::vector<std::string> labels;    // print-out labels in order
};

const std::vector<Procedure>& procedures() {
  // Order matters: ChangeMeasureComparesTheModelsCoefficients pairs its expected counts with this
  // list by index.
  static const std::vector<Procedure> all = {
      {"pLiquid_par/GPLLPR",
       GPLLPR,
       nullptr,
       {Component::AHL, Component::AVL, Component::AMW},
       {"AHL(,1)", "AHL(,2)", "AVL(1)", "AVL(2)", "Molar Weights"}},
      {"pVapor_par/GPLVPR",
       GPLVPR,
       nullptr,
       {Component::AHV, Component::AVV},
       {"AHV(,1)", "AHV(,2)", "AHV(,3)", "AVV(1)", "AVV(2)", "AVV(3)"}},
      {"pWat_par/GPLWPR",
       nullptr,
       GPLWPR,
       {Component::AHW, Component::AVL},
       {"AHW(1)", "AHW(2)", "AVW(1)", "AVW(2)"}},
      {"pLiq_Entr_par/GPLLSP", GPLLSP, nullptr, {Component::ASL}, {"ASL(,1)", "ASL(,2)"}},
      {"pVap_Entr_par/GPLVSP",
       GPLVSP,
       nullptr,
       {Component::ASV},
       {"ASV(,1)", "ASV(,2)", "ASV(,3)"}},
      {"pWat_Entr_par/GPLWSP", nullptr, GPLWSP, {Component::ASW}, {"ASW(1)", "ASW(2)"}},
  };
  return all;
}

class SinglePhaseTest : public ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    stream_ = props::make_stream({"WATER", "METHANE", "PROPANE", "N-HEXANE"});
  }

  // Water procedures take no composition, so z_ is passed only to stream procedures.
  void run(const Procedure& p, CallSite& site, double t_c, double p_bar, int64_t icall) {
    if (p.stream != nullptr) {
      call(p.stream, site, stream_, t_c, p_bar, z_, icall);
    } else {
      call(p.water, site, stream_, t_c, p_bar, icall);
    }
  }

  // Every stored element of the procedure's components, in record order.
  static std::vector<double> stored(const Procedure& p, double set_number) {
    std::vector<double> values;
    const lp::LocalParameterSet* set = lp::find_parameter_set(set_number);
    if (set == nullptr) return values;
    for (Component c : p.components) {
      const auto& array = (*set)[c];
      if (!array) continue;
      for (int64_t k = 1; k <= array->coefficients(); ++k) {
        for (int64_t L = 1; L <= array->phases(); ++L) {
          for (int64_t i = 1; i <= array->components(); ++i) {
            // Row 1 of the free-water AVL is never set.
            if (c == Component::AVL && p.water != nullptr && L == 1) continue;
            values.push_back((*array)(L, i, k));
          }
        }
      }
    }
    return values;
  }

  int64_t stream_ = 0;
  // Unnormalised flows 1 to 4, giving mole fractions 0.1 to 0.4.
  std::vector<double> z_ = {1.0, 2.0, 3.0, 4.0};  // flows; the frame normalises them
};

TEST_F(SinglePhaseTest, CreateRefitAndTheSignOfTheSetNumber) {
  for (const Procedure& p : procedures()) {
    SCOPED_TRACE(p.tag);
    lp::ReleaseParameterSets();
    CallSite site;
    run(p, site, 40.0, 30.0, 1);
    ASSERT_EQ(site.status, 0);
    // The first set after a release is number 1, both in w[1] and in setno.
    EXPECT_EQ(site.w[1], 1.0);
    EXPECT_EQ(site.setno, 1.0);
    const lp::LocalParameterSet& set = *lp::find_parameter_set(1.0);
    int present = 0;
    // The set must hold exactly the procedure's components and no others.
    for (int c = 0; c < lp::kComponentCount; ++c) present += set.components[c].has_value();
    EXPECT_EQ(present, static_cast<int>(p.components.size()));
    const std::vector<double> created = stored(p, 1.0);

    run(p, site, 40.0, 30.0, 0);
    EXPECT_EQ(site.setno, 1.0) << "same state: the model did not move";
    EXPECT_EQ(stored(p, 1.0), created);

    // At 90 °C the model moves beyond tolerance: setno turns negative and set 1 is rewritten in
    // place.
    run(p, site, 90.0, 30.0, 0);
    EXPECT_EQ(site.setno, -1.0) << "a new state moves the model beyond tolerance";
    const std::vector<double> refitted = stored(p, 1.0);
    EXPECT_NE(refitted, created);

    CallSite fresh;
    // A new set fitted directly at 90 °C must equal the refit, so the refit stored the full new
    // model.
    run(p, fresh, 90.0, 30.0, 1);
    EXPECT_EQ(fresh.w[1], 2.0);
    EXPECT_EQ(stored(p, 2.0), refitted) << "the refit stored the new coefficients";

    // Loose enough tolerances keep the refit's number positive.
    standin::set_option(33, 0, 1e6);
    run(p, site, 40.0, 30.0, 0);
    EXPECT_EQ(site.setno, 1.0);
    // Back at 40 °C, the refit reproduces the first fit exactly.
    EXPECT_EQ(stored(p, 1.0), created);
    standin::reset_options();
    EXPECT_EQ(site.status, 0);
  }
}

// One request of option 31 per compared coefficient: molar weights are
// stored but never compared.
TEST_F(SinglePhaseTest, ChangeMeasureComparesTheModelsCoefficients) {
  const int64_t nc = static_cast<int64_t>(z_.size());
  // Compared counts with NC = 4, in table order: liquid 2·4+2 = 10 (AHL and AVL, not AMW), vapour
  // 3·4+3 = 15, water 4, liquid entropy 8, vapour entropy 12, water entropy 2.
  const std::vector<int64_t> compared = {2 * nc + 2, 3 * nc + 3, 4, 2 * nc, 3 * nc, 2};
  for (std::size_t k = 0; k < procedures().size(); ++k) {
    const Procedure& p = procedures()[k];
    CallSite site;
    run(p, site, 40.0, 30.0, 1);
    // Only the refit's requests are counted, not the creating call's.
    standin::clear_option_requests();
    run(p, site, 40.0, 30.0, 0);
    const std::vector<int64_t>& requests = standin::option_requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), 31), compared[k]) << p.tag;
    EXPECT_EQ(std::count(requests.begin(), requests.end(), 33), compared[k]) << p.tag;
  }
}

TEST_F(SinglePhaseTest, PrintOutsAtPrintLevelTwo) {
  for (const Procedure& p : procedures()) {
    SCOPED_TRACE(p.tag);
    CallSite site;
    GPIOUT = 1;
    standin::clear_report_lines();
    run(p, site, 40.0, 30.0, 1);
    // Creation at level 1 prints no report lines.
    EXPECT_TRUE(standin::report_lines().empty());
    GPIOUT = 2;
    run(p, site, 40.0, 30.0, 0);
    const std::vector<std::string>& lines = standin::report_lines();
    ASSERT_FALSE(lines.empty());
    // At level 2, the first line must start with the tag and " inputs".
    EXPECT_EQ(lines.front().rfind(std::string(p.tag) + " inputs", 0), 0u) << lines.front();
    std::size_t at = 0;
    for (const std::string& label : p.labels) {
      const std::string head = std::string(p.tag) + " " + label;
      while (at < lines.size() && lines[at].rfind(head, 0) != 0) ++at;
      EXPECT_LT(at, lines.size()) << label << " missing or out of order";
    }
  }
}

TEST_F(SinglePhaseTest, FailedAllocationAtEachPoint) {
  for (const Procedure& p : procedures()) {
    // The table itself, then each component.
    const int64_t points = 1 + static_cast<int64_t>(p.components.size());
    for (int64_t point = 1; point <= points; ++point) {
      SCOPED_TRACE(std::string(p.tag) + " allocation " + std::to_string(point));
      lp::ReleaseParameterSets();
      log.clear();
      const int64_t blocks = standin::dms_blocks_in_use();
      CallSite site;
      site.setno = -7.0;
      // Arms allocation failure at this point with system error code 12, which must then appear in
      // the single message on unit -1.
      lp::testing::fail_allocation(point, 12);
      run(p, site, 40.0, 30.0, 1);
      lp::testing::fail_allocation(0);
      EXPECT_EQ(site.status, 4);
      ASSERT_EQ(log.messages.size(), 1u);
      EXPECT_EQ(log.messages[0],
                "Allocation  failure: " + std::string(p.tag) + ". System Error Code = 12.\n");
      EXPECT_EQ(log.units[0], -1);
      EXPECT_EQ(standin::dms_blocks_in_use(), blocks);
      // Only a failure of the table itself is checked to leave setno as passed.
      if (point == 1) {
        EXPECT_EQ(site.setno, -7.0);
      }
    }
    // The sampler's work space in the host's work array.
    for (int64_t point : {1, 2}) {
      SCOPED_TRACE(std::string(p.tag) + " work space " + std::to_string(point));
      lp::ReleaseParameterSets();
      log.clear();
      const int64_t blocks = standin::dms_blocks_in_use();
      CallSite site;
      standin::dms_fail_allocation(point);
      run(p, site, 40.0, 30.0, 1);
      standin::dms_fail_allocation(0);
      EXPECT_EQ(site.status, 4);
      EXPECT_TRUE(log.contains("SALPAR-F-Work space could not be allocated"));
      EXPECT_EQ(standin::dms_blocks_in_use(), blocks);
      EXPECT_EQ(lp::parameter_set_count(), 0);
    }
  }
}

TEST_F(SinglePhaseTest, HostGivingUpOnTheStreamLeavesEverythingAlone) {
  for (const Procedure& p : procedures()) {
    SCOPED_TRACE(p.tag);
    lp::ReleaseParameterSets();
    // While the host reports failure for this stream, the call must return status 4 with setno
    // untouched and no set created.
    standin::set_stream_failure(stream_, true);
    CallSite site;
    site.setno = 5.0;
    run(p, site, 40.0, 30.0, 1);
    standin::set_stream_failure(stream_, false);
    EXPECT_EQ(site.status, 4);
    EXPECT_EQ(site.setno, 5.0);
    EXPECT_EQ(lp::parameter_set_count(), 0);
  }
}

TEST_F(SinglePhaseTest, BlocksMovingBetweenCallsChangeNothing) {
  for (const Procedure& p : procedures()) {
    SCOPED_TRACE(p.tag);
    CallSite site;
    run(p, site, 40.0, 30.0, 1);
    const std::vector<double> created = stored(p, site.w[1]);
    standin::dms_move_all_blocks();
    run(p, site, 40.0, 30.0, 0);
    // Despite every block moving, the same state refits to the same positive set number and
    // identical values.
    EXPECT_EQ(site.setno, site.w[1]);
    EXPECT_EQ(stored(p, site.w[1]), created);
  }
}

// Per-component coefficients are kept in the host's component order, whatever
// order the stream lists its components in.
TEST_F(SinglePhaseTest, CoefficientsAreInTheHostsComponentOrder) {
  // A stream that lists host components in the order 3, 1, 4, 2.
  const int64_t permuted = props::add_stream(props::Method::PengRobinson, {}, {3, 1, 4, 2});
  for (const Procedure& p : procedures()) {
    if (p.stream == nullptr) continue;
    SCOPED_TRACE(p.tag);
    CallSite in_order, shuffled;
    run(p, in_order, 40.0, 30.0, 1);
    call(p.stream, shuffled, permuted, 40.0, 30.0, z_, 1);
    ASSERT_EQ(shuffled.status, 0);
    const std::vector<double> a = stored(p, in_order.w[1]);
    const std::vector<double> b = stored(p, shuffled.w[1]);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t j = 0; j < a.size(); ++j) {
      // Stored elements are compared index by index, so they must already be in host order for
      // both streams.
      EXPECT_NEAR(b[j], a[j], 1e-9 * (1.0 + std::abs(a[j]))) << j;
    }
  }
}

TEST_F(SinglePhaseTest, FreeWaterSamplesTheHostsWaterComponent) {
  // A stream that does not list water still gets the free-water sets.
  const int64_t dry = props::add_stream(props::Method::PengRobinson, {}, {2, 3});
  const int64_t components_at = [&] {
    int64_t idx[LP_SAISST_NIDX] = {};
    int64_t status = 0;
    SAISST(&dry, idx, &status);
    // idx[2] is where the stream's component list lives in the integer plex; its first word is
    // checked after each water call.
    return idx[2];
  }();
  const int64_t first = lp::plex::integer(components_at);
  for (const Procedure& p : procedures()) {
    if (p.water == nullptr) continue;
    SCOPED_TRACE(p.tag);
    CallSite with_water, without_water;
    run(p, with_water, 40.0, 30.0, 1);
    call(p.water, without_water, dry, 40.0, 30.0, 1);
    ASSERT_EQ(without_water.status, 0);
    // The free-water sets match those of a stream that does list water.
    EXPECT_EQ(stored(p, without_water.w[1]), stored(p, with_water.w[1]));
    // The water procedures do not write into the stream's component list.
    EXPECT_EQ(lp::plex::integer(components_at), first);
  }

  // With no free-water component in the flowsheet, each water procedure refuses with status 4 and
  // a message.
  standin::set_water_component(0);
  for (const Procedure& p : procedures()) {
    if (p.water == nullptr) continue;
    CallSite site;
    log.clear();
    call(p.water, site, stream_, 40.0, 30.0, 1);
    EXPECT_EQ(site.status, 4);
    EXPECT_TRUE(log.contains("-F-The flowsheet has no free-water component")) << p.tag;
  }
}

// Unit rebasing, checked on models whose SI form is known exactly.
TEST_F(SinglePhaseTest, IdealGasVolumeAndEntropyInHostUnits) {
  const int64_t ideal = props::make_stream({"METHANE", "PROPANE"}, props::Method::Ideal);
  const std::vector<double> y = {0.4, 0.6};
  CallSite volume, entropy;
  call(GPLVPR, volume, ideal, 60.0, 5.0, y, 1);
  call(GPLVSP, entropy, ideal, 60.0, 5.0, y, 1);
  const auto& avv = *(*lp::find_parameter_set(volume.w[1]))[Component::AVV];
  // The ideal gas's volume model has only the first coefficient, R/1e5 in host units; the other
  // two are zero.
  EXPECT_NEAR(avv(1, 1, 1), props::kGasConstant / 1e5, 1e-12);
  EXPECT_NEAR(avv(1, 1, 2), 0.0, 1e-15);
  EXPECT_NEAR(avv(1, 1, 3), 0.0, 1e-15);

  // At 1 bar the stored ln P term vanishes: ASV(i,1) carries the sampled
  // model's value at 100000 Pa.
  const auto& asv = *(*lp::find_parameter_set(entropy.w[1]))[Component::ASV];
  const std::vector<int64_t> numbers = {1, 2};
  const double t_k = 333.15;
  const props::IdealGas ig = props::ideal_gas(props::Method::Ideal, t_k, numbers);
  double s_model = 0.0, s_ideal = 0.0;
  for (int64_t i = 1; i <= 2; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);
    s_model += y[j] * (asv(1, i, 1) + asv(1, i, 2) * std::log(t_k));
    s_ideal += y[j] * ig.s[j];
  }
  // Fitted at 5 bar: the departure there, and the secant over the sampler's
  // 500 Pa step carries the model to 1 bar.
  const double p_fit = 5e5, dp = 500.0;
  // log1p(500/5e5)·5e5/500 = 1000·ln(1.001) ≈ 0.9995, just short of 1.
  const double secant = std::log1p(dp / p_fit) * p_fit / dp;
  const double r = props::kGasConstant;
  // s_model·1e3 is compared with an ideal-gas value built from ig.s and R: the departure at 5 bar,
  // then the secant carrying the model from 5 bar to 1 bar.
  EXPECT_NEAR(s_model * 1e3,
              s_ideal - r * std::log(p_fit / props::kReferencePressure) -
                  r * secant * std::log(1e5 / p_fit),
              1e-6);
}

// A diverging host passes NaN, infinities or temperatures at or below
// absolute zero; fitted there, a refit would overwrite a good set with NaN.
// Refused before anything is sampled or stored, with the value named.
TEST_F(SinglePhaseTest, UnusableTemperatureOrPressureIsRefusedAndTheSetKept) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double t, p;
    const char* named;
  } states[] = {{nan, 30.0, "T = nan"},     {inf, 30.0, "T = inf"},
                {-inf, 30.0, "T = -inf"},   {-273.15, 30.0, "T = -273.15"},
                {-500.0, 30.0, "T = -500"}, {40.0, nan, "P = nan"},
                {40.0, inf, "P = inf"},     {40.0, -inf, "P = -inf"}};
  for (const Procedure& p : procedures()) {
    lp::ReleaseParameterSets();
    CallSite site;
    run(p, site, 40.0, 30.0, 1);
    ASSERT_EQ(site.status, 0) << p.tag;
    const std::vector<double> good = stored(p, 1.0);
    for (const auto& s : states) {
      SCOPED_TRACE(std::string(p.tag) + " " + s.named);
      // Both icall values are refused alike.
      for (const int64_t icall : {int64_t{0}, int64_t{1}}) {
        log.clear();
        site.status = 0;
        // setno is set to a marker; it must survive the refusal, together with set 1's values and
        // the set count of 1.
        site.setno = 77.0;
        run(p, site, s.t, s.p, icall);
        EXPECT_EQ(site.status, 4);
        EXPECT_EQ(site.setno, 77.0);
        EXPECT_TRUE(log.contains(s.named)) << (log.messages.empty() ? "" : log.messages[0]);
        EXPECT_EQ(lp::parameter_set_count(), 1) << "no set created";
        EXPECT_EQ(stored(p, 1.0), good) << "the set stays as it was";
      }
    }
  }
}

// Missing arguments are refused as the evaluation procedures refuse them.
TEST_F(SinglePhaseTest, MissingArgumentsAreRefused) {
  for (const Procedure& p : procedures()) {
    // Stream procedures take ten arguments and water procedures eight; in both, the second-to-last
    // is always passed as nullptr.
    const std::size_t count = p.stream != nullptr ? 10 : 8;
    for (std::size_t missing = 0; missing < count; ++missing) {
      // The argument that is not read may be absent.
      if (missing == count - 2) continue;
      SCOPED_TRACE(std::string(p.tag) + " argument " + std::to_string(missing + 1));
      lp::ReleaseParameterSets();
      log.clear();
      CallSite site;
      const double t = 40.0, pressure = 30.0;
      const int64_t nc = static_cast<int64_t>(z_.size()), icall = 1;
      std::array<const void*, 10> a{};
      if (p.stream != nullptr) {
        a = {&t,           &pressure, z_.data(),     &nc,     &site.setno,
             &site.status, &stream_,  site.w.data(), nullptr, &icall};
      } else {
        a = {&t, &pressure, &site.setno, &site.status, &stream_, site.w.data(), nullptr, &icall};
      }
      a[missing] = nullptr;
      const auto d = [&](std::size_t i) { return static_cast<const double*>(a[i]); };
      const auto i64 = [&](std::size_t i) { return static_cast<const int64_t*>(a[i]); };
      // const_cast only restores write access to the site's own setno, status and w, which are not
      // const.
      const auto out = [&](std::size_t i) { return const_cast<double*>(d(i)); };
      const auto st = [&](std::size_t i) { return const_cast<int64_t*>(i64(i)); };
      if (p.stream != nullptr) {
        p.stream(d(0), d(1), d(2), i64(3), out(4), st(5), i64(6), out(7), nullptr, i64(9));
      } else {
        p.water(d(0), d(1), out(2), st(3), i64(4), out(5), nullptr, i64(7));
      }
      // Status is checked only when its own pointer was passed; the message and the absence of any
      // set are checked in every case.
      if (a[p.stream != nullptr ? 5 : 3] != nullptr) {
        EXPECT_EQ(site.status, 4);
      }
      EXPECT_TRUE(log.contains("-F-Required argument missing"));
      EXPECT_EQ(lp::parameter_set_count(), 0);
    }
  }
}

}  // namespace
