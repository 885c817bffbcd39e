// GPL2PW and GPLLWE through the stand-in host: the road of each call site, the
// fitted free-water model against the rigorous one, the sets read back by the
// evaluation procedures, the phase completion and every failure path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/params.h"
#include "params/flash_gpl2pw.h"
#include "test_procedure_frame_support.h"

namespace {

namespace props = standin::props;
using props::Method;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A water-saturated gas over a light condensate: water first.
const std::vector<std::string> kNames = {"WATER",    "METHANE",  "ETHANE",   "PROPANE",
                                         "N-BUTANE", "N-PENTAN", "N-HEXANE", "N-DECANE"};
const std::vector<double> kCondensate = {0.0005, 0.08, 0.06, 0.10, 0.12, 0.16, 0.22, 0.2595};
const std::vector<double> kGas = {0.003, 0.84, 0.07, 0.04, 0.02, 0.012, 0.01, 0.005};

// One call site of GPL2PW: every argument and the history W.
struct Site2pw {
  double t = 40.0, p = 30.0;
  std::vector<double> x = kCondensate, y = kGas;
  int64_t nx = 8, ny = 8;
  double lf1 = 0.2, fw = 0.1;
  std::vector<double> k1 = std::vector<double>(8, -7.0), kw = std::vector<double>(8, -7.0);
  double h_liquid = -7, h_water = -7, h_vapour = -7, rho_liquid = -7, rho_water = -7;
  double rhom_liquid = -7, rhom_water = -7, rhom_vapour = -7;
  double mw_liquid = -7, mw_vapour = -7, setno = -5;
  int64_t status = 0, stream = 0;
  std::array<double, 2> w{};

  void call(int64_t icall) {
    GPL2PW(&t, &p, x.data(), &nx, y.data(), &ny, &lf1, &fw, k1.data(), nullptr, kw.data(),
           &h_liquid, &h_water, &h_vapour, &rho_liquid, &rho_water, &rhom_liquid, &rhom_water,
           &rhom_vapour, &mw_liquid, &mw_vapour, &setno, &status, &stream, w.data(), nullptr,
           &icall);
  }
  bool ok() const { return status == 1 || status == 2; }
  double t_k() const { return t + 273.15; }
  double p_pa() const { return p * 1e5; }
  std::vector<double> outputs() const {
    std::vector<double> all = {p,         h_liquid,    h_water,    h_vapour,    rho_liquid,
                               rho_water, rhom_liquid, rhom_water, rhom_vapour, mw_liquid,
                               mw_vapour, setno,       w[0],       w[1]};
    for (const auto* v : {&x, &y, &k1, &kw}) all.insert(all.end(), v->begin(), v->end());
    return all;
  }
};

// One call site of GPLLWE.
struct SiteLwe {
  double t = 40.0, p = 5.0;
  std::vector<double> x = kCondensate;
  int64_t nx = 8;
  double lf1 = 0.7, fw = 0.3;
  std::vector<double> klw = std::vector<double>(8, -7.0);
  double h_liquid = -7, h_water = -7, rho_liquid = -7, rho_water = -7;
  double rhom_liquid = -7, rhom_water = -7, mw_liquid = -7, setno = -5;
  int64_t status = 0, stream = 0;
  std::array<double, 2> w{};

  void call(int64_t icall) {
    GPLLWE(&t, &p, x.data(), &nx, &lf1, &fw, klw.data(), &h_liquid, &h_water, &rho_liquid,
           &rho_water, &rhom_liquid, &rhom_water, &mw_liquid, &setno, &status, &stream, w.data(),
           nullptr, &icall);
  }
  bool ok() const { return status == 1 || status == 2; }
  std::vector<double> results() const {
    std::vector<double> all = {h_liquid,    h_water,    rho_liquid, rho_water,
                               rhom_liquid, rhom_water, mw_liquid};
    all.insert(all.end(), klw.begin(), klw.end());
    return all;
  }
};

double sum(const std::vector<double>& z) {
  double s = 0;
  for (double v : z) s += v;
  return s;
}

std::vector<double> normalised(std::vector<double> z) {
  const double s = sum(z);
  for (double& v : z) v /= s;
  return z;
}

// What the evaluation procedures give from a free-water set.
struct Evaluated {
  std::vector<double> k1;
  double kw = kNaN, klw = kNaN, h_liquid = kNaN, h_water = kNaN, h_vapour = kNaN;
  double rho_liquid = kNaN, rho_water = kNaN, rho_vapour = kNaN, mw_liquid = kNaN;
  double mw_vapour = kNaN;
  int64_t status = 0;
};

Evaluated evaluate(double setno, double t, double p, const std::vector<double>& x,
                   const std::vector<double>& y, bool vapour) {
  Evaluated e;
  const auto n = static_cast<int64_t>(x.size());
  const int64_t liquid = 1, value = 0, one = 1;
  double* none = nullptr;
  if (vapour) {
    e.k1.assign(x.size(), kNaN);
    GPP0KX(&t, &p, &setno, &liquid, e.k1.data(), &n, &e.status, nullptr, none, &n, nullptr, &value);
    GPP0KW(&t, &p, &setno, &e.kw, &e.status, nullptr, none, &one, nullptr, &value);
    GPPVEX(&t, &p, y.data(), &n, &setno, &e.h_vapour, &e.status, nullptr, none, &one, nullptr,
           &value);
    GPPVMX(&t, &p, &setno, &e.rho_vapour, &e.status, nullptr, none, &one, nullptr, &value);
    GPP0WX(y.data(), &n, &setno, &e.mw_vapour, &e.status, nullptr, none, &one, nullptr, &value);
  } else {
    GPPKLW(&t, &setno, &e.klw, &e.status, nullptr, none, &one, nullptr, &value);
  }
  GPPLEX(&t, x.data(), &n, &setno, &liquid, &e.h_liquid, &e.status, nullptr, none, &one, nullptr,
         &value);
  GPPWEX(&t, &setno, &e.h_water, &e.status, nullptr, none, &one, nullptr, &value);
  GPPLDX(&t, &setno, &liquid, &e.rho_liquid, &e.status, nullptr, none, &one, nullptr, &value);
  GPPWDX(&t, &setno, &e.rho_water, &e.status, nullptr, none, &one, nullptr, &value);
  GPP0WX(x.data(), &n, &setno, &e.mw_liquid, &e.status, nullptr, none, &one, nullptr, &value);
  return e;
}

void expect_close(double actual, double expected, double rel, const char* what) {
  EXPECT_NEAR(actual, expected, rel * std::abs(expected)) << what;
}

class FreeWater : public lptest::ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    stream_ = props::make_stream(kNames, Method::PengRobinson);
    for (std::size_t i = 1; i <= kNames.size(); ++i) comps_.push_back(int64_t(i));
  }
  Site2pw site2pw() const {
    Site2pw s;
    s.stream = stream_;
    return s;
  }
  SiteLwe sitelwe() const {
    SiteLwe s;
    s.stream = stream_;
    return s;
  }

  int64_t stream_ = 0;
  std::vector<int64_t> comps_;
};

// ICALL = 1 creates the set, the initialising call refits it in place, an
// update at the same state does not move it, ICALL = 2 releases it. After
// each call the evaluation procedures give from the stored set what the
// procedure returned.
TEST_F(FreeWater, TwoPhaseWithFreeWaterRoad) {
  Site2pw s = site2pw();
  s.call(1);
  ASSERT_TRUE(s.ok()) << s.status;
  EXPECT_EQ(s.setno, 1.0);
  EXPECT_EQ(s.w[0], 999.0);
  for (int icall : {0, 0, 4}) {
    SCOPED_TRACE("ICALL " + std::to_string(icall));
    s.call(icall);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.w[0], 0.0);
    EXPECT_EQ(s.setno, 1.0) << "a refit at the same state does not move the model";
    EXPECT_EQ(s.x, kCondensate) << "complete compositions are the host's";
    EXPECT_EQ(s.y, kGas);
    const Evaluated e = evaluate(s.setno, s.t, s.p, s.x, s.y, true);
    ASSERT_EQ(e.status, 0);
    for (std::size_t i = 0; i < s.x.size(); ++i) EXPECT_EQ(e.k1[i], s.k1[i]) << kNames[i];
    EXPECT_EQ(e.kw, s.kw[0]);
    for (std::size_t i = 1; i < s.kw.size(); ++i) EXPECT_EQ(s.kw[i], -7.0) << "not written";
    expect_close(e.h_liquid, s.h_liquid, 1e-13, "liquid enthalpy");
    expect_close(e.h_water, s.h_water, 1e-13, "free-water enthalpy");
    expect_close(e.h_vapour, s.h_vapour, 1e-13, "vapour enthalpy");
    expect_close(e.rho_liquid, s.rho_liquid, 1e-13, "liquid density");
    expect_close(e.rho_water, s.rho_water, 1e-13, "free-water density");
    expect_close(e.rho_vapour, s.rhom_vapour, 1e-13, "vapour molar density");
    expect_close(e.mw_liquid, s.mw_liquid, 1e-13, "liquid molar weight");
    expect_close(e.mw_vapour, s.mw_vapour, 1e-13, "vapour molar weight");
    expect_close(s.rhom_liquid, s.rho_liquid / s.mw_liquid, 1e-15, "liquid molar density");
    expect_close(s.rhom_water, s.rho_water / 18.01528, 1e-15, "free-water molar density");
  }
  s.t = 55.0;
  s.call(0);
  EXPECT_EQ(s.setno, -1.0) << "15 K away the model moved";
  s.call(2);
  EXPECT_EQ(lp::parameter_set_count(), 0);
}

// At the fit point the local free-water model is the rigorous one: water's K
// between vapour and free water is phi of pure liquid water over phi of water
// in the vapour; the free water's enthalpy and density are pure water's.
TEST_F(FreeWater, FitPointValuesAreTheRigorousOnes) {
  Site2pw s = site2pw();
  s.call(1);
  ASSERT_TRUE(s.ok());
  const std::vector<int64_t> water = {1};
  const std::vector<double> pure = {1.0};
  const props::PhaseProperties liquid_water = props::phase_properties(
      Method::PengRobinson, props::Phase::Liquid, s.t_k(), s.p_pa(), water, pure);
  const props::PhaseProperties vapour = props::phase_properties(
      Method::PengRobinson, props::Phase::Vapour, s.t_k(), s.p_pa(), comps_, s.y);
  const double kw = std::exp(liquid_water.ln_phi[0] - vapour.ln_phi[0]);
  expect_close(s.kw[0], kw, 1e-12, "free-water K");
  const double to_host = 1e-9;  // the stand-in's host enthalpy unit is GJ/kmol
  expect_close(s.h_water, liquid_water.h * to_host, 1e-12, "free-water enthalpy");
  // The free water's mass volume is per 18.01528 kg/kmol, whatever the
  // component table says of water.
  expect_close(s.rho_water, 18.01528 / liquid_water.v, 1e-12, "free-water density");
  const props::KValues k =
      props::rigorous_k_values(Method::PengRobinson, s.t_k(), s.p_pa(), comps_, s.x, s.y);
  for (std::size_t i = 0; i < s.x.size(); ++i) expect_close(s.k1[i], k.k[i], 1e-12, "K1");
}

// With free water by IAPWS-IF97 the fitted free water is real water: its
// density at 40 C and 30 bar is that of the formulation (992.2 kg/m3 at 1 bar),
// its K-value and enthalpy those of the water method at the fit point.
TEST_F(FreeWater, FreeWaterByTheWaterMethod) {
  Site2pw s = site2pw();
  s.stream = props::make_stream(kNames, Method::PengRobinson, props::free_water_by(Method::Water));
  s.call(1);
  ASSERT_TRUE(s.ok()) << s.status;
  const std::vector<int64_t> water = {1};
  const std::vector<double> pure = {1.0};
  const props::PhaseProperties liquid_water =
      props::phase_properties(Method::Water, props::Phase::Liquid, s.t_k(), s.p_pa(), water, pure);
  const props::PhaseProperties vapour = props::phase_properties(
      Method::PengRobinson, props::Phase::Vapour, s.t_k(), s.p_pa(), comps_, s.y);
  expect_close(s.kw[0], std::exp(liquid_water.ln_phi[0] - vapour.ln_phi[0]), 1e-12, "KW");
  expect_close(s.h_water, liquid_water.h * 1e-9, 1e-12, "free-water enthalpy");
  expect_close(s.rho_water, 18.01528 / liquid_water.v, 1e-12, "free-water density");
  EXPECT_NEAR(s.rho_water, 993.5, 1.0) << "water, not a cubic's 840 kg/m3";
}

// An initialising call with y all zero invents a uniform vapour, runs the
// bubble point though the stream is not all liquid, and hands back y = K1 x
// normalised; an empty x becomes y/K1 normalised.
TEST_F(FreeWater, EmptyCompositionsAreCompletedOnTheInitialisingCall) {
  Site2pw s = site2pw();
  s.call(1);
  ASSERT_TRUE(s.ok());
  s.y.assign(8, 0.0);
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(lp::testing::gpl2pw_y_defaulted());
  EXPECT_FALSE(lp::testing::gpl2pw_x_defaulted());
  std::vector<double> kx(8);
  for (std::size_t i = 0; i < 8; ++i) kx[i] = s.k1[i] * s.x[i];
  const std::vector<double> expected = normalised(kx);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(s.y[i], expected[i], 1e-15) << kNames[i];

  // x all zero: the uniform liquid is completed from the vapour.
  Site2pw r = site2pw();
  r.w = {};
  r.call(1);
  r.x.assign(8, 0.0);
  r.call(0);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(lp::testing::gpl2pw_x_defaulted());
  std::vector<double> y_over_k(8);
  for (std::size_t i = 0; i < 8; ++i) y_over_k[i] = r.y[i] / r.k1[i];
  const std::vector<double> x_expected = normalised(y_over_k);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(r.x[i], x_expected[i], 1e-15) << kNames[i];
  const Evaluated e = evaluate(r.setno, r.t, r.p, r.x, r.y, true);
  expect_close(e.h_liquid, r.h_liquid, 1e-13, "enthalpy of the liquid handed back");
  expect_close(e.mw_liquid, r.mw_liquid, 1e-13, "molar weight of the liquid handed back");
}

// The defaulted flags belong to the latest initialising call: a second stream
// whose compositions are complete must not have them overwritten by a
// completion meant for the first.
TEST_F(FreeWater, DefaultedFlagsAreEvaluatedAfreshOnEveryInitialisingCall) {
  Site2pw a = site2pw();
  Site2pw b = site2pw();
  a.call(1);
  b.call(1);
  a.y.assign(8, 0.0);
  a.call(0);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(lp::testing::gpl2pw_y_defaulted());

  b.call(0);
  ASSERT_TRUE(b.ok());
  EXPECT_FALSE(lp::testing::gpl2pw_y_defaulted());
  b.call(0);
  EXPECT_EQ(b.y, kGas) << "the host's vapour of a complete stream stays the host's";

  // The calls after a defaulting initialising call keep completing.
  a.call(0);
  ASSERT_TRUE(a.ok());
  EXPECT_FALSE(lp::testing::gpl2pw_y_defaulted()) << "b's initialising call was the latest";
}

// NY other than NX: the model has NX components; only the first min(NX, NY)
// elements of y are read or written, and an NY below 1 counts as no vapour
// given, on every call.
TEST_F(FreeWater, VapourListShorterThanTheLiquidIsNeverOverrun) {
  for (int64_t ny : {int64_t{0}, int64_t{5}}) {
    SCOPED_TRACE("NY = " + std::to_string(ny));
    lp::ReleaseParameterSets();
    Site2pw s = site2pw();
    s.y.assign(kGas.begin(), kGas.begin() + ny);
    s.y.push_back(-99.0);  // a guard just past the host's array
    s.ny = ny;
    s.call(1);
    ASSERT_TRUE(s.ok()) << s.status;
    s.call(0);
    ASSERT_TRUE(s.ok()) << s.status;
    EXPECT_EQ(s.y.back(), -99.0);
    EXPECT_EQ(lp::testing::gpl2pw_y_defaulted(), ny == 0);
  }
}

// The change measure compares the groups of the phases present: with FW = 0
// the free-water groups are stored but not compared.
TEST_F(FreeWater, FreeWaterGroupsCountOnlyWithFreeWater) {
  struct Case {
    const char* name;
    lp::Component component;
    double fw;
    double expected_setno;
  };
  const Case cases[] = {{"AHW without free water", lp::Component::AHW, 0.0, 1.0},
                        {"AKVW without free water", lp::Component::AKVW, 0.0, 1.0},
                        {"AHW with free water", lp::Component::AHW, 0.1, -1.0},
                        {"AKVW with free water", lp::Component::AKVW, 0.1, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lp::ReleaseParameterSets();
    Site2pw s = site2pw();
    s.call(1);
    s.fw = c.fw;
    s.call(0);
    ASSERT_TRUE(s.ok());
    lp::CoefficientArray& stored = *(*lp::find_parameter_set(s.setno))[c.component];
    const double fitted = stored(1, 1, 1);
    stored(1, 1, 1) = fitted * 2 + 1;
    s.call(0);
    EXPECT_EQ(s.setno, c.expected_setno);
    EXPECT_EQ(stored(1, 1, 1), fitted) << "the new value is stored either way";
  }
}

// Failures leave every argument as it was.
TEST_F(FreeWater, RefusedAndFailedCallsTouchNothing) {
  struct Case {
    const char* name;
    void (*arrange)(Site2pw&);
    const char* message;
    int64_t icall;
  };
  const Case cases[] = {
      {"update before any ICALL = 1", [](Site2pw& s) { s.w[1] = 3.0; },
       "pFlash2w_par-F-No parameter set to refit", 0},
      {"no components", [](Site2pw& s) { s.nx = 0; },
       "pFlash2w_par-F-The stream needs at least one component", 1},
      {"more components than the flowsheet", [](Site2pw& s) { s.nx = 9; },
       "pFlash2w_par-F-More components than the flowsheet has", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site2pw s = site2pw();
    c.arrange(s);
    const std::vector<double> before = s.outputs();
    log.clear();
    s.call(c.icall);
    EXPECT_EQ(s.status, 4);
    EXPECT_EQ(s.outputs(), before);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].rfind(c.message, 0), 0u) << log.errors()[0];
  }

  // A stream the host does not know: the initialising call still clears W(1).
  Site2pw s = site2pw();
  s.call(1);
  standin::set_stream_failure(s.stream, true);
  std::vector<double> before = s.outputs();
  s.call(0);
  standin::set_stream_failure(s.stream, false);
  EXPECT_EQ(s.status, 4);
  EXPECT_EQ(s.w[0], 0.0);
  s.w[0] = 999.0;
  EXPECT_EQ(s.outputs(), before);
}

// A failure at each allocation of ICALL = 1 (the set, then AKVL, AKVW, AHL,
// AVL, AMW, AHV, AVV, AHW; and for GPLLWE the set, AKLW, AHL, AMW, AHW, AVL)
// prints the allocation message and writes no result.
TEST_F(FreeWater, AllocationFailures) {
  for (int64_t point = 1; point <= 9; ++point) {
    SCOPED_TRACE("GPL2PW allocation " + std::to_string(point));
    lp::ReleaseParameterSets();
    lp::testing::fail_allocation(point, 12);
    Site2pw s = site2pw();
    log.clear();
    s.call(1);
    lp::testing::fail_allocation(0);
    EXPECT_EQ(s.status, 4);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "Allocation  failure: pFlash2w_par. System Error Code = 12.\n");
    EXPECT_EQ(s.kw[0], -7.0);
    s.call(0);
    EXPECT_EQ(s.status, 4) << "a partial set is not refitted";
  }
  for (int64_t point = 1; point <= 6; ++point) {
    SCOPED_TRACE("GPLLWE allocation " + std::to_string(point));
    lp::ReleaseParameterSets();
    lp::testing::fail_allocation(point, 12);
    SiteLwe s = sitelwe();
    s.w[0] = 999.0;  // an initialising ICALL = 1 would write results
    log.clear();
    s.call(1);
    lp::testing::fail_allocation(0);
    EXPECT_EQ(s.status, 4);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "Allocation  failure: pLWE_par/GPLLWE. System Error Code = 12.\n");
    EXPECT_EQ(s.klw[0], -7.0);
  }
}

// GPLLWE: only the initialising call returns results, and they are what the
// evaluation procedures give from the stored set; K between liquid 1 and free
// water is phi of water in the liquid over phi of pure liquid water.
TEST_F(FreeWater, LiquidFreeWaterRoad) {
  SiteLwe s = sitelwe();
  s.call(1);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.klw[0], -7.0) << "ICALL = 1 is not initialising";
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.setno, 1.0);
  const Evaluated e = evaluate(s.setno, s.t, s.p, s.x, s.x, false);
  ASSERT_EQ(e.status, 0);
  expect_close(e.klw, s.klw[0], 1e-14, "KLW");
  expect_close(e.h_liquid, s.h_liquid, 1e-13, "liquid enthalpy");
  expect_close(e.h_water, s.h_water, 1e-13, "free-water enthalpy");
  expect_close(e.rho_liquid, s.rho_liquid, 1e-13, "liquid density");
  expect_close(e.rho_water, s.rho_water, 1e-13, "free-water density");
  expect_close(e.mw_liquid, s.mw_liquid, 1e-13, "liquid molar weight");
  expect_close(s.rhom_water, s.rho_water / 18.01528, 1e-15, "free-water molar density");

  const double t_k = s.t + 273.15, p_pa = s.p * 1e5;
  const std::vector<int64_t> water = {1};
  const std::vector<double> pure = {1.0};
  const double ln_phi_w =
      props::phase_properties(Method::PengRobinson, props::Phase::Liquid, t_k, p_pa, water, pure)
          .ln_phi[0];
  const double ln_phi_l1 = props::phase_properties(Method::PengRobinson, props::Phase::Liquid, t_k,
                                                   p_pa, comps_, normalised(s.x))
                               .ln_phi[0];
  expect_close(s.klw[0], std::exp(ln_phi_l1 - ln_phi_w), 1e-12, "rigorous KLW");

  // Later calls leave the results as the host holds them.
  const std::vector<double> results = s.results();
  s.t = 60.0;
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.results(), results);
  EXPECT_EQ(s.setno, -1.0);
  s.call(2);
  EXPECT_EQ(lp::parameter_set_count(), 0);
}

// Argument 6 is the free-water fraction: AKLW and the free-water groups are
// compared only when it is above 1e-5.
TEST_F(FreeWater, LiquidFreeWaterGroupsFollowArgumentSix) {
  struct Case {
    double lf1, fw;
    lp::Component moved;
    double expected_setno;
  };
  const Case cases[] = {{0.7, 0.0, lp::Component::AKLW, 1.0}, {0.7, 0.3, lp::Component::AKLW, -1.0},
                        {0.7, 0.0, lp::Component::AHW, 1.0},  {0.0, 0.3, lp::Component::AHW, -1.0},
                        {0.0, 0.3, lp::Component::AHL, 1.0},  {0.7, 0.3, lp::Component::AHL, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("LF1 = " + std::to_string(c.lf1) + ", FW = " + std::to_string(c.fw));
    lp::ReleaseParameterSets();
    SiteLwe s = sitelwe();
    s.lf1 = c.lf1;
    s.fw = c.fw;
    s.call(1);
    s.call(0);
    ASSERT_TRUE(s.ok());
    lp::CoefficientArray& stored = *(*lp::find_parameter_set(s.setno))[c.moved];
    stored(1, 1, 1) = stored(1, 1, 1) * 2 + 1;
    s.call(0);
    EXPECT_EQ(s.setno, c.expected_setno);
  }
}

// A host pressure of zero is sampled at 1 Pa: the set equals the one fitted
// at 1 Pa, and the input print shows the host's value.
TEST_F(FreeWater, LiquidFreeWaterPressureFloor) {
  SiteLwe zero = sitelwe();
  zero.p = 0.0;
  zero.t = 20.0;
  GPIOUT = 2;
  standin::clear_report_lines();
  zero.call(1);
  GPIOUT = 0;
  ASSERT_TRUE(zero.ok());
  std::string all;
  for (const std::string& line : standin::report_lines()) all += line + "\n";
  EXPECT_NE(all.find("pLWE_par/GPLLWE inputs: phase 1"), std::string::npos) << all;
  EXPECT_TRUE(log.contains("End of Procedure precall: pLWE_par/GPLLWE. ICALL = 1."));

  SiteLwe one_pa = sitelwe();
  one_pa.p = 1e-5;
  one_pa.t = 20.0;
  one_pa.call(1);
  ASSERT_TRUE(one_pa.ok());
  const lp::LocalParameterSet& a = *lp::find_parameter_set(zero.setno);
  const lp::LocalParameterSet& b = *lp::find_parameter_set(one_pa.setno);
  for (lp::Component c :
       {lp::Component::AKLW, lp::Component::AHL, lp::Component::AHW, lp::Component::AVL}) {
    const lp::CoefficientArray& ca = *a[c];
    const lp::CoefficientArray& cb = *b[c];
    for (int64_t i = 1; i <= ca.components(); ++i) {
      for (int64_t k = 1; k <= ca.coefficients(); ++k) {
        for (int64_t l = 1; l <= ca.phases(); ++l) EXPECT_EQ(ca(l, i, k), cb(l, i, k));
      }
    }
  }
}

// At print level 2 the inputs, the coefficients and the results go to the
// host's report routines under the model's tags.
TEST_F(FreeWater, PrintOuts) {
  GPIOUT = 2;
  standin::clear_report_lines();
  Site2pw s = site2pw();
  s.call(1);
  ASSERT_TRUE(s.ok());
  std::string all;
  for (const std::string& line : standin::report_lines()) all += line + "\n";
  for (const char* expected :
       {"pFlash2w_par/Liq inputs: phase 1", "pFlash2w_par/Vap inputs: phase 8",
        "pFlash2w_par AHW(1) =", "pFlash2w_par AVW(2) =", "pFlash2w_par AKVL1(,3)",
        "pFlash2w_par AKVL2(1) =", "pFlash2w_par/gpl2pw Free Water Fraction =",
        "pFlash2w_par/gpl2pw K Values/Free Water", "pFlash2w_par/gpl2pw Vapour Enthalpy ="}) {
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\nin\n" << all;
  }
  standin::clear_report_lines();
  SiteLwe l = sitelwe();
  l.call(1);
  l.call(0);
  all.clear();
  for (const std::string& line : standin::report_lines()) all += line + "\n";
  for (const char* expected :
       {"pLWE_par/GPLLWE AKLW(1) =", "pLWE_par/GPLLWE AVW(2) =",
        "pLWE_par/GPLLWE Component Molar Weights", "pLWE_par/GPLLWE KLW values",
        "pLWE_par/GPLLWE Free Water Fraction ="}) {
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\nin\n" << all;
  }
  GPIOUT = 0;
}

// GPL2PW reads no more of y than min(NX, NY): an element beyond the stream's
// components is not part of the vapour, and a huge NY is harmless.
TEST_F(FreeWater, VapourIsReadOverNoMoreThanTheComponents) {
  Site2pw huge = site2pw();
  huge.ny = std::numeric_limits<int64_t>::max();
  huge.call(1);
  ASSERT_TRUE(huge.ok()) << huge.status;
  huge.call(0);
  ASSERT_TRUE(huge.ok()) << huge.status;
  Site2pw exact = site2pw();
  exact.call(1);
  exact.call(0);
  EXPECT_EQ(huge.k1, exact.k1);
  EXPECT_EQ(huge.y, exact.y);

  // An initialising call whose vapour is empty over the eight components
  // invents one; a ninth element, which must not be read, would make the
  // vapour look given. (The flags this sets hold for later calls, so this
  // case comes last and a clean initialising call ends it.)
  Site2pw longer = site2pw();
  longer.call(1);
  longer.y.assign(8, 0.0);
  longer.y.push_back(1.0);
  longer.ny = 9;
  longer.call(0);
  ASSERT_TRUE(longer.ok()) << longer.status;
  EXPECT_TRUE(lp::testing::gpl2pw_y_defaulted());
  EXPECT_EQ(longer.y[8], 1.0);
  Site2pw clean = site2pw();
  clean.call(1);
  clean.call(0);
  EXPECT_FALSE(lp::testing::gpl2pw_y_defaulted());
}

// Free water by the water method is IAPWS-IF97 itself: the library's
// free-water density, and its enthalpy differences per kg, agree with the
// formulation to 1e-6 relative. (One molar weight of water throughout: the
// table's, the water method's and the procedures' 18.01528.)
TEST_F(FreeWater, FreeWaterIsTheFormulationItself) {
  struct State {
    double t, p;  // degrees Celsius, bar
    double v, h;  // m3/kg, kJ/kg
  };
  const State states[] = {
      // IAPWS R7-97(2012), Table 5: the verification values of region 1.
      {26.85, 30.0, 0.100215168e-2, 0.115331273e3},
      {26.85, 800.0, 0.971180894e-3, 0.184142828e3},
      {226.85, 30.0, 0.120241800e-2, 0.975542239e3},
      // Computed with python3-iapws 1.5 (Debian), IAPWS97(T, P).v and .h:
      // liquid states from 5 to 200 degC and 1 to 100 bar.
      {5, 1, 1.000033729767e-03, 2.111804394136e+01},
      {25, 1, 1.002961308045e-03, 1.049280675119e+02},
      {50, 10, 1.011697267622e-03, 2.101879105911e+02},
      {80, 5, 1.028826622711e-03, 3.353088839509e+02},
      {100, 20, 1.042489845697e-03, 4.205256281867e+02},
      {120, 50, 1.057652987694e-03, 5.071654319265e+02},
      {150, 10, 1.090150880936e-03, 6.325749195940e+02},
      {175, 100, 1.113493555215e-03, 7.460198202580e+02},
      {200, 30, 1.155045545164e-03, 8.529781016074e+02},
      {200, 100, 1.148176090641e-03, 8.559178789992e+02},
  };
  constexpr double kWaterMolarWeight = 18.01528;
  const int64_t stream = props::make_stream({"WATER", "METHANE"}, Method::PengRobinson,
                                            props::free_water_by(Method::Water));
  std::vector<double> h(std::size(states));
  double worst_density = 0.0, worst_enthalpy = 0.0;
  for (std::size_t k = 0; k < std::size(states); ++k) {
    const State& st = states[k];
    SCOPED_TRACE(std::to_string(st.t) + " C, " + std::to_string(st.p) + " bar");
    double setno = 0.0;
    int64_t status = 0;
    std::array<double, 2> w{};
    const int64_t create = 1, value = 0, one = 1;
    GPLWPR(&st.t, &st.p, &setno, &status, &stream, w.data(), nullptr, &create);
    ASSERT_NE(status, 4);
    double rho = 0.0, h_host = 0.0;
    GPPWDX(&st.t, &setno, &rho, &status, nullptr, nullptr, &one, nullptr, &value);
    GPPWEX(&st.t, &setno, &h_host, &status, nullptr, nullptr, &one, nullptr, &value);
    ASSERT_NE(status, 4);
    const double density = std::abs(rho * st.v - 1.0);
    EXPECT_LT(density, 1e-6) << "density " << rho << " against " << 1.0 / st.v;
    worst_density = std::max(worst_density, density);
    h[k] = h_host * 1e9 / kWaterMolarWeight / 1e3;  // GJ/kmol to kJ/kg
    for (std::size_t j = 0; j < k; ++j) {
      const double expected = st.h - states[j].h;
      if (std::abs(expected) < 1.0) continue;
      const double deviation = std::abs((h[k] - h[j]) / expected - 1.0);
      EXPECT_LT(deviation, 1e-6) << "enthalpy difference to state " << j;
      worst_enthalpy = std::max(worst_enthalpy, deviation);
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2g", worst_density);
  RecordProperty("worst_density_deviation", text);
  std::snprintf(text, sizeof text, "%.2g", worst_enthalpy);
  RecordProperty("worst_enthalpy_difference_deviation", text);
}

}  // namespace
