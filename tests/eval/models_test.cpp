// Values of each model family at the cases that pin its formulas, floors and
// normalisation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "eval/deriv_view.h"
#include "eval/k_values.h"
#include "eval/models.h"
#include "eval_support.h"

namespace {

using lp::Component;

class Models : public lptest::EvalTest {
 protected:
  int64_t status = 7;
  const int64_t one = 1, two = 2, value = 0, both = 4, nderiv = 4;
  double deriv[32] = {};
  double d(int64_t r, int64_t c) const { return deriv[(r - 1) + nderiv * (c - 1)]; }
};

TEST_F(Models, VleKValues) {
  const double id = lptest::new_set();
  auto& akvl = lptest::add(id, Component::AKVL, 2, 2, 3);
  // Liquid 1 all zero; liquid 2 with ln(K·P) = 1 - 300/T_K + 0.01·P.
  for (int64_t i = 1; i <= 2; ++i) {
    akvl(2, i, 1) = 1.0;
    akvl(2, i, 2) = -300.0;
    akvl(2, i, 3) = 0.01;
  }
  struct Case {
    double t, p;
    int64_t liquid;
    double k, dk_dt, dk_dp;
  };
  const double kp = std::exp(1.0 - 300.0 / 300.0 + 0.02) / 2.0;
  const double k_cold = std::exp(1.0 - 300.0 + 0.02) / 2.0;
  const double k_vacuum = 1.0 / 1.0000000000000002e-10;
  const std::vector<Case> cases = {
      {25.0, 2.0, 1, 0.5, 0.0, -0.25},
      {26.85, 2.0, 2, kp, 300.0 * kp / (300.0 * 300.0), (0.01 - 0.5) * kp},
      // Below absolute zero the model is evaluated at T_K = 1.
      {-300.0, 2.0, 2, k_cold, 300.0 * k_cold, (0.01 - 0.5) * k_cold},
      // At P = 0 at the floor of 1e-5 Pa in bar.
      {25.0, 0.0, 1, k_vacuum, 0.0, -k_vacuum * k_vacuum},
  };
  for (const auto& c : cases) {
    double k[2] = {};
    GPP0KX(&c.t, &c.p, &id, &c.liquid, k, &two, &status, nullptr, deriv, &nderiv, nullptr, &both);
    for (int64_t i = 1; i <= 2; ++i) {
      EXPECT_NEAR(k[i - 1], c.k, 1e-14 * c.k) << c.t;
      EXPECT_NEAR(d(i, 1), c.dk_dt, 1e-13 * std::fabs(c.dk_dt)) << c.t;
      EXPECT_NEAR(d(i, 2), c.dk_dp, 1e-13 * std::fabs(c.dk_dp)) << c.t;
      EXPECT_EQ(d(i, 3), 0.0);
      EXPECT_EQ(d(i, 4), 0.0);
    }
  }
  EXPECT_EQ(status, 7);
}

// A few components take a road of their own through GPP0KX; from one
// component to beyond that road, on either liquid (one with exponents out of
// range) and for each ICALL, the bits of the general K-value rows, the
// further columns zero and nothing written outside K(1..N) and the N rows of
// DERIV.
TEST_F(Models, VleKValuesAtFewComponentsHaveTheGeneralBits) {
  const double id = lptest::new_set();
  constexpr int64_t kComponents = 20;
  auto& akvl = lptest::add(id, Component::AKVL, 2, kComponents, 3);
  std::mt19937_64 rng(29);
  for (int64_t L = 1; L <= 2; ++L) {
    for (int64_t i = 1; i <= kComponents; ++i) {
      akvl(L, i, 1) = lptest::uniform(rng, -2.0, 14.0);
      akvl(L, i, 2) = lptest::uniform(rng, -5000.0, 500.0);
      akvl(L, i, 3) = lptest::uniform(rng, -0.01, 0.01);
    }
  }
  // Liquid 2 with exponents out of the normal range, K = 0 and K = inf:
  // such calls leave the few-component road for the general one.
  akvl(2, 3, 2) = -1e6;
  akvl(2, 12, 1) = 800.0;
  constexpr double kSentinel = -777.0;
  const double t = 61.3, p = 7.9;
  for (int64_t n = 1; n <= kComponents; ++n) {
    for (int64_t L = 1; L <= 2; ++L) {
      const int64_t ld = n + 3;
      std::vector<double> k_ref(static_cast<std::size_t>(n)), deriv_ref(ld * 5, kSentinel);
      const lp::DerivView view(deriv_ref.data(), ld);
      lp::vle_k_values(akvl, L, t, p, n, k_ref.data(), &view);
      for (int64_t icall : {int64_t{0}, int64_t{3}, int64_t{4}}) {
        std::vector<double> k(static_cast<std::size_t>(n) + 2, kSentinel), deriv(ld * 5, kSentinel);
        GPP0KX(&t, &p, &id, &L, k.data(), &n, &status, nullptr, deriv.data(), &ld, nullptr, &icall);
        EXPECT_EQ(status, 7);
        for (std::size_t i = 0; i < k.size(); ++i) {
          const double expected =
              icall != 3 && i < static_cast<std::size_t>(n) ? k_ref[i] : kSentinel;
          ASSERT_EQ(std::bit_cast<uint64_t>(k[i]), std::bit_cast<uint64_t>(expected))
              << "n=" << n << " L=" << L << " ICALL=" << icall << " K(" << i + 1 << ")";
        }
        for (std::size_t j = 0; j < deriv.size(); ++j) {
          const double expected = icall != 0 ? deriv_ref[j] : kSentinel;
          ASSERT_EQ(std::bit_cast<uint64_t>(deriv[j]), std::bit_cast<uint64_t>(expected))
              << "n=" << n << " L=" << L << " ICALL=" << icall << " DERIV element " << j;
        }
      }
    }
  }
}

TEST_F(Models, WaterKValueHasTheBitsOfTheComponentKValues) {
  const double id = lptest::new_set();
  auto& akvl = lptest::add(id, Component::AKVL, 1, 1, 3);
  auto& akvw = lptest::add(id, Component::AKVW, 1, 1, 3);
  const double a[3] = {11.3, -4321.7, 0.0037};
  for (int64_t k = 1; k <= 3; ++k) akvl(1, 1, k) = akvw(1, 1, k) = a[k - 1];
  const double t = 87.3, p = 3.7;
  double kx = 0, kw = 0, dx[4] = {}, dw[3] = {};
  GPP0KX(&t, &p, &id, &one, &kx, &one, &status, nullptr, dx, &one, nullptr, &both);
  GPP0KW(&t, &p, &id, &kw, &status, nullptr, dw, &one, nullptr, &both);
  EXPECT_EQ(kx, kw);
  EXPECT_EQ(dx[0], dw[0]);
  EXPECT_EQ(dx[1], dw[1]);
  // And the kernel the flash procedures share gives the same bits.
  double shared = 0;
  lp::k_values_from_coefficients({a, 1}, {a + 1, 1}, {a + 2, 1}, t + 273.15, p, {&shared, 1});
  EXPECT_EQ(shared, kx);
}

TEST_F(Models, LiquidLiquidKValues) {
  const double id = lptest::new_set();
  auto& akll = lptest::add(id, Component::AKLL, 1, 2, 2);
  auto& aklw = lptest::add(id, Component::AKLW, 1, 1, 2);
  for (int64_t i = 1; i <= 2; ++i) {
    akll(1, i, 1) = 1.5;
    akll(1, i, 2) = 0.01;
  }
  aklw(1, 1, 1) = 0.5;
  aklw(1, 1, 2) = -0.002;
  const double t = 50.0;
  double k[2] = {};
  GPPKLL(&t, &id, k, &two, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_DOUBLE_EQ(k[0], 2.0);
  EXPECT_DOUBLE_EQ(k[1], 2.0);
  EXPECT_EQ(d(1, 1), 0.01);
  EXPECT_EQ(d(2, 1), 0.01);
  EXPECT_EQ(d(1, 2), 0.0);
  double kw = 0;
  GPPKLW(&t, &id, &kw, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_DOUBLE_EQ(kw, 0.4);
  EXPECT_EQ(d(1, 1), -0.002);
  EXPECT_EQ(d(1, 2), 0.0);
}

TEST_F(Models, EnthalpiesNormaliseTheComposition) {
  const double id = lptest::new_set();
  auto& ahl = lptest::add(id, Component::AHL, 2, 2, 2);
  lptest::add(id, Component::AHV, 1, 1, 3)(1, 1, 1) = -0.2;
  auto& ahw = lptest::add(id, Component::AHW, 1, 1, 2);
  ahw(1, 1, 1) = 100.0;
  ahw(1, 1, 2) = 2.0;
  // h = (1 + 0.01 T, 3 + 0.02 T) in liquid 1; liquid 2 ten times that.
  for (int64_t L = 1; L <= 2; ++L) {
    ahl(L, 1, 1) = 1.0 * (L == 2 ? 10 : 1);
    ahl(L, 2, 1) = 3.0 * (L == 2 ? 10 : 1);
    ahl(L, 1, 2) = 0.01 * (L == 2 ? 10 : 1);
    ahl(L, 2, 2) = 0.02 * (L == 2 ? 10 : 1);
  }
  const double t = 25.0;
  struct Case {
    std::vector<double> x;
    int64_t liquid;
    double h, dh_dt, dh_dx1, dh_dx2;
  };
  // At 25 °C: h = (1.25, 3.5), H = 2.375 for equal amounts.
  const std::vector<Case> cases = {
      {{0.5, 0.5}, 1, 2.375, 0.015, -1.125, 1.125},
      {{2.0, 2.0}, 1, 2.375, 0.015, -1.125 / 4, 1.125 / 4},
      {{0.5, 0.5}, 2, 23.75, 0.15, -11.25, 11.25},
  };
  for (const auto& c : cases) {
    double h = 0;
    GPPLEX(&t, c.x.data(), &two, &id, &c.liquid, &h, &status, nullptr, deriv, &nderiv, nullptr,
           &both);
    EXPECT_DOUBLE_EQ(h, c.h);
    EXPECT_DOUBLE_EQ(d(1, 1), c.dh_dt);
    EXPECT_DOUBLE_EQ(d(1, 2), c.dh_dx1);
    EXPECT_DOUBLE_EQ(d(1, 3), c.dh_dx2);
    EXPECT_EQ(d(1, 4), 0.0);
    EXPECT_EQ(d(1, 5), 0.0);
  }
  // Nothing to weigh: H keeps its content, every column is 0.
  const double zeros[2] = {0.0, 0.0};
  double h = 42.0;
  for (double& v : deriv) v = 9.0;
  GPPLEX(&t, zeros, &two, &id, &one, &h, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(h, 42.0);
  for (int64_t c = 1; c <= 5; ++c) EXPECT_EQ(d(1, c), 0.0) << c;
  // A composition summing to exactly the threshold counts as nothing too.
  const double tiny[2] = {5e-16, 5e-16};
  GPPLEX(&t, tiny, &two, &id, &one, &h, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(h, 42.0);
  for (int64_t c = 1; c <= 5; ++c) EXPECT_EQ(d(1, c), 0.0) << c;

  // One vapour component: its composition derivative vanishes.
  const double y = 1.0, p = 5.0;
  GPPVEX(&t, &p, &y, &one, &id, &h, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(h, -0.2);
  EXPECT_EQ(d(1, 3), 0.0);
  EXPECT_EQ(d(1, 4), 0.0);
  // No vapour to weigh: H keeps its content, the T and P columns too are 0.
  const double no_vapour = 0.0;
  for (double& v : deriv) v = 9.0;
  GPPVEX(&t, &p, &no_vapour, &one, &id, &h, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(h, -0.2);
  for (int64_t c = 1; c <= 4; ++c) EXPECT_EQ(d(1, c), 0.0) << c;

  GPPWEX(&t, &id, &h, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(h, 150.0);
  EXPECT_EQ(d(1, 1), 2.0);
  EXPECT_EQ(d(1, 2), 0.0);
  EXPECT_EQ(status, 7);
}

TEST_F(Models, DensitiesAndTheirFloors) {
  const double id = lptest::new_set();
  auto& avl = lptest::add(id, Component::AVL, 2, 1, 2);
  auto& avv = lptest::add(id, Component::AVV, 1, 1, 3);
  avl(1, 1, 1) = 0.001;
  avl(2, 1, 1) = 1.0;  // V = 1 + 0.04·25 = 2: density 0.5, floored to 1
  avl(2, 1, 2) = 0.04;
  avv(1, 1, 1) = 0.08314;
  const double t = 25.0;
  double rho = 0;
  GPPLDX(&t, &id, &one, &rho, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_DOUBLE_EQ(rho, 1000.0);
  EXPECT_EQ(d(1, 1), 0.0);
  GPPLDX(&t, &id, &two, &rho, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(rho, 1.0);
  EXPECT_DOUBLE_EQ(d(1, 1), -0.04 / 4.0);
  EXPECT_EQ(d(1, 2), 0.0);
  EXPECT_EQ(d(1, 3), 0.0);
  GPPWDX(&t, &id, &rho, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(rho, 1.0);
  EXPECT_DOUBLE_EQ(d(1, 1), -0.04 / 4.0);

  // P = 0 is evaluated at the pressure floor; the density floor of 1e-10
  // then holds the value.
  const double p0 = 0.0, p1 = 1.0;
  GPPVMX(&t, &p0, &id, &rho, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(rho, 1e-10);
  EXPECT_DOUBLE_EQ(d(1, 2), 1.0 / 0.08314 / 298.15);
  GPPVMX(&t, &p1, &id, &rho, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_DOUBLE_EQ(rho, 1.0 / (298.15 * 0.08314));
  EXPECT_DOUBLE_EQ(d(1, 1), -1.0 / (298.15 * 298.15 * 0.08314));
  EXPECT_EQ(status, 7);
}

TEST_F(Models, EntropiesWithIdealMixing) {
  const double id = lptest::new_set();
  auto& asl = lptest::add(id, Component::ASL, 1, 2, 2);
  auto& asv = lptest::add(id, Component::ASV, 1, 1, 3);
  auto& asw = lptest::add(id, Component::ASW, 1, 1, 2);
  for (int64_t i = 1; i <= 2; ++i) {
    asl(1, i, 1) = -50.0;
    asl(1, i, 2) = 20.0;
  }
  asv(1, 1, 1) = 10.0;
  asv(1, 1, 3) = -8.31433;
  asw(1, 1, 1) = 7.0;
  asw(1, 1, 2) = 3.0;
  const double R = 8.31433;
  const double t = 25.0;
  const double s_pure = -50.0 + 20.0 * std::log(298.15);
  double s = 0;
  const double equal[2] = {1.0, 1.0};
  GPPLSX(&t, equal, &two, &id, &s, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_NEAR(s, s_pure + R * std::log(2.0), 1e-12);
  EXPECT_NEAR(d(1, 1), 20.0 / 298.15, 1e-15);
  EXPECT_NEAR(d(1, 2), 0.0, 1e-13);
  // A zero fraction adds nothing; its column uses the cut-off logarithm.
  const double one_zero[2] = {1.0, 0.0};
  GPPLSX(&t, one_zero, &two, &id, &s, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_DOUBLE_EQ(s, s_pure);
  EXPECT_NEAR(d(1, 2), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(d(1, 3), (s_pure + R * 46.05170186 - s_pure) / 1.0);
  EXPECT_EQ(d(1, 4), 0.0);
  // One component: no mixing term.
  const double x1 = 1.0;
  GPPLSX(&t, &x1, &one, &id, &s, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_DOUBLE_EQ(s, s_pure);
  EXPECT_EQ(d(1, 2), 0.0);
  // The vapour at P = 0: ln P at the floor.
  const double p0 = 0.0;
  GPPVSX(&t, &p0, &x1, &one, &id, &s, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_DOUBLE_EQ(s, 10.0 - 8.31433 * std::log(1.0000000000000002e-10));
  // dS/dP at the floored pressure, not the zero one.
  EXPECT_DOUBLE_EQ(d(1, 2), -8.31433 / 1.0000000000000002e-10);
  // Free water below 1 K: ln T held at 0, the derivative at T_K unheld.
  const double cold = -272.5;
  GPPWSX(&cold, &id, &s, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(s, 7.0);
  EXPECT_NEAR(d(1, 1), 3.0 / 0.65, 1e-12);
  EXPECT_EQ(d(1, 2), 0.0);
  EXPECT_EQ(status, 7);
}

TEST_F(Models, MixtureMolarWeight) {
  const double id = lptest::new_set();
  auto& amw = lptest::add(id, Component::AMW, 1, 2, 1);
  amw(1, 1, 1) = 18.0;
  amw(1, 2, 1) = 44.0;
  const double x[2] = {0.5, 0.3};
  double mw = 0;
  GPP0WX(x, &two, &id, &mw, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_DOUBLE_EQ(mw, 37.2);
  EXPECT_EQ(d(1, 1), -57.0);
  EXPECT_EQ(d(1, 2), -31.0);
  EXPECT_EQ(d(1, 3), 0.0);
  const int64_t none = 0;
  GPP0WX(x, &none, &id, &mw, &status, nullptr, deriv, &nderiv, nullptr, &both);
  EXPECT_EQ(mw, 75.0);
  EXPECT_EQ(d(1, 1), 0.0);
  EXPECT_EQ(status, 7);
}

}  // namespace
