// GPL3PF and GPLLLE through the stand-in host: the fitted models against the
// rigorous ones and against the evaluation procedures, the split check, the
// liquid identification on a real water / methane / toluene system whose
// liquid densities cross near 60 C, the inversion of the distribution
// coefficients and every failure path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "frame/workspace.h"
#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/host_properties.h"
#include "params/flash_liquid_pair.h"
#include "params/flash_model.h"
#include "standin/support.h"
#include "test_procedure_frame_support.h"

// ---- a test double of the host's split check ------------------------------------
// Records the shares it was handed and forwards to the stand-in, unless a test
// scripts its answer.
namespace {

struct SplitRecord {
  int calls = 0;
  double beta_in = -1, rest_in = -1;
  bool scripted = false;
  int64_t rc = 0;
  double beta_out = 0;
  std::vector<double> x1, x2;
};
SplitRecord split_record;

using SplitFunction = decltype(&FLSH_LLSHYB);

}  // namespace

extern "C" void FLSH_LLSHYB(const int64_t* n, const double* t, const double* p, double* beta,
                            const double* rest, int64_t* rc, const int64_t* components,
                            int64_t* chemistry, const double* trial, double* x1, double* x2,
                            double* w01, double* w02, double* w03, double* w04, double* sa,
                            double* w05, double* w06, double* w07, double* w08, double* w09,
                            double* w10, double* w11, double* w12, double* w13, double* w14,
                            double* w15, double* w16, double* w17, double* w18, double* w19,
                            double* w20, double* w21, double* w22, double* w23, double* w24,
                            double* w25, double* w26, double* w27, double* w28, double* w29,
                            double* w30, double* w31, double* w32, double* w33, double* w34,
                            double* sb) {
  SplitRecord& r = split_record;
  ++r.calls;
  r.beta_in = *beta;
  r.rest_in = *rest;
  if (r.scripted) {
    *rc = r.rc;
    *beta = r.beta_out;
    for (int64_t i = 0; i < *n && static_cast<std::size_t>(i) < r.x1.size(); ++i) {
      x1[i] = r.x1[static_cast<std::size_t>(i)];
      x2[i] = r.x2[static_cast<std::size_t>(i)];
    }
    return;
  }
  static const auto next = reinterpret_cast<SplitFunction>(dlsym(RTLD_NEXT, "FLSH_LLSHYB"));
  ASSERT_NE(next, nullptr);
  next(n, t, p, beta, rest, rc, components, chemistry, trial, x1, x2, w01, w02, w03, w04, sa, w05,
       w06, w07, w08, w09, w10, w11, w12, w13, w14, w15, w16, w17, w18, w19, w20, w21, w22, w23,
       w24, w25, w26, w27, w28, w29, w30, w31, w32, w33, w34, sb);
}

namespace {

namespace props = standin::props;
using props::Method;
using props::Phase;

const std::vector<std::string> kNames = {"WATER", "METHANE", "TOLUENE"};
// Overall liquid of the sour-water-like test system: half water, half toluene.
const std::vector<double> kLiquid = {0.5, 0.002, 0.498};

struct Site3 {
  double t = 60.0, p = 1.5;
  std::vector<double> x1, x2, y;
  int64_t n = 3;
  double beta1 = 0.4, beta2 = 0.4;
  std::vector<double> k1 = std::vector<double>(3, -7), k2 = std::vector<double>(3, -7);
  double h1 = -7, h2 = -7, hv = -7, rho1 = -7, rho2 = -7, rhom1 = -7, rhom2 = -7, rhomv = -7;
  double mw1 = -7, mw2 = -7, mwv = -7, setno = -5, absent1 = -7, absent2 = -7;
  int64_t relaxation = 0, status = 0, stream = 0;
  std::array<double, 20> w{};

  void call(int64_t icall) {
    GPL3PF(&t, &p, x1.data(), &n, x2.data(), &n, y.data(), &n, &beta1, &beta2, k1.data(), &n,
           k2.data(), &n, &h1, &h2, &hv, &rho1, &rho2, &rhom1, &rhom2, &rhomv, &mw1, &mw2, &mwv,
           &relaxation, &setno, &absent1, &absent2, &status, &stream, w.data(), nullptr, &icall);
  }
  bool ok() const { return status == 1 || status == 2; }
};

struct SiteLle {
  double t = 40.0, p = 5.0;
  std::vector<double> x1, x2;
  int64_t n = 3, nk = 3;
  double beta1 = 0.5, beta2 = 0.5;
  std::vector<double> kll = std::vector<double>(3, -7);
  double h1 = -7, h2 = -7, rho1 = -7, rho2 = -7, rhom1 = -7, rhom2 = -7, mw1 = -7, mw2 = -7;
  double setno = -5;
  int64_t status = 0, stream = 0;
  std::array<double, 17> w{};

  void call(int64_t icall) {
    GPLLLE(&t, &p, x1.data(), &n, x2.data(), &n, &beta1, &beta2, kll.data(), &nk, &h1, &h2, &rho1,
           &rho2, &rhom1, &rhom2, &mw1, &mw2, &setno, nullptr, nullptr, &status, &stream, w.data(),
           nullptr, &icall);
  }
  bool ok() const { return status == 1 || status == 2; }
  std::vector<double> outputs() const {
    std::vector<double> all = {beta1, beta2, h1, h2, rho1, rho2, rhom1, rhom2, mw1, mw2, setno};
    for (const auto* v : {&x1, &x2, &kll}) all.insert(all.end(), v->begin(), v->end());
    all.insert(all.end(), w.begin(), w.end());
    return all;
  }
};

double evaluate_scalar(void (*f)(const double*, const double*, const int64_t*, double*, int64_t*,
                                 void*, double*, const int64_t*, void*, const int64_t*),
                       double t, double setno, int64_t liquid) {
  const int64_t one = 1, value = 0;
  int64_t status = 0;
  double result = 0;
  f(&t, &setno, &liquid, &result, &status, nullptr, nullptr, &one, nullptr, &value);
  EXPECT_EQ(status, 0);
  return result;
}

double liquid_enthalpy(double t, double setno, int64_t liquid, const std::vector<double>& x) {
  const int64_t one = 1, value = 0, n = static_cast<int64_t>(x.size());
  int64_t status = 0;
  double h = 0;
  GPPLEX(&t, x.data(), &n, &setno, &liquid, &h, &status, nullptr, nullptr, &one, nullptr, &value);
  EXPECT_EQ(status, 0);
  return h;
}

void expect_close(double actual, double expected, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::abs(expected)) << what;
}

class LiquidPair : public lptest::ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    split_record = {};
    stream_ = props::make_stream(kNames, Method::PengRobinson);
    comps_ = {1, 2, 3};
  }
  void TearDown() override {
    split_record = {};
    ParamsTest::TearDown();
  }

  // The two liquids of the system at t (Celsius): toluene-rich first.
  props::LiquidSplit split(double t, double p) const {
    return props::liquid_split(Method::PengRobinson, t + 273.15, p * 1e5, comps_, kLiquid);
  }
  SiteLle lle_site(double t) const {
    SiteLle s;
    s.stream = stream_;
    s.t = t;
    const props::LiquidSplit l = split(t, s.p);
    s.x1 = l.x1;
    s.x2 = l.x2;
    s.beta1 = l.beta;
    s.beta2 = 1 - l.beta;
    return s;
  }

  int64_t stream_ = 0;
  std::vector<int64_t> comps_;
};

// The three-phase road: K-values of both liquids against the rigorous ones,
// and every returned value again from the stored set.
TEST_F(LiquidPair, ThreePhaseRoad) {
  Site3 s;
  s.stream = stream_;
  const props::LiquidSplit l = split(s.t, s.p);
  ASSERT_EQ(l.rc, 1);
  s.x1 = l.x1;
  s.x2 = l.x2;
  s.y = {0.2, 0.7, 0.1};
  s.call(1);
  ASSERT_TRUE(s.ok()) << s.status;
  for (int icall : {0, 0}) {
    s.call(icall);
    ASSERT_TRUE(s.ok()) << s.status;
    EXPECT_EQ(s.w[16], 1.0);
    EXPECT_EQ(s.setno, 1.0);
    EXPECT_EQ(s.absent1, 0.0);
    EXPECT_EQ(s.absent2, 0.0);
    const double t_k = s.t + 273.15, p_pa = s.p * 1e5;
    const props::KValues r1 =
        props::rigorous_k_values(Method::PengRobinson, t_k, p_pa, comps_, s.x1, s.y);
    const props::KValues r2 =
        props::rigorous_k_values(Method::PengRobinson, t_k, p_pa, comps_, s.x2, s.y);
    // The sampler caps K at 1e10 (toluene over the water-rich liquid).
    for (std::size_t i = 0; i < 3; ++i) {
      expect_close(s.k1[i], std::min(r1.k[i], 1e10), 1e-10, "K1 of " + kNames[i]);
      expect_close(s.k2[i], std::min(r2.k[i], 1e10), 1e-10, "K2 of " + kNames[i]);
    }
    const int64_t n = 3, value = 0;
    for (int64_t liquid : {1, 2}) {
      std::vector<double> k(3);
      int64_t status = 0;
      GPP0KX(&s.t, &s.p, &s.setno, &liquid, k.data(), &n, &status, nullptr, nullptr, &n, nullptr,
             &value);
      EXPECT_EQ(k, liquid == 1 ? s.k1 : s.k2);
      const double rho = evaluate_scalar(GPPLDX, s.t, s.setno, liquid);
      expect_close(rho, liquid == 1 ? s.rho1 : s.rho2, 1e-14, "density");
      const double h = liquid_enthalpy(s.t, s.setno, liquid, liquid == 1 ? s.x1 : s.x2);
      expect_close(h, liquid == 1 ? s.h1 : s.h2, 1e-13, "enthalpy");
    }
    const double rho_rigorous =
        props::mass_density(Method::PengRobinson, Phase::Liquid, t_k, p_pa, comps_, s.x1);
    expect_close(s.rho1, rho_rigorous, 1e-9, "liquid-1 density against the rigorous one");
  }
  s.call(2);
  EXPECT_EQ(lp::parameter_set_count(), 0);
}

// An all-liquid stream whose pressure is not given: the initialising call
// takes the bubble pressure of the overall liquid beta1 x1 + beta2 x2, and
// fits the vapour model to the flash's incipient vapour, not to the vapour it
// replaces.
TEST_F(LiquidPair, AllLiquidStreamGetsTheBubblePoint) {
  Site3 s;
  s.stream = stream_;
  s.t = 40.0;
  s.p = 0.001234;
  const props::LiquidSplit l = split(s.t, 3.0);
  ASSERT_EQ(l.rc, 1);
  s.x1 = l.x1;
  s.x2 = l.x2;
  s.y = {0.0, 0.0, 0.0};  // meaningless for an all-liquid stream
  s.beta1 = l.beta;
  s.beta2 = 1 - l.beta;
  s.w[0] = 999.0;
  s.call(1);
  ASSERT_TRUE(s.ok()) << s.status;
  std::vector<double> z(3);
  for (std::size_t i = 0; i < 3; ++i) z[i] = l.beta * l.x1[i] + (1 - l.beta) * l.x2[i];
  const props::BubblePoint bubble =
      props::bubble_pressure(Method::PengRobinson, s.t + 273.15, comps_, z, 1e-8);
  ASSERT_EQ(bubble.rc, 0);
  EXPECT_NEAR(s.p, bubble.p * 1e-5, 1e-7 * s.p);
  const props::KValues k = props::rigorous_k_values(Method::PengRobinson, s.t + 273.15, bubble.p,
                                                    comps_, s.x1, bubble.y);
  for (std::size_t i = 0; i < 3; ++i) {
    expect_close(s.k1[i], std::min(k.k[i], 1e10), 1e-6, "K1 against the bubble-point vapour");
  }
}

// A single liquid on a non-initialising call: the split check gets the share
// 1 and 0; a split whose returned share lies across 0.5 has its compositions
// exchanged before they reach the host; the absent liquid is marked.
TEST_F(LiquidPair, SplitCheckSharesAndExchange) {
  Site3 s;
  s.stream = stream_;
  s.x1 = kLiquid;
  s.x2 = {0, 0, 0};
  s.y = {0.2, 0.7, 0.1};
  s.beta1 = 0.6;
  s.beta2 = 0.0;
  s.x2 = kLiquid;
  s.call(1);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(split_record.beta_in, 1.0);
  EXPECT_EQ(split_record.rest_in, 0.0);

  split_record.scripted = true;
  split_record.rc = 1;
  split_record.beta_out = 0.3;
  split_record.x1 = {0.95, 0.001, 0.049};
  split_record.x2 = {0.004, 0.004, 0.992};
  Site3 r = s;
  r.beta2 = 0.0;
  r.x1 = kLiquid;
  r.call(0);
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r.x1[0], 0.004, 1e-12) << "liquid 1 stays the majority liquid it was";
  EXPECT_NEAR(r.x2[0], 0.95, 1e-12);

  // Return code 2: one liquid; the missing liquid 2 is completed and marked.
  split_record.rc = 2;
  Site3 q = s;
  q.x1 = kLiquid;
  q.call(0);
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(q.absent1, 0.0);
  EXPECT_EQ(q.absent2, 0.1);
}

// Return code 0 from the split check: nothing printed, the liquid stays
// alone. Return code 2 on GPLLLE: "Single Liquid phase established." at print
// level 2, and the missing liquid 2 is x1/1.1 renormalised, that is x1.
TEST_F(LiquidPair, UndecidedAndSingleLiquidSplitChecks) {
  split_record.scripted = true;
  split_record.rc = 0;
  SiteLle s = lle_site(40.0);
  s.beta1 = 0.7;
  s.beta2 = 0.0;
  GPIOUT = 2;
  s.call(1);
  ASSERT_TRUE(s.ok());
  EXPECT_FALSE(log.contains("FLSH_LLSHYB"));

  split_record.rc = 2;
  log.clear();
  s.call(0);
  GPIOUT = 0;
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(log.contains(
      "pLLE_par/GPLLLE: Single Liquid phase established.(Return code from FLSH_LLSHYB is 2)."));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(s.x2[i], s.x1[i], 1e-15);
}

// The host's solver exchanges the two liquids between calls: the procedure
// exchanges them back, says so with status 2, and the distribution
// coefficients it returns and stores are those of the named liquids.
TEST_F(LiquidPair, ExchangedLiquidsAreExchangedBack) {
  SiteLle s = lle_site(40.0);
  standin::set_option(31, 0, 1.0);
  s.call(1);
  ASSERT_TRUE(s.ok());
  s.call(0);
  ASSERT_EQ(s.status, 1);
  const std::vector<double> x1 = s.x1, kll = s.kll;

  standin::set_option(31, 0, 2.0);
  std::swap(s.x1, s.x2);
  std::swap(s.beta1, s.beta2);
  GPIOUT = 2;
  s.call(0);
  GPIOUT = 0;
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.status, 2);
  EXPECT_TRUE(log.contains("pLLE_par/GPLLLE-W-Liquid phases have flipped."));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.x1[i], x1[i], 1e-12);
    // The sampler keeps a distribution coefficient within 1e-10 .. : its
    // inverse is capped at 1e10.
    expect_close(s.kll[i], std::min(kll[i], 1e10), 1e-9, "KLL of " + kNames[i]);
  }
  std::vector<double> k(3);
  const int64_t n = 3, value = 0;
  int64_t status = 0;
  GPPKLL(&s.t, &s.setno, k.data(), &n, &status, nullptr, nullptr, &n, nullptr, &value);
  for (std::size_t i = 0; i < 3; ++i) expect_close(k[i], s.kll[i], 1e-9, "stored KLL");

  // The same option-31 value again: the same decision.
  std::swap(s.x1, s.x2);
  std::swap(s.beta1, s.beta2);
  s.call(0);
  EXPECT_EQ(s.status, 2);
  EXPECT_NEAR(s.x1[0], x1[0], 1e-12);
}

// Two equal liquids at the initialising call that split: liquid 2 becomes the
// denser, and a second call with the same option-31 value keeps it so.
TEST_F(LiquidPair, SymmetricLiquidsThatSplitKeepTheDenserAsLiquidTwo) {
  Site3 s;
  s.stream = stream_;
  s.t = 40.0;
  s.x1 = kLiquid;
  s.x2 = kLiquid;
  s.y = {0.2, 0.7, 0.1};
  s.beta1 = s.beta2 = 0.45;
  standin::set_option(31, 0, 1.0);
  s.w[0] = 999.0;  // the ICALL = 1 call is itself initialising
  GPIOUT = 2;
  s.call(1);
  GPIOUT = 0;
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(log.contains("pFlash3_par: Liquid phase split established."));
  EXPECT_TRUE(log.contains("pFlash3_par-W-Liquid phases have flipped around"));
  EXPECT_EQ(s.status, 2);
  EXPECT_GT(s.rho2, s.rho1) << "liquid 2 is the denser after the split";
  const std::vector<double> x2 = s.x2;

  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_GT(s.rho2, s.rho1);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(s.x2[i], x2[i], 1e-9);
}

// A temperature sweep across the crossing of the two liquids' densities (the
// toluene-rich liquid is the denser below about 60 C, water above), the host
// handing back on each call what it got from the one before. Identification
// by density keeps the order of the named liquids' densities on every call:
// the water-rich liquid keeps its name while the order of the densities
// holds, and is renamed once, where they cross, with status 2. Every call's
// values are those of its stored set.
TEST_F(LiquidPair, TemperatureSweepAcrossADensityCrossing) {
  SiteLle s = lle_site(40.0);
  double option31 = 1.0;
  standin::set_option(31, 0, option31);
  s.call(1);
  ASSERT_TRUE(s.ok());
  // The first call finds no liquid remembered (W all 0): liquid 1 is the
  // lighter, the water-rich liquid at 40 C.
  const double order = s.rho1 - s.rho2;
  ASSERT_LT(order, 0.0);
  ASSERT_GT(s.x1[0], 0.5);
  bool water_rich_first = s.x1[0] > 0.5;
  std::vector<double> renamed_at;
  for (double t = 40.0; t <= 90.0; t += 5.0) {
    SCOPED_TRACE("T = " + std::to_string(t));
    standin::set_option(31, 0, option31 += 1.0);
    s.t = t;
    s.call(0);
    ASSERT_TRUE(s.ok());
    EXPECT_GT((s.rho1 - s.rho2) * order, 0.0) << "the named liquids keep their density order";
    const bool now_water_rich_first = s.x1[0] > 0.5;
    if (now_water_rich_first != water_rich_first) {
      renamed_at.push_back(t);
      EXPECT_EQ(s.status, 2);
    } else {
      EXPECT_EQ(s.status, 1);
    }
    water_rich_first = now_water_rich_first;
    std::vector<double> k(3);
    const int64_t n = 3, value = 0;
    int64_t status = 0;
    GPPKLL(&s.t, &s.setno, k.data(), &n, &status, nullptr, nullptr, &n, nullptr, &value);
    for (std::size_t i = 0; i < 3; ++i) expect_close(k[i], s.kll[i], 1e-12, "KLL");
    expect_close(evaluate_scalar(GPPLDX, s.t, s.setno, 1), s.rho1, 1e-14, "rho1");
    expect_close(evaluate_scalar(GPPLDX, s.t, s.setno, 2), s.rho2, 1e-14, "rho2");
    expect_close(liquid_enthalpy(s.t, s.setno, 1, s.x1), s.h1, 1e-13, "h1");
    expect_close(liquid_enthalpy(s.t, s.setno, 2, s.x2), s.h2, 1e-13, "h2");
  }
  ASSERT_EQ(renamed_at.size(), 1u) << "renamed once, where the densities cross";
  EXPECT_GE(renamed_at[0], 55.0);
  EXPECT_LE(renamed_at[0], 65.0);
}

// The Part's worked example of the inversion, and the floor that keeps a zero
// distribution coefficient from storing infinities.
TEST(LiquidPairInversion, DistributionCoefficientsAreInverted) {
  lp::FlashModel m(2);
  m.kll_a = {0.5, 0.0};
  m.kll_b = {0.01, 0.0};
  std::vector<double> kll = {1.0, 0.0};
  lp::invert_distribution(m, kll, 50.0);
  EXPECT_DOUBLE_EQ(m.kll_a[0], 1.5);
  EXPECT_DOUBLE_EQ(m.kll_b[0], -0.01);
  EXPECT_EQ(kll[0], 1.0);
  EXPECT_DOUBLE_EQ(kll[1], 1e15);
  EXPECT_TRUE(std::isfinite(m.kll_a[1]));
  EXPECT_TRUE(std::isfinite(m.kll_b[1]));
  // The inverted model is the tangent of 1/K at T.
  lp::FlashModel g(1);
  g.kll_a = {0.8};
  g.kll_b = {0.004};
  std::vector<double> k = {0.8 + 0.004 * 30};
  const double k0 = k[0];
  lp::invert_distribution(g, k, 30.0);
  EXPECT_DOUBLE_EQ(g.kll_a[0] + g.kll_b[0] * 30.0, 1.0 / k0);
  EXPECT_DOUBLE_EQ(g.kll_b[0], -0.004 / (k0 * k0));
}

// Liquids of one composition scaled apart (S = 2 by the host's values, equal
// densities once normalised): the warning is printed at print level 0.
TEST_F(LiquidPair, EqualDensitiesWarnAtEveryPrintLevel) {
  SiteLle s = lle_site(40.0);
  s.x2 = s.x1;
  for (double& v : s.x2) v *= 1.00002;
  s.call(1);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.status, 2);
  EXPECT_TRUE(
      log.contains("pLLE_par/GPLLLE-W-Liquid 1 and Liquid 2 mass densities are equal and "
                   "both liquid phases are present"));
}

TEST_F(LiquidPair, RefusedCallsAndAllocationFailures) {
  SiteLle s = lle_site(40.0);
  s.n = 3;
  int64_t nx2 = 2;
  const std::vector<double> before = s.outputs();
  GPLLLE(&s.t, &s.p, s.x1.data(), &s.n, s.x2.data(), &nx2, &s.beta1, &s.beta2, s.kll.data(), &s.nk,
         &s.h1, &s.h2, &s.rho1, &s.rho2, &s.rhom1, &s.rhom2, &s.mw1, &s.mw2, &s.setno, nullptr,
         nullptr, &s.status, &s.stream, s.w.data(), nullptr, &s.n);
  EXPECT_EQ(s.status, 4);
  EXPECT_EQ(s.outputs(), before);
  ASSERT_FALSE(log.errors().empty());
  EXPECT_EQ(log.errors().back().rfind("pLLE_par/GPLLLE-F-Every composition needs NX1 = 3", 0), 0u);

  for (int64_t point = 1; point <= 5; ++point) {
    SCOPED_TRACE("GPLLLE allocation " + std::to_string(point));
    lp::ReleaseParameterSets();
    lp::testing::fail_allocation(point, 12);
    SiteLle f = lle_site(40.0);
    log.clear();
    f.call(1);
    lp::testing::fail_allocation(0);
    EXPECT_EQ(f.status, 4);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "Allocation  failure: pLLE_par/GPLLLE. System Error Code = 12.\n");
    EXPECT_EQ(f.kll[0], -7.0);
  }
  for (int64_t point = 1; point <= 7; ++point) {
    SCOPED_TRACE("GPL3PF allocation " + std::to_string(point));
    lp::ReleaseParameterSets();
    lp::testing::fail_allocation(point, 12);
    Site3 f;
    f.stream = stream_;
    f.x1 = kLiquid;
    f.x2 = {0.004, 0.004, 0.992};
    f.y = {0.2, 0.7, 0.1};
    log.clear();
    f.call(1);
    lp::testing::fail_allocation(0);
    EXPECT_EQ(f.status, 4);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "Allocation  failure: pFlash3_par. System Error Code = 12.\n");
    EXPECT_EQ(f.k1[0], -7.0);
  }
}

// ---- GPL3PFKC: the same flash, liquids named by density or by key components ----

std::string key_name(const std::string& id) { return id + std::string(40 - id.size(), ' '); }

struct Site3Kc : Site3 {
  std::string method = "Density";
  std::string keys;  // 40 characters per name
  int64_t nkeys = 0;

  void name_keys(const std::vector<std::string>& ids) {
    keys.clear();
    for (const std::string& id : ids) keys += key_name(id);
    nkeys = static_cast<int64_t>(ids.size());
  }
  void call(int64_t icall) {
    GPL3PFKC(&t, &p, x1.data(), &n, x2.data(), &n, y.data(), &n, &beta1, &beta2, k1.data(), &n,
             k2.data(), &n, &h1, &h2, &hv, &rho1, &rho2, &rhom1, &rhom2, &rhomv, &mw1, &mw2, &mwv,
             &relaxation, method.data(), keys.data(), &nkeys, &setno, &absent1, &absent2, &status,
             &stream, w.data(), nullptr, &icall, method.size(), 40);
  }
};

// Everything a three-phase call hands back, W without its set number.
std::vector<double> returned(const Site3& s) {
  std::vector<double> all = {s.p,
                             s.beta1,
                             s.beta2,
                             s.h1,
                             s.h2,
                             s.hv,
                             s.rho1,
                             s.rho2,
                             s.rhom1,
                             s.rhom2,
                             s.rhomv,
                             s.mw1,
                             s.mw2,
                             s.mwv,
                             s.absent1,
                             s.absent2,
                             static_cast<double>(s.status)};
  for (const auto* v : {&s.x1, &s.x2, &s.y, &s.k1, &s.k2})
    all.insert(all.end(), v->begin(), v->end());
  for (std::size_t k = 0; k < s.w.size(); ++k)
    if (k != 16) all.push_back(s.w[k]);
  return all;
}

void expect_same_sets(double a, double b, double rel) {
  const lp::LocalParameterSet* sa = lp::find_parameter_set(a);
  const lp::LocalParameterSet* sb = lp::find_parameter_set(b);
  ASSERT_NE(sa, nullptr);
  ASSERT_NE(sb, nullptr);
  for (int c = 0; c < lp::kComponentCount; ++c) {
    const auto& ca = sa->components[static_cast<std::size_t>(c)];
    const auto& cb = sb->components[static_cast<std::size_t>(c)];
    ASSERT_EQ(ca.has_value(), cb.has_value()) << "component " << c;
    if (!ca) continue;
    for (int64_t L = 1; L <= ca->phases(); ++L)
      for (int64_t i = 1; i <= ca->components(); ++i)
        for (int64_t k = 1; k <= ca->coefficients(); ++k)
          EXPECT_NEAR((*cb)(L, i, k), (*ca)(L, i, k), rel * std::abs((*ca)(L, i, k)) + 1e-300)
              << "component " << c << " (" << L << "," << i << "," << k << ")";
  }
}

void expect_same_returns(const Site3& base, const Site3& variant, double rel) {
  const std::vector<double> a = returned(base), b = returned(variant);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k)
    EXPECT_NEAR(b[k], a[k], rel * std::abs(a[k])) << "returned value " << k;
}

class KeyComponents : public LiquidPair {
 protected:
  // The workspace block belongs to a data manager that every test resets.
  void SetUp() override {
    LiquidPair::SetUp();
    lp::workspace_testing::forget();
  }
  void TearDown() override {
    lp::workspace_testing::forget();
    LiquidPair::TearDown();
  }
  Site3 three_phase(double t) const {
    Site3 s;
    s.stream = stream_;
    s.t = t;
    const props::LiquidSplit l = split(t, s.p);
    s.x1 = l.x1;
    s.x2 = l.x2;
    s.y = {0.2, 0.7, 0.1};
    return s;
  }
  Site3Kc variant_of(const Site3& s) const {
    Site3Kc v;
    static_cast<Site3&>(v) = s;
    return v;
  }
};

// With "Density" (and anything after its seventh character) the variant makes
// every decision of GPL3PF over a sweep across the density crossing, and
// stores the same model, apart from the unit path's rounding.
TEST_F(KeyComponents, DensityIdentificationIsThatOfTheBaseProcedure) {
  Site3 base = three_phase(40.0);
  Site3Kc kc = variant_of(base);
  kc.method = "Density, as the base procedure";
  double option31 = 1.0;
  standin::set_option(31, 0, option31);
  base.call(1);
  kc.call(1);
  ASSERT_TRUE(base.ok());
  ASSERT_TRUE(kc.ok());
  expect_same_returns(base, kc, 1e-12);
  int flips = 0;
  for (double t = 40.0; t <= 90.0; t += 5.0) {
    SCOPED_TRACE("T = " + std::to_string(t));
    standin::set_option(31, 0, option31 += 1.0);
    base.t = kc.t = t;
    base.call(0);
    kc.call(0);
    ASSERT_TRUE(base.ok());
    flips += base.status == 2;
    expect_same_returns(base, kc, 1e-12);
    expect_same_sets(base.setno, kc.setno, 1e-12);
  }
  EXPECT_GE(flips, 1) << "the sweep crosses the densities";
}

// Liquid 2 is the liquid rich in the key component: a lone liquid 1 rich in
// toluene is renamed liquid 2, with the flip warning and every quantity
// exchanged; names that match no component never flip two liquids and name
// a lone liquid liquid 1.
TEST_F(KeyComponents, LiquidTwoIsTheLiquidRichInTheKeys) {
  GPIOUT = 2;
  split_record.scripted = true;
  split_record.rc = 2;  // stays one liquid
  split_record.x1 = split_record.x2 = {0, 0, 0};
  Site3Kc s = variant_of(three_phase(60.0));
  s.method = "Keys";
  s.name_keys({"TOLUENE"});
  s.x1 = {0.1, 0.1, 0.8};
  s.x2 = {0.1, 0.1, 0.8};
  s.beta1 = 0.6;
  s.beta2 = 0.0;
  s.call(1);
  ASSERT_TRUE(s.ok());
  s.beta1 = 0.6;
  s.beta2 = 0.0;
  s.x1 = {0.1, 0.1, 0.8};
  log.clear();
  s.call(0);
  ASSERT_EQ(s.status, 2);
  EXPECT_TRUE(log.contains("pFlash3_par-W-Liquid phases have flipped around"));
  EXPECT_EQ(s.beta1, 0.0);
  EXPECT_EQ(s.beta2, 0.6);
  EXPECT_NEAR(s.x2[2], 0.8, 1e-12) << "the toluene-rich liquid is liquid 2";
  EXPECT_EQ(s.absent1, 0.1);
  EXPECT_EQ(s.absent2, 0.0);
  EXPECT_FALSE(log.contains("Liquid phase split established"));
  EXPECT_FALSE(log.contains("Single Liquid phase established"));

  // Keys that name nothing: two real liquids keep their names at every
  // temperature, although their densities cross.
  split_record.scripted = false;
  GPIOUT = 0;
  Site3Kc none = variant_of(three_phase(40.0));
  none.method = "Keys";
  none.name_keys({"NOTHERE", "ALSONOT"});
  double option31 = 1.0;
  standin::set_option(31, 0, option31);
  none.call(1);
  ASSERT_TRUE(none.ok());
  const bool water_rich_first = none.x1[0] > 0.5;
  for (double t = 40.0; t <= 90.0; t += 10.0) {
    standin::set_option(31, 0, option31 += 1.0);
    none.t = t;
    none.call(0);
    ASSERT_EQ(none.status, 1) << "T = " << t;
    EXPECT_EQ(none.x1[0] > 0.5, water_rich_first) << "T = " << t;
  }
  // A lone liquid 2 has none of the keys: it becomes liquid 1.
  split_record.scripted = true;
  none.beta1 = 0.0;
  none.beta2 = 0.7;
  none.call(0);
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.beta1, 0.7);
  EXPECT_EQ(none.absent1, 0.0);
  EXPECT_EQ(none.absent2, 0.1);
}

// A split check that fails (return code 3 and above) is a warning at every
// print level, and the liquid stays one phase.
TEST_F(KeyComponents, FailedSplitCheckWarnsAndKeepsOneLiquid) {
  for (int64_t rc : {3, 4, 5}) {
    SCOPED_TRACE("rc " + std::to_string(rc));
    lp::ReleaseParameterSets();
    split_record.scripted = true;
    split_record.rc = rc;
    split_record.x1 = split_record.x2 = {0, 0, 0};
    Site3Kc s = variant_of(three_phase(60.0));
    s.x1 = kLiquid;
    s.x2 = kLiquid;
    s.beta1 = 0.6;
    s.beta2 = 0.0;
    log.clear();
    s.call(1);
    EXPECT_EQ(s.status, 2);
    EXPECT_TRUE(
        log.contains("pFlash3kc_par: Warning LL phase split check failed (Return code "
                     "from FLSH_LLSHYB is " +
                     std::to_string(rc) + ").\nAssuming only one liquid phase.\n"));
    EXPECT_EQ(s.absent1, 0.0);
    EXPECT_EQ(s.absent2, 0.1);
  }
}

// The sampler's results pass through the GPLAWS block while the host moves
// its blocks on every allocation and between calls: the results are those of
// a host that never moves anything, nothing is written outside a block, and
// the block holds the molar weights the set keeps.
TEST_F(KeyComponents, ResultsDoNotDependOnWhereTheBlocksAre) {
  const auto run = [&](bool moving) {
    lp::ReleaseParameterSets();
    standin::dms_move_blocks_on_allocation(moving);
    Site3Kc s = variant_of(three_phase(60.0));
    std::vector<std::vector<double>> seen;
    for (int64_t icall : {1, 0, 0}) {
      if (moving) standin::dms_move_all_blocks();
      s.call(icall);
      EXPECT_TRUE(s.ok());
      seen.push_back(returned(s));
      s.t += 7.0;
    }
    standin::dms_move_blocks_on_allocation(false);
    return seen;
  };
  const int64_t blocks = standin::dms_blocks_in_use();
  const auto still = run(false);
  const auto moved = run(true);
  EXPECT_EQ(moved, still);
  EXPECT_EQ(standin::dms_overruns(), 0);
  EXPECT_EQ(standin::dms_blocks_in_use(), blocks + 1) << "the GPLAWS block alone stays";
  lp::WorkspaceIndices at{};
  lp::workspace_vectors(3, 99, at);
  const lp::LocalParameterSet* set = lp::find_parameter_set(1.0);
  ASSERT_NE(set, nullptr);
  for (int64_t i = 1; i <= 3; ++i)
    EXPECT_EQ(lp::plex::real(at[20] + i - 1), (*(*set)[lp::Component::AMW])(1, i, 1));
}

// A refused allocation at each point (the GPLAWS block, the split check's
// block, the sampler's, the set's) fails the call with its message and leaves
// nothing behind in the host's work array.
TEST_F(KeyComponents, FailedAllocationsLeakNothing) {
  const int64_t blocks = standin::dms_blocks_in_use();
  const std::string text = "Allocation failure in gpl3pfkc, system error code = 12";
  for (int64_t point = 1; point <= 4; ++point) {
    SCOPED_TRACE("host allocation " + std::to_string(point));
    lp::ReleaseParameterSets();
    int64_t release = 2, n = 3;
    lp::WorkspaceIndices at{};
    lp::workspace_vectors(n, release, at);
    Site3Kc s = variant_of(three_phase(60.0));
    s.x2 = s.x1;
    s.beta2 = 0.0;  // one liquid: the split check runs
    log.clear();
    standin::dms_fail_allocation(point);
    s.call(1);
    standin::dms_fail_allocation(0);
    EXPECT_EQ(s.status, 4);
    EXPECT_EQ(s.k1[0], -7.0);
    EXPECT_EQ(standin::dms_blocks_in_use() - (lp::workspace_testing::state().allocated ? 1 : 0),
              blocks);
    EXPECT_FALSE(log.errors().empty());
  }
  for (int64_t point = 1; point <= 7; ++point) {
    SCOPED_TRACE("set allocation " + std::to_string(point));
    lp::ReleaseParameterSets();
    lp::testing::fail_allocation(point, 12);
    Site3Kc s = variant_of(three_phase(60.0));
    log.clear();
    s.call(1);
    lp::testing::fail_allocation(0);
    EXPECT_EQ(s.status, 4);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], text + "\n");
    EXPECT_EQ(standin::dms_blocks_in_use(), blocks + 1);
  }
}

// ---- GPLLLEKC on GPLLLE --------------------------------------------------------------

struct SiteLleKc : SiteLle {
  std::string method = "Density";
  std::string keys;
  int64_t nkeys = 0;
  double absent1 = -7, absent2 = -7;

  void call(int64_t icall) {
    GPLLLEKC(&t, &p, x1.data(), &n, x2.data(), &n, &beta1, &beta2, kll.data(), nullptr, &h1, &h2,
             &rho1, &rho2, &rhom1, &rhom2, &mw1, &mw2, method.data(), keys.data(), &nkeys, &setno,
             &absent1, &absent2, &status, &stream, w.data(), nullptr, &icall, method.size(), 40);
  }
  // What GPLLLE returns too, without the set number.
  std::vector<double> shared_outputs() const {
    std::vector<double> all = outputs();
    all.erase(all.begin() + 10);     // setno
    all.erase(all.end() - 17 + 16);  // W(17)
    return all;
  }
};

std::vector<double> shared_outputs(const SiteLle& s) {
  SiteLleKc k;
  static_cast<SiteLle&>(k) = s;
  return k.shared_outputs();
}

TEST_F(KeyComponents, LiquidLiquidDensityIdentificationIsThatOfTheBaseProcedure) {
  SiteLle base = lle_site(40.0);
  SiteLleKc kc;
  static_cast<SiteLle&>(kc) = base;
  double option31 = 1.0;
  standin::set_option(31, 0, option31);
  base.call(1);
  kc.call(1);
  int flips = 0;
  for (double t = 40.0; t <= 90.0; t += 5.0) {
    SCOPED_TRACE("T = " + std::to_string(t));
    standin::set_option(31, 0, option31 += 1.0);
    base.t = kc.t = t;
    base.call(0);
    kc.call(0);
    ASSERT_TRUE(base.ok());
    EXPECT_EQ(kc.status, base.status);
    flips += base.status == 2;
    const std::vector<double> a = shared_outputs(base), b = kc.shared_outputs();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k)
      EXPECT_NEAR(b[k], a[k], 1e-12 * std::abs(a[k])) << "returned value " << k;
    expect_same_sets(base.setno, kc.setno, 1e-12);
    EXPECT_EQ(kc.absent1, 0.0);
    EXPECT_EQ(kc.absent2, 0.0);
  }
  EXPECT_EQ(flips, 1);
}

// Keys that name nothing: a lone liquid 2 is named liquid 1 and the markers
// say so; a failed split check warns at print level 0 in the variant's words.
TEST_F(KeyComponents, LiquidLiquidKeysAndFailedSplitCheck) {
  split_record.scripted = true;
  split_record.rc = 5;
  split_record.x1 = split_record.x2 = {0, 0, 0};
  SiteLleKc s;
  static_cast<SiteLle&>(s) = lle_site(40.0);
  s.method = "Key";
  s.keys = key_name("NOTHERE");
  s.nkeys = 1;
  s.beta1 = 0.0;
  s.beta2 = 0.8;
  log.clear();
  s.call(1);
  ASSERT_EQ(s.status, 2);
  EXPECT_TRUE(
      log.contains("pLLEkc_par: Warning LL phase split check failed (Return code from "
                   "FLSH_LLSHYB is 5).\nAssuming only one liquid phase.\n"));
  EXPECT_EQ(s.beta1, 0.8);
  EXPECT_EQ(s.beta2, 0.0);
  EXPECT_EQ(s.absent1, 0.0);
  EXPECT_EQ(s.absent2, 0.1);

  for (int64_t point = 1; point <= 5; ++point) {
    SCOPED_TRACE("set allocation " + std::to_string(point));
    lp::ReleaseParameterSets();
    lp::testing::fail_allocation(point, 12);
    SiteLleKc f;
    static_cast<SiteLle&>(f) = lle_site(40.0);
    log.clear();
    f.call(1);
    lp::testing::fail_allocation(0);
    EXPECT_EQ(f.status, 4);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "Allocation failure in gplllekc, system error code = 12\n");
    EXPECT_EQ(f.kll[0], -7.0);
  }
}

// ---- bad input: nothing stored that is not a number ---------------------------

bool all_finite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

Site3 three_phase_site(int64_t stream) {
  Site3 s;
  s.stream = stream;
  s.x1 = kLiquid;
  s.x2 = {0.004, 0.004, 0.992};
  s.y = {0.2, 0.7, 0.1};
  return s;
}

// A three-component stream handed two components throughout: the host
// refuses to reorder them (SAISAO and SAIASO have no status), so the call must
// fail before it samples, and the sets made earlier stay as they were.
TEST_F(LiquidPair, ComponentCountTheStreamDoesNotHaveIsRefused) {
  Site3 s3 = three_phase_site(stream_);
  s3.call(1);
  ASSERT_TRUE(s3.ok());
  SiteLle lle = lle_site(40.0);
  lle.call(1);
  ASSERT_TRUE(lle.ok());
  const std::vector<double> before = lptest::stored_coefficients();
  // A refit is refused already because the set holds three components; the
  // creation is where the count itself must be caught.
  for (const int64_t icall : {1, 0}) {
    SCOPED_TRACE("ICALL " + std::to_string(icall));
    const std::string expected =
        icall == 1 ? "-F-The stream holds 3 components; the call passes 2" : "-F-";
    Site3 short3 = s3;
    short3.n = 2;
    log.clear();
    short3.call(icall);
    EXPECT_EQ(short3.status, 4);
    ASSERT_FALSE(log.errors().empty());
    EXPECT_EQ(log.errors().back().rfind("pFlash3_par" + expected, 0), 0u) << log.errors().back();
    EXPECT_EQ(short3.k1, s3.k1);

    SiteLle short_lle = lle;
    short_lle.n = short_lle.nk = 2;
    log.clear();
    short_lle.call(icall);
    EXPECT_EQ(short_lle.status, 4);
    ASSERT_FALSE(log.errors().empty());
    EXPECT_NE(log.errors().back().find(expected), std::string::npos) << log.errors().back();
    EXPECT_EQ(lptest::stored_coefficients(), before);
    EXPECT_EQ(lp::parameter_set_count(), 2);
  }
}

// GPL3PF with relaxation on and W(20) corrupted between calls: the refit is
// the unrelaxed one, finite, and the history restarts.
TEST_F(LiquidPair, CorruptedRelaxationFactorRestartsTheHistory) {
  const double inf = std::numeric_limits<double>::infinity();
  auto road = [&](double factor) {
    lp::ReleaseParameterSets();
    Site3 s = three_phase_site(stream_);
    s.relaxation = 1;
    s.call(1);
    s.call(0);
    EXPECT_TRUE(s.ok());
    s.w[19] = factor;
    s.t = 62.0;
    s.call(0);
    EXPECT_TRUE(s.ok()) << s.status;
    return s;
  };
  const Site3 intact = road(0.0);
  for (const double factor : {std::nan(""), inf, -inf, 1e300, -1.0}) {
    SCOPED_TRACE(factor);
    const Site3 s = road(factor);
    EXPECT_EQ(s.w[19], 0.0);
    EXPECT_EQ(s.w[17], 62.0);
    EXPECT_EQ(s.w[18], 62.0);
    EXPECT_TRUE(all_finite(lptest::stored_coefficients()));
    EXPECT_EQ(s.k1, intact.k1);
    EXPECT_EQ(s.k2, intact.k2);
  }
}

// At finite states where the host's properties are not finite, a creation
// or a refit is refused with the state named, and the sets are kept.
TEST_F(LiquidPair, ExtremeStatesAreRefusedAndTheSetKept) {
  Site3 s = three_phase_site(stream_);
  s.call(1);
  s.call(0);
  ASSERT_TRUE(s.ok());
  const std::vector<double> before = lptest::stored_coefficients();
  const struct { double t, p; } states[] = {{-273.14, 1.5}, {1e300, 1.5}, {60.0, 1e300}};
  for (const auto& state : states) {
    for (const int64_t icall : {0, 1}) {
      SCOPED_TRACE("T = " + std::to_string(state.t) + " ICALL " + std::to_string(icall));
      Site3 bad = s;
      bad.t = state.t;
      bad.p = state.p;
      log.clear();
      bad.call(icall);
      EXPECT_EQ(bad.status, 4);
      ASSERT_FALSE(log.errors().empty());
      EXPECT_EQ(log.errors().back().rfind("pFlash3_par-F-The local model is not finite at T = ", 0),
                0u)
          << log.errors().back();
      EXPECT_EQ(bad.k1, s.k1);
      EXPECT_EQ(lptest::stored_coefficients(), before);
      EXPECT_EQ(lp::parameter_set_count(), 1);
    }
  }
}

}  // namespace
