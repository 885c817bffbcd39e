// The parameter procedures and the typical road under a host that traps
// floating-point exceptions (invalid operation, division by zero, overflow):
// valid input must raise none of them, and an unusable temperature or
// pressure must come back as STATUS 4, never as a trap.
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <csetjmp>
#include <csignal>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "localprops/flash.h"
#include "test_procedure_frame_support.h"

namespace {

sigjmp_buf trap_return;

void on_trap(int) { siglongjmp(trap_return, 1); }

constexpr int kTrapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Runs `call` with the three exceptions trapping; true when it trapped. A
// machine that cannot trap (most AArch64 cores, and qemu-user) still raises
// the exceptions' flags: there, true when the call raised one of them.
bool traps(const std::function<void()>& call) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = on_trap;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, &previous);
  bool trapped = false;
  std::feclearexcept(FE_ALL_EXCEPT);
  if (sigsetjmp(trap_return, 1) == 0) {
    const bool trapping = feenableexcept(kTrapped) != -1;
    call();
    if (!trapping) trapped = std::fetestexcept(kTrapped) != 0;
  } else {
    trapped = true;
  }
  fedisableexcept(FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  sigaction(SIGFPE, &previous, nullptr);
  return trapped;
}

using lptest::CallSite;

struct Flash {
  double t = 40.0, p = 30.0, lf = 0.5, setno = 0.0;
  std::vector<double> x = {0.2, 0.3, 0.5}, y = {0.6, 0.3, 0.1}, k = {0, 0, 0};
  double h_liquid = 0, h_vapour = 0, rho_liquid = 0, rho_vapour = 0, mw_liquid = 0, mw_vapour = 0;
  int64_t n = 3, relaxation = 0, status = 0, stream = 0;
  std::array<double, 5> w{};
  void call(int64_t icall) {
    GPL2PF(&t, &p, x.data(), &n, y.data(), &n, &lf, k.data(), &n, &h_liquid, &h_vapour, &rho_liquid,
           &rho_vapour, &mw_liquid, &mw_vapour, &relaxation, &setno, &status, &stream, w.data(),
           nullptr, &icall);
  }
};

class FloatingPointTraps : public lptest::ParamsTest {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    stream_ = standin::props::make_stream({"WATER", "METHANE", "PROPANE", "N-HEXANE"});
  }
  int64_t stream_ = 0;
  const std::vector<double> z_ = {1.0, 2.0, 3.0, 4.0};
};

TEST_F(FloatingPointTraps, ValidInputRaisesNone) {
  // The harness itself sees a trap.
  ASSERT_TRUE(traps([] {
    volatile double zero = 0.0;
    volatile double ratio = 1.0 / zero;
    (void)ratio;
  }));
  for (const auto& p : lptest::kSinglePhaseExports) {
    SCOPED_TRACE(p.name);
    CallSite site;
    const auto run = [&](double t, int64_t icall) {
      lptest::call(p, site, stream_, t, 30.0, z_, icall);
    };
    EXPECT_FALSE(traps([&] { run(40.0, 1); }));
    EXPECT_NE(site.status, 4);
    EXPECT_FALSE(traps([&] { run(90.0, 0); })) << "refit";
    EXPECT_NE(site.status, 4);
  }
}

// GPL2PF creates the set, initialises, refits, and GPP0KX evaluates the
// K-values and their derivatives the solver asks for.
TEST_F(FloatingPointTraps, TypicalRoadRaisesNone) {
  Flash f;
  f.stream = standin::props::make_stream({"METHANE", "PROPANE", "N-HEXANE"});
  EXPECT_FALSE(traps([&] { f.call(1); }));
  EXPECT_NE(f.status, 4);
  EXPECT_FALSE(traps([&] { f.call(0); })) << "initialising call";
  EXPECT_NE(f.status, 4);
  f.t = 45.0;
  EXPECT_FALSE(traps([&] { f.call(0); })) << "refit";
  EXPECT_NE(f.status, 4);
  const double t = 42.0, p = 31.0, set = f.w[1];
  const int64_t liquid = 1, n = 3, nderiv = 3, both = 4;
  double k[3] = {}, deriv[12] = {};
  int64_t status = 0;
  EXPECT_FALSE(traps([&] {
    GPP0KX(&t, &p, &set, &liquid, k, &n, &status, nullptr, deriv, &nderiv, nullptr, &both);
  }));
  EXPECT_EQ(status, 0);
}

TEST_F(FloatingPointTraps, UnusableTemperatureOrPressureIsStatus4NotATrap) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::array<std::array<double, 2>, 6> states = {
      {{nan, 30.0}, {inf, 30.0}, {-inf, 30.0}, {-300.0, 30.0}, {40.0, nan}, {40.0, inf}}};
  for (const auto& s : states) {
    SCOPED_TRACE("T = " + std::to_string(s[0]) + ", P = " + std::to_string(s[1]));
    for (const auto& p : lptest::kSinglePhaseExports) {
      SCOPED_TRACE(p.name);
      CallSite site;
      EXPECT_FALSE(traps([&] { lptest::call(p, site, stream_, s[0], s[1], z_, 1); }));
      EXPECT_EQ(site.status, 4);
    }
    Flash f;
    f.stream = stream_;
    f.x = f.y = f.k = {0.1, 0.2, 0.3, 0.4};
    f.n = 4;
    f.t = s[0];
    f.p = s[1];
    EXPECT_FALSE(traps([&] { f.call(1); })) << "GPL2PF";
    EXPECT_EQ(f.status, 4) << "GPL2PF";
  }
}

}  // namespace
