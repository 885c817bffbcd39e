#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "params/procedure_frame.h"
#include "test_procedure_frame_support.h"

namespace {

using lptest::call;
using lptest::CallSite;
using lptest::ParamsTest;
namespace props = standin::props;

class ProcedureFrameTest : public ParamsTest {};

struct MeasureCase {
  const char* what;
  double relative, absolute;                     // options 33, 34
  std::vector<std::pair<double, double>> pairs;  // (stored, fresh)
  double expected;
};

TEST_F(ProcedureFrameTest, ChangeMeasureTakesTheLargestScaledChange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the cases below, the relative tolerance scales the stored value: 100 to 101 at 0.01 gives
  // 1/(0.01*100) = 1, and 10 to 10.05 gives 0.5, so the maximum is 1. Absolute 0.5 gives 0.25/0.5
  // = 0.5. With both tolerances zero, the divisor is 1e-10. A NaN pair leaves the earlier
  // 3/(0.01*100) = 3 in place.
  const std::vector<MeasureCase> cases = {
      {"unchanged", 1e-4, 1e-8, {{5.0, 5.0}, {-2.0, -2.0}}, 0.0},
      {"relative", 0.01, 0.0, {{100.0, 101.0}, {10.0, 10.05}}, 1.0},
      {"absolute", 0.0, 0.5, {{0.0, 0.25}}, 0.5},
      {"zero tolerances divide by 1e-10", 0.0, 0.0, {{0.0, 1e-10}}, 1.0},
      {"NaN leaves the running maximum", 0.01, 0.0, {{100.0, 103.0}, {1.0, nan}}, 3.0},
  };
  for (const MeasureCase& c : cases) {
    standin::set_option(33, 0, c.relative);
    standin::set_option(34, 0, c.absolute);
    lp::ChangeMeasure measure;
    for (const auto& [stored, fresh] : c.pairs) measure.compare(stored, fresh);
    EXPECT_NEAR(measure.value(), c.expected, 1e-12) << c.what;
  }
  // A change that scales to exactly 1.0 is the boundary: value() reports it, yet moved() stays
  // false.
  lp::ChangeMeasure exactly_one;
  standin::set_option(33, 0, 0.01);
  standin::set_option(34, 0, 0.0);
  exactly_one.compare(100.0, 101.0);
  EXPECT_EQ(exactly_one.value(), 1.0);
  EXPECT_FALSE(exactly_one.moved()) << "the test is strictly greater";
}

TEST_F(ProcedureFrameTest, ToleranceOptionsAreRequestedAtEveryComparison) {
  lp::ChangeMeasure measure;
  standin::clear_option_requests();
  measure.compare(1.0, 1.0);
  measure.compare(1.0, 1.0);
  EXPECT_EQ(standin::option_requests(), (std::vector<int64_t>{31, 33, 34, 31, 33, 34}));

  // With option 31 at 1.0, the measure reads options 42 and 36 in place of 33 and 34; 2 to 3 at
  // relative 0.5 gives 1/(0.5*2) = 1.
  standin::set_option(31, 0, 1.0);
  standin::set_option(42, 0, 0.5);
  standin::set_option(36, 0, 0.0);
  standin::clear_option_requests();
  measure.reset();
  measure.compare(2.0, 3.0);
  EXPECT_EQ(standin::option_requests(), (std::vector<int64_t>{31, 42, 36}));
  EXPECT_DOUBLE_EQ(measure.value(), 1.0);
}

TEST_F(ProcedureFrameTest, MessagesInTheHouseStyle) {
  lp::report_allocation_failure("pLiquid_par/GPLLPR", 12);
  lp::report_error("pVapor_par", "Something failed");
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_EQ(log.messages[0], "Allocation  failure: pLiquid_par/GPLLPR. System Error Code = 12.\n");
  EXPECT_EQ(log.messages[1], "pVapor_par-F-Something failed\n");
  // Both messages go out as errors, on unit -1; model_name keeps the text before the slash.
  EXPECT_EQ(log.units, (std::vector<int32_t>{-1, -1}));
  EXPECT_EQ(lp::model_name("pWat_Entr_par/GPLWSP"), "pWat_Entr_par");
}

TEST_F(ProcedureFrameTest, ReleaseOnAnEmptyTableLeavesStatusAlone) {
  const int64_t stream = props::make_stream({"METHANE", "PROPANE"});
  CallSite site;
  site.status = 7;
  site.setno = 3.0;
  // icall 2 is the release call; with the table empty, neither form touches the site's status or
  // set number.
  call(GPLLPR, site, stream, 25.0, 10.0, {0.5, 0.5}, 2);
  call(GPLWPR, site, stream, 25.0, 10.0, 2);
  EXPECT_EQ(site.status, 7);
  EXPECT_EQ(site.setno, 3.0);
  EXPECT_EQ(lp::parameter_set_count(), 0);
}

// An update that names no set, or comes before any creation, is refused and
// touches nothing.
TEST_F(ProcedureFrameTest, RefitWithoutASetIsRefused) {
  const int64_t stream = props::make_stream({"METHANE", "PROPANE"});
  const int64_t blocks = standin::dms_blocks_in_use();
  CallSite site;
  site.setno = 42.0;
  site.w[1] = 1.0;
  // icall 0 is a refit, and no set exists yet, so status, setno and w[1] keep their values and no
  // storage block is taken.
  call(GPLVPR, site, stream, 25.0, 10.0, {0.5, 0.5}, 0);
  EXPECT_EQ(site.status, 4);
  EXPECT_EQ(site.setno, 42.0);
  EXPECT_EQ(site.w[1], 1.0);
  EXPECT_EQ(lp::parameter_set_count(), 0);
  EXPECT_EQ(standin::dms_blocks_in_use(), blocks);
  EXPECT_TRUE(log.contains("pVapor_par-F-No parameter set to refit"));

  CallSite first;
  call(GPLVPR, first, stream, 25.0, 10.0, {0.5, 0.5}, 1);
  ASSERT_EQ(first.status, 0);
  CallSite stray;
  stray.w[1] = 5.0;
  // Only set 1 exists, so w[1] = 5 names no set.
  call(GPLWSP, stray, stream, 25.0, 10.0, 0);
  EXPECT_EQ(stray.status, 4);
  // A set of another procedure is no set to refit either.
  CallSite other = first;
  call(GPLLPR, other, stream, 25.0, 10.0, {0.5, 0.5}, 0);
  EXPECT_EQ(other.status, 4);
  EXPECT_TRUE(log.contains("pLiquid_par-F-The call site's parameter set was not made"));
}

TEST_F(ProcedureFrameTest, StreamWithoutComponentsIsRefused) {
  const int64_t stream = props::make_stream({"METHANE", "PROPANE"});
  CallSite site;
  // An empty composition passes nc = 0.
  call(GPLLSP, site, stream, 25.0, 10.0, {}, 1);
  EXPECT_EQ(site.status, 4);
  EXPECT_TRUE(log.contains("pLiq_Entr_par-F-The stream has no components"));
  EXPECT_EQ(lp::parameter_set_count(), 0);
}

TEST_F(ProcedureFrameTest, SetNumberRoundsHalvesAwayFromZero) {
  const int64_t stream = props::make_stream({"METHANE", "PROPANE"});
  std::vector<CallSite> sites(3);
  for (CallSite& site : sites) call(GPLLPR, site, stream, 25.0, 10.0, {0.5, 0.5}, 1);
  // Each creating call stores its set number in w[1], so the third site holds set 3.
  ASSERT_EQ(sites[2].w[1], 3.0);
  const auto enthalpy_intercept = [](double set_number) {
    // Reads the first entry, at phase 1, component 1 and coefficient 1, of the enthalpy-intercept
    // array of the given set.
    return (*(*lp::find_parameter_set(set_number))[lp::Component::AHL])(1, 1, 1);
  };
  const double set2 = enthalpy_intercept(2.0);
  const double set3 = enthalpy_intercept(3.0);

  CallSite refit;
  // w[1] = 2.5 rounds away from zero to set 3, so only set 3 changes; setno comes back as -2.5.
  refit.w[1] = 2.5;
  call(GPLLPR, refit, stream, 80.0, 10.0, {0.5, 0.5}, 0);
  ASSERT_EQ(refit.status, 0);
  EXPECT_EQ(refit.setno, -2.5);
  EXPECT_NE(enthalpy_intercept(3.0), set3);
  EXPECT_EQ(enthalpy_intercept(2.0), set2);

  // 2.4999 rounds down to set 2.
  refit.w[1] = 2.4999;
  call(GPLLPR, refit, stream, 80.0, 10.0, {0.5, 0.5}, 0);
  EXPECT_NE(enthalpy_intercept(2.0), set2);
}

}  // namespace
