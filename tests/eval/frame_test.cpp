// The common frame of the evaluation procedures: option check, set lookup,
// presence test, ICALL, the guards on the caller's arguments, and the failure
// pattern (STATUS 4, a message, outputs and DERIV untouched).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "eval_support.h"
#include "procedures.h"

namespace {

using lp::Component;
using lptest::State;

// Every output and DERIV element is prefilled with this, so any element that differs after a call
// was written by the procedure.
constexpr double kUntouched = -999.0;

class Frame : public lptest::EvalTest {
 protected:
  // A set holding every component every procedure needs, for n components
  // and two liquids, with harmless coefficients.
  static double full_set(int64_t n) {
    // Components that several procedures share are allocated once; the has() check skips those
    // already present. Coefficient 1 is 1e-3·L + i, so L = 2, i = 1 gives 2.002, and the others
    // are 1e-6.
    const double id = lptest::new_set();
    for (const auto& p : lptest::all_procedures()) {
      if (lp::find_parameter_set(id)->has(p.component)) continue;
      auto& a = lptest::add(id, p.component, p.phases, p.per_component ? n : 1, p.coefficients);
      for (int64_t k = 1; k <= a.coefficients(); ++k)
        for (int64_t i = 1; i <= a.components(); ++i)
          for (int64_t L = 1; L <= a.phases(); ++L) a(L, i, k) = k == 1 ? 1e-3 * L + i : 1e-6;
    }
    return id;
  }

  // status starts at 7, a value no procedure sets, so 7 after a call means the call succeeded and
  // left STATUS alone.
  struct Result {
    int64_t status;
    std::vector<double> out;
    std::vector<double> deriv;
  };
  static Result run(const lptest::ProcedureCase& p, const State& s, double id, int64_t icall,
                    int64_t nderiv = 8) {
    // 64 = 8 rows × 8 columns at the default NDERIV of 8, and untouched() scans every element,
    // including those no call should reach.
    Result r{7, std::vector<double>(8, kUntouched), std::vector<double>(64, kUntouched)};
    p.call(s, id, icall, r.out.data(), r.deriv.data(), nderiv, &r.status);
    return r;
  }
  static bool untouched(const Result& r) {
    for (double v : r.out)
      if (v != kUntouched) return false;
    for (double v : r.deriv)
      if (v != kUntouched) return false;
    return true;
  }
};

TEST_F(Frame, AbsentComponentPrintsTheProcedureMessage) {
  const double empty = lptest::new_set();
  for (const auto& p : lptest::all_procedures()) {
    // The set is empty, so each procedure's own absence message is expected and nothing may be
    // written.
    for (int64_t icall : {4, 1}) {  // the presence test runs whatever ICALL asks
      clear_messages();
      const Result r = run(p, State{}, empty, icall);
      EXPECT_EQ(r.status, 4) << p.name;
      EXPECT_EQ(message(), p.missing) << p.name;
      // The message is ended exactly once, with unit -1.
      EXPECT_EQ(printed.ended_units, std::vector<int32_t>{-1}) << p.name;
      EXPECT_TRUE(untouched(r)) << p.name;
    }
  }
}

// A set whose AVL has only one liquid row counts as lacking the data GPPWDX reads. The name
// assertion ties index 9 to GPPWDX, so a reordered table fails here instead of testing another
// procedure.
TEST_F(Frame, FreeWaterDensityOfASetWithOneLiquidRowIsAbsent) {
  const double id = lptest::new_set();
  auto& avl = lptest::add(id, Component::AVL, 1, 1, 2);
  avl(1, 1, 1) = 0.001;
  const auto& p = lptest::all_procedures()[9];
  ASSERT_EQ(p.name, "GPPWDX");
  const Result r = run(p, State{}, id, 4);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(message(), "pDens_Mass_Watl-F-Liquid density data not present in data set");
  EXPECT_TRUE(untouched(r));
}

// The only set is number 1. The bad numbers cover values that round to 0 or 2 (0.49, 1.5),
// magnitudes that miss the table, NaN, infinities and 1e300.
TEST_F(Frame, SetNumbersOutsideTheTableFailWithAMessage) {
  const double id = full_set(2);
  ASSERT_EQ(id, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto& kx = lptest::all_procedures()[0];
  const auto& wex = lptest::all_procedures()[6];
  for (double bad : {0.0, 0.49, -0.4, 1.5, -2.0, 2.0, nan, inf, -inf, 1e300}) {
    for (const auto* p : {&kx, &wex}) {
      clear_messages();
      const Result r = run(*p, State{}, bad, 4);
      EXPECT_EQ(r.status, 4) << bad;
      const std::string model = p == &kx ? "pKValuesl" : "pEnth_Mol_Watl";
      EXPECT_EQ(message(), model + "-F-Parameter set number not defined") << bad;
      EXPECT_TRUE(untouched(r)) << bad;
    }
  }
  // Released sets are gone, not read.
  lp::ReleaseParameterSets();
  // After the release, number 1 no longer resolves, even for ICALL 0.
  clear_messages();
  const Result r = run(kx, State{}, 1.0, 0);
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(message(), "pKValuesl-F-Parameter set number not defined");
}

// The three sets hold AHW coefficient 1 as 100, 200 and 300, and coefficient 2 stays 0. At T = 0
// the output is that coefficient, which identifies the set the number resolved to. The cases show
// that halves round away from zero and that the sign is dropped: 2.5 and -2.5 both reach set 3.
TEST_F(Frame, SetNumberIsTheNearestIntegerOfItsMagnitude) {
  for (int s = 1; s <= 3; ++s) {
    const double id = lptest::new_set();
    auto& ahw = lptest::add(id, Component::AHW, 1, 1, 2);
    ahw(1, 1, 1) = 100.0 * s;
  }
  const auto& wex = lptest::all_procedures()[6];
  for (auto [setid, expected] : {std::pair{2.5, 300.0},
                                 {-2.5, 300.0},
                                 {2.4, 200.0},
                                 {-3.0, 300.0},
                                 {0.5, 100.0},
                                 {1.49, 100.0}}) {
    State s;
    s.t = 0.0;
    const Result r = run(wex, s, setid, 0);
    EXPECT_EQ(r.status, 7) << setid;
    EXPECT_EQ(r.out[0], expected) << setid;
  }
}

// With option 30 set to 0 the option check fails first. This happens for every ICALL, including 2,
// which otherwise writes nothing.
TEST_F(Frame, FailingOptionCheckStopsEveryCall) {
  const double id = full_set(2);
  standin::set_option(30, 0);
  for (const auto& p : lptest::all_procedures()) {
    for (int64_t icall : {0, 2, 4}) {
      clear_messages();
      const Result r = run(p, State{}, id, icall);
      EXPECT_EQ(r.status, 4) << p.name;
      EXPECT_TRUE(untouched(r)) << p.name;
      EXPECT_NE(message().find("Procedure Tearing"), std::string::npos) << p.name;
    }
  }
}

// Only ICALL 0 (values) and 4 (both) write out[0], and only 3 and 4 write DERIV. Every other
// value, negative ones included, writes nothing, prints nothing and succeeds.
TEST_F(Frame, IcallSelectsValueAndDerivatives) {
  const double id = full_set(2);
  for (const auto& p : lptest::all_procedures()) {
    for (int64_t icall : {0, 1, 2, 3, 4, 5, -1}) {
      clear_messages();
      const Result r = run(p, State{}, id, icall);
      const bool value = icall == 0 || icall == 4;
      const bool derivatives = icall == 3 || icall == 4;
      EXPECT_EQ(r.status, 7) << p.name << " ICALL " << icall;  // success leaves STATUS
      EXPECT_EQ(r.out[0] != kUntouched, value) << p.name << " ICALL " << icall;
      EXPECT_EQ(r.deriv[0] != kUntouched, derivatives) << p.name << " ICALL " << icall;
      EXPECT_TRUE(printed.lines.empty()) << p.name;
    }
  }
}

// The full set has two liquids and two components, so liquids 0 and 3 and three components all
// fall outside it. NDERIV 1 and NDERIV 0 are below the row count when derivatives are asked for.
TEST_F(Frame, CallerErrorsFailWithTheirMessages) {
  const double id = full_set(2);
  const auto& kx = lptest::all_procedures()[0];
  const auto& lex = lptest::all_procedures()[4];
  struct Case {
    const char* what;
    const lptest::ProcedureCase* p;
    State s;
    int64_t icall;
    int64_t nderiv;
    std::string message;
  };
  State liquid0, liquid3, n3, nneg, plain;
  liquid0.liquid = 0;
  liquid3.liquid = 3;
  n3.x = {0.2, 0.3, 0.5};
  const std::vector<Case> cases = {
      {"L below 1", &kx, liquid0, 0, 8, "pKValuesl-F-Liquid phase number not in data set"},
      {"L beyond the set", &lex, liquid3, 0, 8,
       "pEnth_Mol_Liql-F-Liquid phase number not in data set"},
      {"N beyond the set", &kx, n3, 0, 8, "pKValuesl-F-More components than in data set"},
      {"NDERIV below the rows", &kx, plain, 3, 1,
       "pKValuesl-F-Derivative array leading dimension too small"},
      {"NDERIV zero", &lex, plain, 4, 0,
       "pEnth_Mol_Liql-F-Derivative array leading dimension too small"},
  };
  for (const auto& c : cases) {
    clear_messages();
    const Result r = run(*c.p, c.s, id, c.icall, c.nderiv);
    EXPECT_EQ(r.status, 4) << c.what;
    EXPECT_EQ(message(), c.message) << c.what;
    EXPECT_TRUE(untouched(r)) << c.what;
  }
  // A small NDERIV matters only when derivatives are wanted.
  const Result r = run(kx, plain, id, 0, 0);
  // With ICALL 0, NDERIV 0 is accepted.
  EXPECT_EQ(r.status, 7);
}

// A leading dimension so large that NDERIV·(column − 1) overflows would
// land every column on the first one (or on no valid address at all).
TEST_F(Frame, LeadingDimensionWhoseColumnsCannotBeAddressedIsRefused) {
  const double id = full_set(2);
  const int64_t huge[] = {int64_t{1} << 61, std::numeric_limits<int64_t>::max(),
                          std::numeric_limits<int64_t>::max() / 8};
  for (const auto& p : lptest::all_procedures()) {
    for (const int64_t nderiv : huge) {
      clear_messages();
      const Result r = run(p, State{}, id, 4, nderiv);
      EXPECT_EQ(r.status, 4) << p.name << " " << nderiv;
      EXPECT_NE(message().find("-F-Derivative array leading dimension too large"),
                std::string::npos)
          << p.name << " " << message();
      EXPECT_TRUE(untouched(r)) << p.name;
    }
  }
}

// GPP0KX is called directly here so that single arguments can be null. The nulls in the 8th and
// 11th positions also appear in successful calls of the model tests, so the failure in each call
// below comes only from the count, P or DERIV.
TEST_F(Frame, NegativeCountAndMissingArgumentsFail) {
  const double id = full_set(2);
  const double t = 25.0, p = 1.0;
  const int64_t L = 1, icall = 4, nderiv = 4, negative = -1, two = 2;
  double k[2] = {kUntouched, kUntouched};
  double deriv[16];
  int64_t status = 7;
  GPP0KX(&t, &p, &id, &L, k, &negative, &status, nullptr, deriv, &nderiv, nullptr, &icall);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(message(), "pKValuesl-F-Negative number of components");

  clear_messages();
  status = 7;
  GPP0KX(&t, nullptr, &id, &L, k, &two, &status, nullptr, deriv, &nderiv, nullptr, &icall);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(message(), "pKValuesl-F-Required argument missing");

  clear_messages();
  status = 7;
  // DERIV is required because ICALL 4 asks for derivatives.
  GPP0KX(&t, &p, &id, &L, k, &two, &status, nullptr, nullptr, &nderiv, nullptr, &icall);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(message(), "pKValuesl-F-Required argument missing");
  EXPECT_EQ(k[0], kUntouched);

  // Without STATUS there is nothing to set, but nothing breaks either.
  clear_messages();
  // STATUS itself null: the message still prints and K stays unwritten.
  GPP0KX(&t, &p, &id, &L, k, &two, nullptr, nullptr, deriv, &nderiv, nullptr, &icall);
  EXPECT_EQ(message(), "pKValuesl-F-Required argument missing");
  EXPECT_EQ(k[0], kUntouched);
}

// GPP0KX and GPPKLL have one output per component, so N = 0 leaves nothing to write. NDERIV 0 is
// accepted, and STATUS stays 7.
TEST_F(Frame, NoComponentsWritesNothingForTheArrayOutputs) {
  const double id = full_set(2);
  State none;
  none.x.clear();
  for (std::size_t which : {0u, 2u}) {  // GPP0KX, GPPKLL
    const auto& p = lptest::all_procedures()[which];
    const Result r = run(p, none, id, 4, 0);
    EXPECT_EQ(r.status, 7) << p.name;
    EXPECT_TRUE(untouched(r)) << p.name;
  }
}

}  // namespace
