// The library's exponential and logarithm: within a few ulp of std::exp and
// std::log over the whole range on every path the machine can run, the same
// bits from every path with fused multiply-add (the portable path, for
// machines without it, rounds each product and sum apart and is held to the
// accuracy bounds instead), the special values; the K-value and mixture
// entropy loops identical across the fused paths and lengths.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "eval/k_values.h"
#include "eval/simd.h"

namespace {

using lp::simd::Path;

int64_t ulp_distance(double a, double b) {
  if (a == b) return 0;
  const auto ia = std::bit_cast<int64_t>(a);
  const auto ib = std::bit_cast<int64_t>(b);
  return ia > ib ? ia - ib : ib - ia;  // both non-negative doubles
}

std::vector<Path> available_paths() {
  std::vector<Path> paths;
  for (Path p : lp::simd::kPaths)
    if (lp::simd::path_available(p)) paths.push_back(p);
  return paths;
}

std::vector<Path> fused_paths() {
  std::vector<Path> paths;
  for (Path p : available_paths())
    if (lp::simd::path_fused(p)) paths.push_back(p);
  return paths;
}

// Within `ulps` of each other (same sign).
::testing::AssertionResult within_ulps(double got, double want, int64_t ulps) {
  if (std::signbit(got) != std::signbit(want))
    return ::testing::AssertionFailure() << got << " and " << want << " differ in sign";
  const int64_t d = ulp_distance(std::fabs(got), std::fabs(want));
  if (d <= ulps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is " << d << " ulp from " << want;
}

// Arrays equal to the bit on a fused path; on the portable one within 2e-14
// relative: its exponent a + b/T + c·P is rounded apart, which moves K by
// about |exponent| ulp.
void expect_path_agrees(Path path, const std::vector<double>& got,
                        const std::vector<double>& reference) {
  ASSERT_EQ(got.size(), reference.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (lp::simd::path_fused(path)) {
      ASSERT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(reference[i]))
          << lp::simd::path_name(path) << " element " << i;
    } else {
      ASSERT_NEAR(got[i], reference[i], 2e-14 * std::fabs(reference[i]))
          << "portable element " << i;
    }
  }
}

class Simd : public ::testing::Test {
 protected:
  void SetUp() override { initial_ = lp::simd::active_path(); }
  void TearDown() override { lp::simd::select_path(initial_); }
  Path initial_ = Path::portable;
};

std::vector<double> wide_arguments() {
  std::mt19937_64 rng(7);
  std::vector<double> x;
  std::uniform_real_distribution<double> all(-746.0, 710.0), near(-30.0, 30.0), tiny(-1e-6, 1e-6);
  for (int i = 0; i < 200000; ++i) x.push_back(all(rng));
  for (int i = 0; i < 100000; ++i) x.push_back(near(rng));
  for (int i = 0; i < 10000; ++i) x.push_back(tiny(rng));
  // Around the edges of the normal range, overflow and the subnormals.
  for (double edge : {-745.2, -745.1332191019412, -708.4, -704.0, 704.0, 709.78, 709.7827128933840})
    for (int j = -50; j <= 50; ++j) x.push_back(edge + j * 1e-3);
  for (double v : {0.0, -0.0, 1.0, -1.0, 1e-300, -1e-300}) x.push_back(v);
  return x;
}

TEST_F(Simd, EveryPathStaysWithinTwoUlpOfStdExp) {
  const auto x = wide_arguments();
  for (Path path : available_paths()) {
    ASSERT_TRUE(lp::simd::select_path(path));
    std::vector<double> y(x.size());
    lp::simd::exp_array(x, y);
    int64_t worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const int64_t d = ulp_distance(y[i], std::exp(x[i]));
      if (d > worst) worst = d;
      ASSERT_LE(d, 2) << lp::simd::path_name(path) << " x=" << x[i];
    }
    RecordProperty(std::string("worst_ulp_") + lp::simd::path_name(path), std::to_string(worst));
  }
}

// The array function on every fused path, at every length up to a few vectors
// (so that tails are covered) and over all of x, gives the scalar function's
// bits.
void expect_the_same_bits_on_every_path(const std::vector<double>& x, double (*scalar)(double),
                                        void (*array)(std::span<const double>, std::span<double>)) {
  std::vector<double> reference(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) reference[i] = scalar(x[i]);
  for (Path path : fused_paths()) {
    ASSERT_TRUE(lp::simd::select_path(path));
    for (std::size_t n = 1; n <= 33; ++n) {
      std::vector<double> y(n);
      array({x.data() + 1000, n}, y);
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(y[i]), std::bit_cast<uint64_t>(reference[1000 + i]));
    }
    std::vector<double> y(x.size());
    array(x, y);
    for (std::size_t i = 0; i < x.size(); ++i)
      ASSERT_EQ(std::bit_cast<uint64_t>(y[i]), std::bit_cast<uint64_t>(reference[i]))
          << lp::simd::path_name(path) << " x=" << x[i];
  }
}

TEST_F(Simd, EveryFusedPathGivesTheSameBits) {
  expect_the_same_bits_on_every_path(wide_arguments(), lp::simd::exp, lp::simd::exp_array);
}

TEST_F(Simd, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (Path path : available_paths()) {
    ASSERT_TRUE(lp::simd::select_path(path));
    // Mixed into a vector with ordinary lanes.
    const std::vector<double> x = {1.0, -1000.0, 1000.0, nan, inf, -inf, 709.8, -746.0, 0.0};
    std::vector<double> y(x.size());
    lp::simd::exp_array(x, y);
    EXPECT_TRUE(within_ulps(y[0], std::exp(1.0), lp::simd::path_fused(path) ? 0 : 2));
    EXPECT_EQ(y[1], 0.0);
    EXPECT_EQ(y[2], inf);
    EXPECT_TRUE(std::isnan(y[3]));
    EXPECT_EQ(y[4], inf);
    EXPECT_EQ(y[5], 0.0);
    EXPECT_EQ(y[6], inf);
    EXPECT_EQ(y[7], 0.0);
    EXPECT_EQ(y[8], 1.0);
  }
  EXPECT_EQ(lp::simd::exp(-745.1332191019411), std::exp(-745.1332191019411));  // smallest subnormal
}

TEST_F(Simd, KValueLoopIsTheSameOnEveryFusedPath) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> ua(-2, 14), ub(-5000, 500), uc(-0.01, 0.01);
  const std::size_t n = 37;
  std::vector<double> a(n), b(n), c(n);
  for (std::size_t i = 0; i < n; ++i) {
    a[i] = ua(rng);
    b[i] = ub(rng);
    c[i] = uc(rng);
  }
  b[5] = -1e6;  // an exponent far below the normal range in one lane
  std::vector<double> k0, dt0, dp0;
  // Fused paths first: the reference is theirs.
  std::vector<Path> paths = fused_paths();
  if (lp::simd::path_available(Path::portable)) paths.push_back(Path::portable);
  for (Path path : paths) {
    ASSERT_TRUE(lp::simd::select_path(path));
    for (std::size_t len : {std::size_t{1}, std::size_t{7}, std::size_t{9}, n}) {
      std::vector<double> k(len), dt(len), dp(len), kv(len);
      lp::k_values_with_derivatives({a.data(), len}, {b.data(), len}, {c.data(), len}, 301.7, 4.2,
                                    k, dt, dp);
      lp::k_values_from_coefficients({a.data(), len}, {b.data(), len}, {c.data(), len}, 301.7, 4.2,
                                     kv);
      EXPECT_EQ(k, kv);
      if (len != n) continue;
      if (k0.empty()) {
        k0 = k;
        dt0 = dt;
        dp0 = dp;
      }
      expect_path_agrees(path, k, k0);
      expect_path_agrees(path, dt, dt0);
      expect_path_agrees(path, dp, dp0);
    }
  }
  EXPECT_EQ(k0[5], 0.0);
}

// A lane leaving the normal range hands the rest of the loop to the scalar
// fallback; wherever it sits (first or second vector of a turn, the tail), the
// lanes before it keep their values and every path agrees.
TEST_F(Simd, KValueLoopResumesAtAnOutOfRangeLaneAnywhere) {
  std::mt19937_64 rng(13);
  std::uniform_real_distribution<double> ua(-2, 14), ub(-5000, 500), uc(-0.01, 0.01);
  const std::size_t n = 37;
  std::vector<double> a(n), b(n), c(n);
  for (std::size_t i = 0; i < n; ++i) {
    a[i] = ua(rng);
    b[i] = ub(rng);
    c[i] = uc(rng);
  }
  std::vector<double> k_plain(n), dt_plain(n), dp_plain(n);
  const std::vector<Path> fused = fused_paths();
  ASSERT_TRUE(lp::simd::select_path(fused.empty() ? Path::portable : fused.front()));
  lp::k_values_with_derivatives(a, b, c, 301.7, 4.2, k_plain, dt_plain, dp_plain);
  struct Special {
    double a, b, k;
  };
  const Special specials[] = {{1.0, -1e6, 0.0},
                              {800.0, 0.0, std::numeric_limits<double>::infinity()}};
  for (const Special& special : specials) {
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<double> aj = a, bj = b;
      aj[j] = special.a;
      bj[j] = special.b;
      std::vector<double> k0;
      for (Path path : available_paths()) {
        ASSERT_TRUE(lp::simd::select_path(path));
        std::vector<double> k(n), dt(n), dp(n);
        lp::k_values_with_derivatives(aj, bj, c, 301.7, 4.2, k, dt, dp);
        EXPECT_EQ(k[j], special.k) << lp::simd::path_name(path) << " lane " << j;
        std::vector<double> others = k, others_dt = dt, others_dp = dp;
        others[j] = k_plain[j];
        others_dt[j] = dt_plain[j];
        others_dp[j] = dp_plain[j];
        expect_path_agrees(path, others, k_plain);
        expect_path_agrees(path, others_dt, dt_plain);
        expect_path_agrees(path, others_dp, dp_plain);
        if (k0.empty()) k0 = k;
        EXPECT_EQ(std::bit_cast<uint64_t>(k[j]), std::bit_cast<uint64_t>(k0[j]));
      }
    }
  }
}

// Positive arguments: what the entropy models take the logarithm of (mole
// fractions down to 1e-20, pressures in bar from the floor 1e-10, absolute
// temperatures), a dense band around 1, and the whole normal and subnormal
// range.
std::vector<double> log_arguments() {
  std::mt19937_64 rng(19);
  std::vector<double> x;
  std::uniform_real_distribution<double> decades(-20.0, 4.0), wide(-1074.0, 1024.0),
      near_one(-0.02, 0.02), temperature(1.0, 3000.0);
  for (int i = 0; i < 200000; ++i) x.push_back(std::pow(10.0, decades(rng)));
  for (int i = 0; i < 100000; ++i) x.push_back(1.0 + near_one(rng));
  for (int i = 0; i < 50000; ++i) x.push_back(temperature(rng));
  for (int i = 0; i < 50000; ++i) x.push_back(std::exp2(wide(rng)));
  // Both sides of 1 and of every interval edge near it, and powers of two.
  for (int j = -300; j <= 300; ++j) x.push_back(std::nextafter(1.0, 2.0) + j * 0x1p-52);
  for (int j = -40; j <= 40; ++j) x.push_back(1.0 + j * 0x1p-8);
  for (int e = -1074; e <= 1023; ++e) x.push_back(std::ldexp(1.0, e));
  x.push_back(std::numeric_limits<double>::max());
  x.push_back(std::numeric_limits<double>::min());
  x.push_back(std::numeric_limits<double>::denorm_min());
  return x;
}

TEST_F(Simd, LogStaysWithinOneUlpOfStdLogOnFusedPathsAndTwoOnThePortableOne) {
  const auto x = log_arguments();
  for (Path path : available_paths()) {
    ASSERT_TRUE(lp::simd::select_path(path));
    const int64_t bound = lp::simd::path_fused(path) ? 1 : 2;
    std::vector<double> y(x.size());
    lp::simd::log_array(x, y);
    int64_t worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double want = std::log(x[i]);
      // Compared as magnitudes: ln x changes sign at 1.
      ASSERT_EQ(std::signbit(y[i]), std::signbit(want))
          << lp::simd::path_name(path) << " x=" << x[i];
      const int64_t d = ulp_distance(std::fabs(y[i]), std::fabs(want));
      if (d > worst) worst = d;
      ASSERT_LE(d, bound) << lp::simd::path_name(path) << " x=" << x[i];
    }
    RecordProperty(std::string("worst_log_ulp_") + lp::simd::path_name(path),
                   std::to_string(worst));
  }
}

TEST_F(Simd, LogOnEveryFusedPathGivesTheSameBits) {
  expect_the_same_bits_on_every_path(log_arguments(), lp::simd::log, lp::simd::log_array);
}

TEST_F(Simd, LogSpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (Path path : available_paths()) {
    ASSERT_TRUE(lp::simd::select_path(path));
    const std::vector<double> x = {1.0, 0.0, -0.0, -1.0, nan, inf, -inf, 0x1p-1074, 2.0};
    std::vector<double> y(x.size());
    lp::simd::log_array(x, y);
    EXPECT_EQ(y[0], 0.0);
    EXPECT_EQ(y[1], -inf);
    EXPECT_EQ(y[2], -inf);
    EXPECT_TRUE(std::isnan(y[3]));
    EXPECT_TRUE(std::isnan(y[4]));
    EXPECT_EQ(y[5], inf);
    EXPECT_TRUE(std::isnan(y[6]));
    EXPECT_TRUE(within_ulps(y[7], std::log(0x1p-1074), lp::simd::path_fused(path) ? 0 : 2));
    EXPECT_TRUE(within_ulps(y[8], std::log(2.0), lp::simd::path_fused(path) ? 0 : 2));
  }
}

// The mixture loop against the formula summed in long double on every path,
// and the same bits on every fused path, for lengths around the vector widths and with zero,
// negative and vanishing amounts among the others.
TEST_F(Simd, MixtureLoopMatchesTheFormulaOnEveryPath) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> ux(0.0, 1.0), ua(-100.0, 100.0);
  const double ln_t = std::log(350.0), ln_p = std::log(2.5), r = 8.31433;
  for (std::size_t n :
       {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{13}, std::size_t{37}}) {
    std::vector<double> x(n), a1(n), a2(n), a3(n);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = ux(rng);
      a1[i] = ua(rng);
      a2[i] = ua(rng) / 10;
      a3[i] = ua(rng) / 50;
    }
    if (n > 3) {
      x[1] = 0.0;
      x[2] = 1e-30;
    }
    for (const double* a3p : {static_cast<const double*>(nullptr), std::as_const(a3).data()}) {
      long double sum = 0, value = 0, ts = 0, ps = 0;
      for (double v : x) sum += v;
      std::vector<long double> u(n);
      for (std::size_t i = 0; i < n; ++i) {
        const long double z = x[i] / sum;
        const long double lambda = z > 1e-20L ? std::log(z) : -46.05170186L;
        u[i] = a1[i] + a2[i] * ln_t + (a3p ? a3[i] * ln_p : 0.0) - r * lambda;
        if (z > 1e-20L) value += z * u[i];
        ts += z * a2[i];
        ps += a3p ? z * a3[i] : 0.0;
      }
      std::vector<double> u0;
      lp::simd::MixtureSums m0;
      for (Path path : available_paths()) {
        ASSERT_TRUE(lp::simd::select_path(path));
        std::vector<double> got_u(n);
        const lp::simd::MixtureSums m =
            lp::simd::mixture_entropy({x.data(), a1.data(), a2.data(), a3p, ln_t, ln_p, 1e-15, r,
                                       1e-20, -46.05170186, got_u.data(), n});
        ASSERT_TRUE(m.mixture);
        EXPECT_NEAR(m.sum, static_cast<double>(sum), 1e-15 * n);
        EXPECT_NEAR(m.value, static_cast<double>(value), 1e-12 * (1 + std::fabs(m.value)));
        EXPECT_NEAR(m.t_slope, static_cast<double>(ts), 1e-13 * 100);
        EXPECT_NEAR(m.p_slope, static_cast<double>(ps), 1e-13 * 100);
        for (std::size_t i = 0; i < n; ++i)
          EXPECT_NEAR(got_u[i], static_cast<double>(u[i]), 1e-12 * (1 + std::fabs(got_u[i])));
        if (!lp::simd::path_fused(path)) continue;
        if (u0.empty()) {
          u0 = got_u;
          m0 = m;
        }
        EXPECT_EQ(got_u, u0) << lp::simd::path_name(path);
        EXPECT_EQ(std::bit_cast<uint64_t>(m.value), std::bit_cast<uint64_t>(m0.value));
        EXPECT_EQ(std::bit_cast<uint64_t>(m.t_slope), std::bit_cast<uint64_t>(m0.t_slope));
        EXPECT_EQ(std::bit_cast<uint64_t>(m.p_slope), std::bit_cast<uint64_t>(m0.p_slope));
      }
    }
  }
  // Amounts summing to the cut-off or less: only the sum.
  const std::vector<double> tiny = {1e-16, 0.0};
  const lp::simd::MixtureSums m =
      lp::simd::mixture_entropy({tiny.data(), tiny.data(), tiny.data(), nullptr, 0, 0, 1e-15, 8.3,
                                 1e-20, -46.0, nullptr, tiny.size()});
  EXPECT_FALSE(m.mixture);
  EXPECT_EQ(m.sum, 1e-16);
  EXPECT_EQ(m.value, 0.0);
}

// Written into K-value rows of a derivative array: the same values as the
// separate arrays, the further columns zero, the padding rows untouched.
TEST_F(Simd, KValueDerivativeColumnsFillTheRowBlock) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> ua(-2, 14), ub(-5000, 500), uc(-0.01, 0.01);
  constexpr double kSentinel = -12345.0;
  for (Path path : available_paths()) {
    ASSERT_TRUE(lp::simd::select_path(path));
    for (std::size_t n : {std::size_t{1}, std::size_t{5}, std::size_t{8}, std::size_t{23}}) {
      for (std::size_t zeros : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        std::vector<double> a(n), b(n), c(n);
        for (std::size_t i = 0; i < n; ++i) {
          a[i] = ua(rng);
          b[i] = ub(rng);
          c[i] = uc(rng);
        }
        std::vector<double> k(n), dt(n), dp(n);
        lp::k_values_with_derivatives(a, b, c, 350.0, 2.5, k, dt, dp);
        const std::size_t ld = n + 3;
        std::vector<double> deriv(ld * (2 + zeros + 1), kSentinel), kc(n);
        lp::k_values_with_derivative_columns(a, b, c, 350.0, 2.5, kc, deriv.data(), ld, zeros);
        EXPECT_EQ(kc, k);
        for (std::size_t column = 0; column < 2 + zeros + 1; ++column) {
          for (std::size_t row = 0; row < ld; ++row) {
            const double got = deriv[row + ld * column];
            double want = kSentinel;
            if (row < n && column == 0) want = dt[row];
            if (row < n && column == 1) want = dp[row];
            if (row < n && column >= 2 && column < 2 + zeros) want = 0.0;
            ASSERT_EQ(got, want) << lp::simd::path_name(path) << " n=" << n << " zeros=" << zeros
                                 << " row " << row << " column " << column;
          }
        }
      }
    }
  }
}

// The entry for a few components, with its coefficients as rows of one array:
// on every path the bits of the long loop (the first n elements of a longer
// one), with or without values and derivatives, the derivative rows complete,
// the further columns zero and nothing written beyond them. An exponent out
// of the normal range among the first n is left to the long loop: false, and
// still nothing written beyond the rows and columns of the call.
TEST_F(Simd, KValueSmallEntryGivesTheLoopsBits) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> ua(-2, 14), ub(-5000, 500), uc(-0.01, 0.01);
  constexpr std::size_t kLong = 40;
  constexpr std::size_t kStride = 43;  // rows of one array, longer than any n
  constexpr double kSentinel = -12345.0;
  std::vector<double> rows(3 * kStride);
  for (std::size_t i = 0; i < kStride; ++i) {
    rows[i] = ua(rng);
    rows[kStride + i] = ub(rng);
    rows[2 * kStride + i] = uc(rng);
  }
  const std::vector<Path> fused = fused_paths();
  for (Path path : available_paths()) {
    ASSERT_TRUE(lp::simd::select_path(path));
    // Without a lane out of range, and with one at places a block can put it
    // (first, middle, last lane of the first and second vectors).
    for (std::size_t special : {kLong, std::size_t{0}, std::size_t{3}, std::size_t{7},
                                std::size_t{8}, std::size_t{12}, std::size_t{15}}) {
      std::vector<double> coefficients = rows;
      if (special < kLong) coefficients[kStride + special] = -1e6;
      const double* a = coefficients.data();
      std::vector<double> k_ref(kLong), dt_ref(kLong), dp_ref(kLong);
      // The reference: this path's long loop, and for a fused path the first
      // fused path's, which every fused path must match.
      ASSERT_TRUE(lp::simd::select_path(lp::simd::path_fused(path) ? fused.front() : path));
      lp::k_values_with_derivatives({a, kLong}, {a + kStride, kLong}, {a + 2 * kStride, kLong},
                                    301.7, 4.2, k_ref, dt_ref, dp_ref);
      ASSERT_TRUE(lp::simd::select_path(path));
      for (std::size_t n = 1; n <= lp::simd::kSmallKValues; ++n) {
        for (std::size_t zeros : {std::size_t{1}, std::size_t{2}}) {
          for (int want : {0, 1, 2}) {  // values and derivatives, values only, derivatives only
            const bool values = want != 2, derivatives = want != 1;
            const std::size_t ld = n + 2;
            std::vector<double> k(n + 9, kSentinel), deriv(ld * (2 + zeros + 1), kSentinel);
            const bool done =
                lp::simd::k_values_small(a, kStride, 301.7, 4.2, values ? k.data() : nullptr,
                                         derivatives ? deriv.data() : nullptr, ld, n, zeros);
            const auto where = [&] {
              return ::testing::Message()
                     << lp::simd::path_name(path) << " n=" << n << " zeros=" << zeros
                     << " want=" << want << " special=" << special;
            };
            ASSERT_EQ(done, special >= n) << where();
            for (std::size_t i = 0; i < k.size(); ++i) {
              if (!done && values && i < n) continue;
              const double expected = values && i < n ? k_ref[i] : kSentinel;
              ASSERT_EQ(std::bit_cast<uint64_t>(k[i]), std::bit_cast<uint64_t>(expected))
                  << where() << " K element " << i;
            }
            for (std::size_t column = 0; column < 2 + zeros + 1; ++column) {
              for (std::size_t row = 0; row < ld; ++row) {
                const bool written = derivatives && row < n && column < 2 + zeros;
                if (!done && written) continue;
                double expected = kSentinel;
                if (written) expected = column == 0 ? dt_ref[row] : column == 1 ? dp_ref[row] : 0.0;
                ASSERT_EQ(std::bit_cast<uint64_t>(deriv[row + ld * column]),
                          std::bit_cast<uint64_t>(expected))
                    << where() << " row " << row << " column " << column;
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// The library chose, when it first ran a kernel, the widest path the machine
// runs: AdvSIMD on every AArch64 machine, AVX-512 or else AVX2 on an x86-64
// machine that has it, the portable path elsewhere. The choice goes into the
// test's report (chosen_path), where CI looks for it; another architecture's
// paths are never offered.
TEST_F(Simd, TheWidestPathTheMachineRunsIsChosen) {
  Path widest = Path::portable;
#if defined(__aarch64__)
  widest = Path::neon;
  EXPECT_FALSE(lp::simd::path_available(Path::avx2) || lp::simd::path_available(Path::avx512));
#elif defined(__x86_64__)
  if (lp::simd::path_available(Path::avx512)) {
    widest = Path::avx512;
  } else if (lp::simd::path_available(Path::avx2)) {
    widest = Path::avx2;
  }
  EXPECT_FALSE(lp::simd::path_available(Path::neon));
#endif
  EXPECT_STREQ(lp::simd::path_name(initial_), lp::simd::path_name(widest));
  EXPECT_TRUE(lp::simd::path_available(initial_));
  RecordProperty("chosen_path", lp::simd::path_name(initial_));
}

// FNV-1a over the bits of the values.
uint64_t digest(std::span<const double> values, uint64_t h = 0xcbf29ce484222325) {
  for (double v : values) {
    const auto bits = std::bit_cast<uint64_t>(v);
    for (int byte = 0; byte < 8; ++byte) {
      h ^= (bits >> (8 * byte)) & 0xff;
      h *= 0x100000001b3;
    }
  }
  return h;
}

// Inputs made from integers only, so that they are the same on every machine:
// exponents over the whole range and its edges, positive doubles of every
// binade (subnormals included) and just around 1, and K-value and mixture
// coefficients.
struct MachineInputs {
  std::vector<double> exponents, positives, a, b, c, x, a1, a2, a3;
  MachineInputs() {
    std::mt19937_64 rng(29);
    // k/2^20 for integers k: exact, and within [-750, 712).
    for (int i = 0; i < 60000; ++i)
      exponents.push_back(
          static_cast<double>(static_cast<int64_t>(rng() % 1533018112) - 786432000) * 0x1p-20);
    for (int i = 0; i < 60000; ++i) {
      const uint64_t bits = rng() >> 1;
      if ((bits >> 52) != 0x7ff) positives.push_back(std::bit_cast<double>(bits));
    }
    for (int i = 0; i < 20000; ++i)
      positives.push_back(
          std::bit_cast<double>(0x3fef000000000000 + (rng() % (uint64_t{1} << 49))));
    for (int i = 0; i < 41; ++i) {
      const auto fraction = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
      a.push_back(-2.0 + 16.0 * fraction());
      b.push_back(-5000.0 + 5500.0 * fraction());
      c.push_back(-0.01 + 0.02 * fraction());
      x.push_back(fraction());
      a1.push_back(-100.0 + 200.0 * fraction());
      a2.push_back(-10.0 + 20.0 * fraction());
      a3.push_back(-2.0 + 4.0 * fraction());
    }
    b[9] = -1e6;  // an exponent below the normal range in one lane
    x[3] = 0.0;
    x[4] = 1e-30;
  }
};

// Everything the kernels compute from MachineInputs on one path.
uint64_t kernel_digest(const MachineInputs& in) {
  std::vector<double> y(in.exponents.size());
  lp::simd::exp_array(in.exponents, y);
  uint64_t h = digest(y);
  y.resize(in.positives.size());
  lp::simd::log_array(in.positives, y);
  h = digest(y, h);
  for (std::size_t n : {std::size_t{3}, std::size_t{16}, in.a.size()}) {
    std::vector<double> k(n), dt(n), dp(n);
    lp::k_values_with_derivatives({in.a.data(), n}, {in.b.data(), n}, {in.c.data(), n}, 301.7, 4.2,
                                  k, dt, dp);
    h = digest(dp, digest(dt, digest(k, h)));
  }
  std::vector<double> u(in.x.size());
  const lp::simd::MixtureSums m = lp::simd::mixture_entropy(
      {in.x.data(), in.a1.data(), in.a2.data(), in.a3.data(), 5.857933154483459, 0.9162907318741551,
       1e-15, 8.31433, 1e-20, -46.05170186, u.data(), in.x.size()});
  const double sums[] = {m.sum, m.value, m.t_slope, m.p_slope};
  return digest(sums, digest(u, h));
}

// The bits every fused path gives on every machine, recorded on x86-64 (AVX2,
// AVX-512 and the scalar reference): an AArch64 build must match them too.
// They change only when the kernels' arithmetic is changed on purpose.
constexpr uint64_t kKernelDigest = 0x6de489d95248a899;
constexpr uint64_t kScalarDigest = 0x21e8465fab79a8e2;

TEST_F(Simd, FusedPathsGiveTheSameBitsOnEveryMachine) {
  const MachineInputs in;
  std::vector<double> y(in.exponents.size());
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = lp::simd::exp(in.exponents[i]);
  uint64_t h = digest(y);
  y.resize(in.positives.size());
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = lp::simd::log(in.positives[i]);
  EXPECT_EQ(digest(y, h), kScalarDigest) << "scalar reference";
  for (Path path : fused_paths()) {
    ASSERT_TRUE(lp::simd::select_path(path));
    EXPECT_EQ(kernel_digest(in), kKernelDigest) << lp::simd::path_name(path);
  }
}

}  // namespace
