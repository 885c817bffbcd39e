// The typical road end to end through the stand-in host: GPL2PF fits a
// two-phase stream, the evaluation procedures read the set back, and the
// local model is held against the rigorous property system it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/host_services.h"
#include "standin/props.h"
#include "standin/support.h"
#include "store/parameter_set.h"

namespace {

namespace props = standin::props;
using props::Method;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One call site of the host: every argument of GPL2PF and the history W.
struct Site {
  double t = 0, p = 0;
  std::vector<double> x, y;
  double lf = 0.5;
  std::vector<double> k;
  int64_t nk = 0;
  double h_liquid = kNaN, h_vapour = kNaN, rho_liquid = kNaN, rho_vapour = kNaN;
  double mw_liquid = kNaN, mw_vapour = kNaN;
  int64_t relaxation = 0;
  double setno = 0;
  int64_t status = 0;
  int64_t stream = 0;
  std::array<double, 5> w{};

  void call(int64_t icall) {
    const auto n = static_cast<int64_t>(x.size());
    const auto ny = static_cast<int64_t>(y.size());
    k.resize(x.size(), kNaN);
    nk = n;
    GPL2PF(&t, &p, x.data(), &n, y.data(), &ny, &lf, k.data(), &nk, &h_liquid, &h_vapour,
           &rho_liquid, &rho_vapour, &mw_liquid, &mw_vapour, &relaxation, &setno, &status, &stream,
           w.data(), nullptr, &icall);
  }
  bool ok() const { return status == 1 || status == 2; }
  double t_k() const { return t + 273.15; }
  double p_pa() const { return p * 1e5; }
};

// What the evaluation procedures give from a set at (T, P).
struct Evaluated {
  std::vector<double> k, dk_dt, dk_dp;
  double h_liquid = kNaN, h_vapour = kNaN, rho_liquid = kNaN, rho_vapour = kNaN;
  double mw_liquid = kNaN, mw_vapour = kNaN;
  int64_t status = 0;
};

Evaluated evaluate(double setno, double t, double p, const std::vector<double>& x,
                   const std::vector<double>& y) {
  Evaluated e;
  const auto n = static_cast<int64_t>(x.size());
  const int64_t liquid = 1, both = 4, value = 0;
  const int64_t nderiv = n;
  std::vector<double> deriv(static_cast<std::size_t>(n * (n + 3)), kNaN);
  e.k.assign(x.size(), kNaN);
  GPP0KX(&t, &p, &setno, &liquid, e.k.data(), &n, &e.status, nullptr, deriv.data(), &nderiv,
         nullptr, &both);
  e.dk_dt.assign(deriv.begin(), deriv.begin() + n);
  e.dk_dp.assign(deriv.begin() + n, deriv.begin() + 2 * n);
  const int64_t one = 1;
  GPPLEX(&t, x.data(), &n, &setno, &liquid, &e.h_liquid, &e.status, nullptr, deriv.data(), &one,
         nullptr, &value);
  GPPVEX(&t, &p, y.data(), &n, &setno, &e.h_vapour, &e.status, nullptr, deriv.data(), &one, nullptr,
         &value);
  GPPLDX(&t, &setno, &liquid, &e.rho_liquid, &e.status, nullptr, deriv.data(), &one, nullptr,
         &value);
  GPPVMX(&t, &p, &setno, &e.rho_vapour, &e.status, nullptr, deriv.data(), &one, nullptr, &value);
  GPP0WX(x.data(), &n, &setno, &e.mw_liquid, &e.status, nullptr, deriv.data(), &one, nullptr,
         &value);
  GPP0WX(y.data(), &n, &setno, &e.mw_vapour, &e.status, nullptr, deriv.data(), &one, nullptr,
         &value);
  return e;
}

std::vector<double> normalised(std::vector<double> z) {
  double s = 0;
  for (double v : z) s += v;
  for (double& v : z) v /= s;
  return z;
}

// A rigorous isothermal flash of z (successive substitution from Wilson's
// K-values with Rachford-Rice), to give the tests compositions in equilibrium.
struct Equilibrium {
  std::vector<double> x, y;
  double vapour_fraction = 0;
};

Equilibrium pt_flash(Method method, double t_k, double p_pa, const std::vector<int64_t>& comps,
                     const std::vector<std::string>& names, const std::vector<double>& z) {
  const std::size_t n = z.size();
  std::vector<double> k(n);
  for (std::size_t i = 0; i < n; ++i) {
    const props::ComponentData& c = *props::find_component(names[i]);
    k[i] = c.pc / p_pa * std::exp(5.373 * (1 + c.omega) * (1 - c.tc / t_k));
  }
  Equilibrium e;
  e.x.resize(n);
  e.y.resize(n);
  for (int iteration = 0; iteration < 500; ++iteration) {
    double lo = 0, hi = 1;
    for (int bisection = 0; bisection < 200; ++bisection) {
      const double beta = 0.5 * (lo + hi);
      double f = 0;
      for (std::size_t i = 0; i < n; ++i) f += z[i] * (k[i] - 1) / (1 + beta * (k[i] - 1));
      (f > 0 ? lo : hi) = beta;
    }
    e.vapour_fraction = 0.5 * (lo + hi);
    for (std::size_t i = 0; i < n; ++i) {
      e.x[i] = z[i] / (1 + e.vapour_fraction * (k[i] - 1));
      e.y[i] = k[i] * e.x[i];
    }
    e.x = normalised(e.x);
    e.y = normalised(e.y);
    const props::KValues rigorous = props::rigorous_k_values(method, t_k, p_pa, comps, e.x, e.y);
    double change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      change = std::max(change, std::abs(rigorous.k[i] / k[i] - 1));
      k[i] = rigorous.k[i];
    }
    if (change < 1e-12) break;
  }
  return e;
}

const std::vector<std::string> kGasAndOil = {"N2",       "CO2",      "METHANE",  "ETHANE",
                                             "PROPANE",  "N-BUTANE", "N-PENTAN", "N-HEXANE",
                                             "N-HEPTAN", "N-DECANE"};
const std::vector<double> kGasAndOilFeed = {0.02, 0.03, 0.30, 0.08, 0.07,
                                            0.06, 0.05, 0.08, 0.11, 0.20};

class Flash2Road : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    standin::set_report_quiet(true);
    GPIOUT = 0;
    lp::ReleaseParameterSets();
  }
  void TearDown() override {
    lp::ReleaseParameterSets();
    standin::reset();
  }

  // A two-phase stream in equilibrium at (t, p) in host units.
  Site two_phase_site(Method method, double t, double p) {
    Site s;
    s.stream = props::make_stream(kGasAndOil, method);
    s.t = t;
    s.p = p;
    comps_.clear();
    for (std::size_t i = 1; i <= kGasAndOil.size(); ++i) comps_.push_back(int64_t(i));
    const Equilibrium e = pt_flash(method, s.t_k(), s.p_pa(), comps_, kGasAndOil, kGasAndOilFeed);
    s.x = e.x;
    s.y = e.y;
    s.lf = 1 - e.vapour_fraction;
    return s;
  }

  std::vector<int64_t> comps_;
};

// The Overview's road: ICALL = 1 creates set 1 and returns values that the
// evaluation procedures give again from the stored set, K-values to the bit;
// the next call initialises and refits in place.
TEST_F(Flash2Road, ReturnedValuesAreThoseOfTheStoredSet) {
  Site s = two_phase_site(Method::PengRobinson, 30.0, 25.0);
  ASSERT_GT(s.lf, 0.2);
  ASSERT_LT(s.lf, 0.8);
  s.w = {0, 0, 0, 0, 0};
  s.call(1);
  ASSERT_TRUE(s.ok()) << s.status;
  EXPECT_EQ(s.setno, 1.0);
  EXPECT_EQ(s.w[1], 1.0);
  EXPECT_EQ(s.w[0], 999.0);

  for (int icall : {1, 0}) {
    if (icall == 0) {
      s.call(0);
      ASSERT_TRUE(s.ok());
      EXPECT_EQ(s.w[0], 0.0) << "the initialising call clears the mark";
      EXPECT_EQ(s.setno, 1.0) << "a refit at the same state does not move the model";
      EXPECT_EQ(lp::parameter_set_count(), 1);
    }
    const Evaluated e = evaluate(s.setno, s.t, s.p, s.x, s.y);
    ASSERT_EQ(e.status, 0);
    for (std::size_t i = 0; i < s.x.size(); ++i) {
      EXPECT_EQ(e.k[i], s.k[i]) << "K of component " << i + 1 << " after ICALL " << icall;
    }
    EXPECT_NEAR(e.h_liquid, s.h_liquid, 1e-13 * std::abs(s.h_liquid));
    EXPECT_NEAR(e.h_vapour, s.h_vapour, 1e-13 * std::abs(s.h_vapour));
    EXPECT_NEAR(e.rho_liquid, s.rho_liquid, 1e-13 * s.rho_liquid);
    EXPECT_NEAR(e.rho_vapour, s.rho_vapour, 1e-13 * s.rho_vapour);
    EXPECT_NEAR(e.mw_liquid, s.mw_liquid, 1e-13 * s.mw_liquid);
    EXPECT_NEAR(e.mw_vapour, s.mw_vapour, 1e-13 * s.mw_vapour);
  }
}

// With Peng-Robinson the local K-values equal the rigorous ones at the fit
// point, and their T and P slopes match the rigorous slopes (the P slope is a
// secant over 0.1 % of P, hence the looser tolerance) except where the
// sampler clamps the temperature coefficient.
TEST_F(Flash2Road, LocalKValuesMatchTheRigorousOnesAndTheirSlopes) {
  Site s = two_phase_site(Method::PengRobinson, 30.0, 25.0);
  s.call(1);
  ASSERT_TRUE(s.ok());
  const Evaluated e = evaluate(s.setno, s.t, s.p, s.x, s.y);
  const props::KValues rigorous =
      props::rigorous_k_values(Method::PengRobinson, s.t_k(), s.p_pa(), comps_, s.x, s.y);
  // Central differences of the rigorous K-values, independent of the analytic slopes.
  const double dt = 1e-3, dp = 1e-4;  // K, bar
  const auto k_at = [&](double t_k, double p_pa) {
    return props::rigorous_k_values(Method::PengRobinson, t_k, p_pa, comps_, s.x, s.y).k;
  };
  const auto k_up_t = k_at(s.t_k() + dt, s.p_pa()), k_down_t = k_at(s.t_k() - dt, s.p_pa());
  const auto k_up_p = k_at(s.t_k(), (s.p + dp) * 1e5), k_down_p = k_at(s.t_k(), (s.p - dp) * 1e5);
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    SCOPED_TRACE(kGasAndOil[i]);
    EXPECT_NEAR(s.k[i] / rigorous.k[i], 1.0, 1e-12);
    const double fd_t = (k_up_t[i] - k_down_t[i]) / (2 * dt);
    const double fd_p = (k_up_p[i] - k_down_p[i]) / (2 * dp);
    EXPECT_NEAR(rigorous.dk_dt[i], fd_t, 1e-6 * std::abs(fd_t) + 1e-12);
    // The sampler keeps B of ln(K P) = A + B/T within -1e5 .. -100: a K-value
    // that falls with temperature (nitrogen here) gets the slope of B = -100.
    const double b = std::clamp(-fd_t * s.t_k() * s.t_k() / s.k[i], -1e5, -100.0);
    const double expected_t = -b * s.k[i] / (s.t_k() * s.t_k());
    EXPECT_NEAR(e.dk_dt[i], expected_t, 1e-6 * std::abs(expected_t) + 1e-12);
    EXPECT_NEAR(e.dk_dp[i], fd_p, 2e-3 * std::abs(s.k[i] / s.p));
  }
}

// With the ideal method ln(K P) is exactly A + B/T: the local K model holds
// over a wide temperature range, and over pressure up to the sampler's secant.
TEST_F(Flash2Road, IdealKModelHoldsOverAWideRange) {
  Site s = two_phase_site(Method::Ideal, 60.0, 8.0);
  s.call(1);
  ASSERT_TRUE(s.ok());
  const int64_t n = static_cast<int64_t>(s.x.size()), liquid = 1, value = 0;
  for (double t = -40.0; t <= 250.0; t += 10.0) {
    for (double p : {0.5, 2.0, 8.0, 20.0, 60.0}) {
      std::vector<double> k(s.x.size());
      int64_t status = 0;
      GPP0KX(&t, &p, &s.setno, &liquid, k.data(), &n, &status, nullptr, nullptr, &n, nullptr,
             &value);
      const props::KValues rigorous =
          props::rigorous_k_values(Method::Ideal, t + 273.15, p * 1e5, comps_, s.x, s.y);
      for (std::size_t i = 0; i < k.size(); ++i) {
        EXPECT_NEAR(k[i] / rigorous.k[i], 1.0, 1.01e-3 * std::abs(p - s.p) / s.p + 1e-11)
            << kGasAndOil[i] << " at T = " << t << " C, P = " << p << " bar";
      }
    }
  }
}

// An all-liquid stream whose pressure is marked as not given: the
// initialising call takes the bubble pressure and the incipient vapour of the
// rigorous flash.
TEST_F(Flash2Road, AllLiquidStreamGetsTheBubblePointOfTheRigorousFlash) {
  const std::vector<std::string> names = {"PROPANE",  "N-BUTANE", "N-PENTAN",
                                          "N-HEXANE", "BENZENE",  "TOLUENE"};
  Site s;
  s.stream = props::make_stream(names, Method::PengRobinson);
  s.t = 60.0;
  s.p = 0.001234;
  s.x = {0.10, 0.15, 0.20, 0.25, 0.10, 0.20};
  s.y = s.x;  // meaningless for an all-liquid stream, but it must normalise
  s.lf = 1.0;
  s.call(1);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.p, 0.001234) << "only the initialising call replaces the pressure";

  s.call(0);
  ASSERT_TRUE(s.ok());
  const std::vector<int64_t> comps = {1, 2, 3, 4, 5, 6};
  const props::BubblePoint bubble =
      props::bubble_pressure(Method::PengRobinson, s.t_k(), comps, s.x, 1e-8);
  ASSERT_EQ(bubble.rc, 0);
  EXPECT_NEAR(s.p, bubble.p * 1e-5, 1e-7 * s.p);
  double sum_kx = 0;
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    EXPECT_NEAR(s.y[i], bubble.y[i], 1e-7) << names[i];
    sum_kx += s.k[i] * s.x[i];
  }
  EXPECT_NEAR(sum_kx, 1.0, 1e-7) << "the local K-values put the liquid at its bubble point";
  EXPECT_EQ(s.w[0], 0.0);

  // Later calls keep the host's pressure.
  s.p = 3.0;
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.p, 3.0);
}

// An all-vapour stream: the liquid becomes y/K, each capped at 1, renormalised.
TEST_F(Flash2Road, AllVapourStreamGetsItsIncipientLiquid) {
  Site s = two_phase_site(Method::PengRobinson, 30.0, 25.0);
  s.lf = 0.0;
  s.call(1);
  ASSERT_TRUE(s.ok());
  const std::vector<double> y = s.y;
  s.x.assign(s.x.size(), 0.0);  // repaired from y by the initialising call
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.y, y);
  std::vector<double> expected(s.x.size());
  for (std::size_t i = 0; i < s.x.size(); ++i) expected[i] = std::min(y[i] / s.k[i], 1.0);
  expected = normalised(expected);
  for (std::size_t i = 0; i < s.x.size(); ++i) EXPECT_NEAR(s.x[i], expected[i], 1e-15);
}

// Liquid fractions summing to 0.6: the missing 0.4 counts with 75 kg/kmol in
// the molar weight while the enthalpy is divided by 0.6.
TEST_F(Flash2Road, PartialLiquidCompositionAndEmptyLiquidRepair) {
  Site s = two_phase_site(Method::PengRobinson, 30.0, 25.0);
  s.call(1);
  ASSERT_TRUE(s.ok());
  std::vector<double> x = s.x;
  for (double& v : x) v *= 0.6;
  s.x = x;
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.x, x) << "a two-phase stream's compositions are the host's";
  double mw = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    mw += x[i] * props::find_component(kGasAndOil[i])->mw;
  }
  EXPECT_NEAR(s.mw_liquid, mw + 30.0, 1e-12 * mw);
  const Evaluated e = evaluate(s.setno, s.t, s.p, x, s.y);
  EXPECT_NEAR(s.h_liquid, e.h_liquid, 1e-13 * std::abs(e.h_liquid));

  // A second site whose liquid is all zero at its initialising call gets y.
  Site r = two_phase_site(Method::PengRobinson, 30.0, 25.0);
  r.call(1);
  ASSERT_TRUE(r.ok());
  r.x.assign(r.x.size(), 0.0);
  r.call(0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.x, r.y);
}

// The Part's relaxation sequence: initialised at 350, then 352 and 351; the
// stored K coefficients are the relaxed mix of the fresh and the stored ones,
// while the K-values returned come from the fresh coefficients.
TEST_F(Flash2Road, RelaxationSequence) {
  // Any two-phase compositions will do: the relaxation only needs both phases.
  Site s = two_phase_site(Method::Ideal, 60.0, 8.0);
  s.t = 350.0;
  s.p = 150.0;
  s.lf = 0.5;
  s.relaxation = 1;
  s.w = {0, 0, -1, -1, 0.7};
  s.call(1);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.w[4], 0.7) << "ICALL = 1 keeps the history as it is";
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ((std::array<double, 3>{s.w[2], s.w[3], s.w[4]}), (std::array<double, 3>{350, 350, 0}));

  struct Step {
    double t, d;
  };
  for (const Step step : {Step{352, 0.0}, Step{351, 0.2}, Step{350.5, 0.15}, Step{350, 0.1}}) {
    SCOPED_TRACE("T = " + std::to_string(step.t));
    const lp::CoefficientArray before = *(*lp::find_parameter_set(s.setno))[lp::Component::AKVL];
    s.t = step.t;
    s.call(0);
    ASSERT_TRUE(s.ok());
    EXPECT_NEAR(s.w[4], step.d, 1e-15);

    // A fresh set at the same state, from a call site of its own.
    Site fresh = s;
    fresh.w = {0, 0, 0, 0, 0};
    fresh.relaxation = 0;
    fresh.call(1);
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh.k, s.k);
    const lp::CoefficientArray& unrelaxed =
        *(*lp::find_parameter_set(fresh.setno))[lp::Component::AKVL];
    const lp::CoefficientArray& stored = *(*lp::find_parameter_set(s.setno))[lp::Component::AKVL];
    for (int64_t i = 1; i <= static_cast<int64_t>(s.x.size()); ++i) {
      for (int64_t c = 1; c <= 3; ++c) {
        EXPECT_DOUBLE_EQ(stored(1, i, c),
                         (1 - step.d) * unrelaxed(1, i, c) + step.d * before(1, i, c));
      }
    }
  }

  // Host option 35 at 4 turns relaxation off and leaves the history alone.
  standin::set_option(35, 4);
  const std::array<double, 5> w = s.w;
  s.t = 351;
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.w, w);
}

// Refits report through the sign of the set number whether the model moved.
TEST_F(Flash2Road, RefitAwayFromThePointIsFlaggedAndStored) {
  Site s = two_phase_site(Method::PengRobinson, 30.0, 25.0);
  s.call(1);
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.setno, 1.0);
  s.t = 40.0;
  s.call(0);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.setno, -1.0);
  const Evaluated e = evaluate(s.setno, s.t, s.p, s.x, s.y);
  for (std::size_t i = 0; i < s.x.size(); ++i) EXPECT_EQ(e.k[i], s.k[i]);
  s.call(0);
  EXPECT_EQ(s.setno, 1.0);
}

}  // namespace
