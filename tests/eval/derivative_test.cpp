// Every analytic derivative of every evaluation procedure against central
// finite differences, at random states and random coefficient sets away from
// the floors; and the layout of DERIV: every column of every row written,
// padding rows beyond the outputs untouched, SETID and L columns zero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "eval_support.h"
#include "procedures.h"

namespace {

using lp::Component;
using lptest::ProcedureCase;
using lptest::State;
using lptest::uniform;

// Coefficient ranges by component and coefficient number (1-based), chosen so
// that the models stay clear of their floors over -50..400 °C and
// 0.01..200 bar: positive liquid volumes below 1, positive vapour Z, K
// exponents within a few tens.
std::pair<double, double> coefficient_range(Component c, int64_t k) {
  // Each case gives the half-open range [lo, hi) for uniform draws, and the last branch of each
  // ternary covers every remaining coefficient number, so AKVL with k = 3 draws from ±0.01. AMW
  // uses 2..200 for every k.
  switch (c) {
    case Component::AKVL:
    case Component::AKVW:
      return k == 1   ? std::pair{-2.0, 14.0}
             : k == 2 ? std::pair{-5000.0, 500.0}
                      : std::pair{-0.01, 0.01};
    case Component::AKLL:
    case Component::AKLW:
      return k == 1 ? std::pair{-1.0, 3.0} : std::pair{-0.01, 0.01};
    case Component::AHL:
    case Component::AHW:
      return k == 1 ? std::pair{-0.3, 0.1} : std::pair{5e-5, 4e-4};
    case Component::AHV:
      return k == 1 ? std::pair{-0.3, 0.1} : k == 2 ? std::pair{2e-5, 2e-4} : std::pair{-1e-4, 0.0};
    case Component::AVL:
      return k == 1 ? std::pair{8e-4, 2e-3} : std::pair{1e-7, 2e-6};
    case Component::AVV:
      return k == 1   ? std::pair{0.07, 0.09}
             : k == 2 ? std::pair{-1e-5, 1e-5}
                      : std::pair{-1e-4, 0.0};
    case Component::ASL:
    case Component::ASW:
      return k == 1 ? std::pair{-300.0, 100.0} : std::pair{10.0, 120.0};
    case Component::ASV:
      return k == 1   ? std::pair{-300.0, 100.0}
             : k == 2 ? std::pair{10.0, 120.0}
                      : std::pair{-9.0, -7.0};
    case Component::AMW:
      return {2.0, 200.0};
  }
  // Reached only for a Component value that no case above names; the draws then lie in [0, 1).
  return {0.0, 1.0};
}

// Builds a new set holding only the component p reads, with n rows when it is per component and
// one row otherwise. The range depends only on k, and every (L, i) element gets its own draw from
// that range.
double random_set(std::mt19937_64& rng, const ProcedureCase& p, int64_t n) {
  const double id = lptest::new_set();
  auto& data = lptest::add(id, p.component, p.phases, p.per_component ? n : 1, p.coefficients);
  for (int64_t k = 1; k <= data.coefficients(); ++k) {
    const auto [lo, hi] = coefficient_range(p.component, k);
    for (int64_t i = 1; i <= data.components(); ++i)
      for (int64_t L = 1; L <= data.phases(); ++L) data(L, i, k) = uniform(rng, lo, hi);
  }
  return id;
}

// T is uniform in °C. P is drawn uniformly in ln P, so each decade from 0.01 to 200 bar is sampled
// equally often. Liquid 1 and 2 are equally likely. With allow_zeros each fraction is exactly 0
// one time in five.
State random_state(std::mt19937_64& rng, int64_t n, bool allow_zeros) {
  State s;
  s.t = uniform(rng, -50.0, 400.0);
  s.p = std::exp(uniform(rng, std::log(0.01), std::log(200.0)));
  s.liquid = uniform(rng, 0.0, 1.0) < 0.5 ? 1 : 2;
  s.x.resize(static_cast<std::size_t>(n));
  for (auto& x : s.x)
    x = allow_zeros && uniform(rng, 0.0, 1.0) < 0.2 ? 0.0 : uniform(rng, 0.01, 2.0);
  if (allow_zeros) s.x[0] = uniform(rng, 0.05, 1.0);  // never all zero
  return s;
}

// ICALL 0 asks for values only, so DERIV is null and NDERIV 1. The vector has at least one element
// so data() is valid when rows is 0. STATUS starts at 0 and a failure sets 4, so the check catches
// any refused perturbed call.
std::vector<double> values(const ProcedureCase& p, const State& s, double id) {
  std::vector<double> out(static_cast<std::size_t>(std::max<int64_t>(p.rows(s), 1)), 0.0);
  int64_t status = 0;
  p.call(s, id, 0, out.data(), nullptr, 1, &status);
  EXPECT_EQ(status, 0);
  return out;
}

class Derivatives : public lptest::EvalTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(Derivatives, MatchCentralDifferences) {
  const ProcedureCase& p = lptest::all_procedures()[GetParam()];
  const bool entropy = p.component == Component::ASL || p.component == Component::ASV;
  // The seed is offset by the parameter, so each procedure gets its own sequence that is the same
  // on every run.
  std::mt19937_64 rng(20240601 + GetParam());
  constexpr int kStates = 300;
  for (int trial = 0; trial < kStates; ++trial) {
    // Every trial starts from an empty table, so sets from earlier trials do not build up.
    lp::ReleaseParameterSets();
    // Truncating a draw in [0, 11.999) gives 0..11, so n runs from 1 to 12.
    const int64_t n = 1 + static_cast<int64_t>(uniform(rng, 0.0, 11.999));
    const double id = random_set(rng, p, n);
    State s = random_state(rng, n, true);
    // Procedures whose layout has no L input are given liquid 1 whatever the draw was.
    if (p.layout.find('L') == std::string::npos) s.liquid = 1;

    const int64_t rows = p.rows(s);
    const int64_t columns = p.columns(s);
    const int64_t nderiv = rows + 2;  // padding rows must stay untouched
    const double sentinel = -12345.678;
    std::vector<double> deriv(static_cast<std::size_t>(nderiv * columns), sentinel);
    std::vector<double> out(static_cast<std::size_t>(rows), 0.0);
    int64_t status = 0;
    p.call(s, id, 4, out.data(), deriv.data(), nderiv, &status);
    ASSERT_EQ(status, 0) << p.name;
    // DERIV is column-major and 1-based with leading dimension nderiv. With nderiv = 5, d(2, 3)
    // reads index 1 + 5·2 = 11.
    const auto d = [&](int64_t r, int64_t c) {
      return deriv[static_cast<std::size_t>((r - 1) + nderiv * (c - 1))];
    };

    int64_t column = 0;
    // The layout has one letter per input, in column order. 'X' spans n columns and every other
    // letter spans one, so column must end equal to p.columns (checked after the loop).
    for (char input : p.layout) {
      const int64_t width = input == 'X' ? n : 1;
      for (int64_t j = 0; j < width; ++j) {
        ++column;
        for (int64_t r = rows + 1; r <= nderiv; ++r) ASSERT_EQ(d(r, column), sentinel);
        if (input == 'S' || input == 'L') {
          for (int64_t r = 1; r <= rows; ++r) ASSERT_EQ(d(r, column), 0.0) << p.name;
          continue;
        }
        // A zero fraction's entropy column uses the cut-off logarithm: no
        // difference quotient reproduces it.
        if (entropy && input == 'X' && s.x[static_cast<std::size_t>(j)] == 0.0) continue;
        // The chosen input is changed in place and set back to x0 after both evaluations, so later
        // columns start from the unperturbed state.
        double* target = input == 'T'   ? &s.t
                         : input == 'P' ? &s.p
                                        : &s.x[static_cast<std::size_t>(j)];
        const double x0 = *target;
        // T gets an absolute step of 1e-3. P gets a step of 1e-5·P because it spans four decades.
        // Fractions get an absolute 1e-6.
        const double h = input == 'T' ? 1e-3 : input == 'P' ? 1e-5 * x0 : 1e-6;
        *target = x0 + h;
        const auto up = values(p, s, id);
        *target = x0 - h;
        const auto down = values(p, s, id);
        *target = x0;
        for (int64_t r = 1; r <= rows; ++r) {
          const auto i = static_cast<std::size_t>(r - 1);
          const double fd = (up[i] - down[i]) / (2 * h);
          const double analytic = d(r, column);
          // A value of 1e3 with h = 1e-6 gives 1e-12·1e3/1e-6 = 1e-3 of allowed rounding noise in
          // the quotient. This is added to a relative 1e-6 of the difference quotient and a tiny
          // absolute floor.
          const double noise = 1e-12 * std::max(std::fabs(up[i]), std::fabs(down[i])) / h;
          EXPECT_NEAR(analytic, fd, 1e-6 * std::fabs(fd) + noise + 1e-300)
              << p.name << " row " << r << " column " << column << " (" << input << ") trial "
              << trial << " T=" << s.t << " P=" << s.p;
        }
      }
    }
    ASSERT_EQ(column, columns);

    // Derivatives alone: the same numbers, the output untouched.
    std::vector<double> only(deriv.size(), sentinel);
    // ICALL 3 asks for derivatives only. The outputs are prefilled with 777 to show they stay
    // unwritten, and the whole array, sentinel padding included, must match the ICALL 4 result
    // element for element.
    std::vector<double> kept(static_cast<std::size_t>(rows), 777.0);
    p.call(s, id, 3, kept.data(), only.data(), nderiv, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(only, deriv) << p.name;
    for (double v : kept) EXPECT_EQ(v, 777.0) << p.name;
  }
}

// Gives one instance per entry of all_procedures, named after the procedure, so a failure names
// its procedure.
INSTANTIATE_TEST_SUITE_P(AllProcedures, Derivatives,
                         ::testing::Range<std::size_t>(0, lptest::all_procedures().size()),
                         [](const auto& info) {
                           return lptest::all_procedures()[info.param].name;
                         });

}  // namespace
