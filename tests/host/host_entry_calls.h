// The stand-in's property entries called as the library calls them, for the
// host tests: the phase monitors, the bubble-point flash (kind 5) and the
// liquid-liquid split check with its 47 arguments.
#pragma once

#include <cstdint>
#include <vector>

#include "localprops/host_properties.h"
#include "standin/props.h"

namespace host_test {

// One monitor call with every output preset to a sentinel.
struct MonitorCall {
  // Picks the monitor that run() calls: Vapour goes to XRMON_VMTHRM, and any other phase goes to
  // XRMON_LMTHMY, which also takes a second composition array.
  standin::props::Phase phase = standin::props::Phase::Vapour;
  double t = 300, p = 1e5;
  std::vector<double> x;
  std::vector<int64_t> components;
  std::vector<int64_t> record = std::vector<int64_t>(8, 0);
  int64_t diag = 0, base = 0;
  std::vector<int64_t> flags = {3, 3, 3, 0, 3};
  // Every scalar output and every entry of phi and dphi starts at this sentinel, so a test can
  // tell which outputs the monitor actually wrote.
  static constexpr double kUnset = -12345.0;
  std::vector<double> phi, dphi;
  double h = kUnset, s = kUnset, slot4 = kUnset, v = kUnset;
  double dh = kUnset, ds = kUnset, dslot4 = kUnset, dv = kUnset;
  // Preset to -99 so that a return code the entry never set is easy to spot.
  int64_t rc = -99;

  void run() {
    // The count is passed by pointer, so it needs a local variable; it comes from x, so components
    // must have the same length.
    const int64_t n = static_cast<int64_t>(x.size());
    // Refilled on each run so that values left by an earlier call cannot pass for new output.
    phi.assign(x.size(), kUnset);
    dphi.assign(x.size(), kUnset);
    if (phase == standin::props::Phase::Vapour) {
      XRMON_VMTHRM(&t, &p, x.data(), &n, components.data(), record.data(), &diag, &base,
                   flags.data(), phi.data(), &h, &s, &slot4, &v, dphi.data(), &dh, &ds, &dslot4,
                   &dv, &rc);
    } else {
      // The liquid monitor's extra composition argument, passed as zeros of the same length as x.
      const std::vector<double> y(x.size(), 0.0);
      XRMON_LMTHMY(&t, &p, x.data(), y.data(), &n, components.data(), record.data(), &diag, &base,
                   flags.data(), phi.data(), &h, &s, &slot4, &v, dphi.data(), &dh, &ds, &dslot4,
                   &dv, &rc);
    }
  }
};

// The flash entry as the library's wrapper calls it.
struct PflashCall {
  int64_t kind = 5;
  double t = 0, vfrac = 0;
  std::vector<double> x;
  std::vector<int64_t> components;
  // Integer and scalar inputs in the wrapper's argument order; `two` fills its position with the
  // value 2.
  int64_t two = 2, g8 = 0, g6 = 0, g11 = 0, s1 = 0;
  double s2 = 0, tol = 1e-8;
  std::vector<int64_t> record = std::vector<int64_t>(8, 0);
  // Starts at -1 so a test can check that a failing flash left the pressure untouched.
  double p = -1;
  std::vector<double> y;
  // One block serves all the unneeded outputs: run() passes s+1 to s+3 and then pointers every
  // four doubles from s+4 to s+32, all inside the 64 entries.
  std::vector<double> scratch = std::vector<double>(64, 0.0);
  int64_t rc = -99;

  void run() {
    const int64_t n = static_cast<int64_t>(x.size());
    // Set to -1 before each call so an unwritten vapour composition stays visible.
    y.assign(x.size(), -1.0);
    double* s = scratch.data();
    // On success, p holds the bubble pressure and y the vapour composition, and the tests compare
    // both with bubble_pressure.
    FLSH_PFLASH(&kind, &t, &vfrac, x.data(), &n, components.data(), &two, &g8, &s2, &tol,
                record.data(), &g6, &g11, &s1, s, &p, s + 1, s + 2, s + 3, s + 4, s + 8, s + 12,
                y.data(), s + 16, s + 20, s + 24, s + 28, s + 32, &rc);
  }
};

// The split check as the three-phase procedures call it: 47 arguments.
struct SplitCall {
  std::vector<int64_t> components;
  std::vector<int64_t> record = std::vector<int64_t>(8, 0);
  std::vector<double> trial, x1, x2;
  // beta = 1 and its complement 0 describe one whole liquid; the tests expect these values to
  // survive when no split is found.
  double t = 300, p = 1e5, beta = 1.0, one_minus_beta = 0.0, sa = 0, sb = 0;
  int64_t rc = -99;

  void run() {
    const int64_t n = static_cast<int64_t>(trial.size());
    // Preset to -1 so the tests can see that the compositions were left untouched when the liquid
    // stays whole or the input is rejected.
    x1.assign(trial.size(), -1.0);
    x2.assign(trial.size(), -1.0);
    // Thirty-four zeroed work arrays, each the length of the trial composition, rebuilt on every
    // run.
    std::vector<std::vector<double>> w(34, std::vector<double>(trial.size(), 0.0));
    // Maps the 1-based index k to w[k-1], so s(1) to s(34) read in the same order as the
    // work-array positions in the call.
    auto s = [&](int k) { return w[static_cast<std::size_t>(k - 1)].data(); };
    FLSH_LLSHYB(&n, &t, &p, &beta, &one_minus_beta, &rc, components.data(), record.data(),
                trial.data(), x1.data(), x2.data(), s(1), s(2), s(3), s(4), &sa, s(5), s(6), s(7),
                s(8), s(9), s(10), s(11), s(12), s(13), s(14), s(15), s(16), s(17), s(18), s(19),
                s(20), s(21), s(22), s(23), s(24), s(25), s(26), s(27), s(28), s(29), s(30), s(31),
                s(32), s(33), s(34), &sb);
  }
};

}  // namespace host_test
