// The property system's C entries as the library calls them: the phase
// monitors and their cells in each cell mode, the ideal-gas routine, the
// free-water monitor and the chemistry look-ups.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "standin/props.h"
#include "standin/support.h"

namespace {

namespace sp = standin::props;
using sp::Method;
using sp::Phase;

constexpr double kMark = sp::kMissing;

// Gives the mixture-property cell block of the vapour for `Phase::Vapour` and of the liquid for
// any other phase. The mode test reads the monitor's h, s and their slopes back from cells 0, 1, 6
// and 7 of this block.
double* mp_cells(Phase ph) { return ph == Phase::Vapour ? XRBASE_MPVAP : XRBASE_MPLIQ; }
// Gives the departure cell block matching `mp_cells`. These cells are written only in the modes
// that produce departures.
double* sp_cells(Phase ph) { return ph == Phase::Vapour ? XRBASE_SPVAP : XRBASE_SPLIQ; }

// Fills the first eight cells of all five blocks with `XREXEC_USER[0]`, which the mode test
// asserts equals `kMark`. Any cell a run leaves alone therefore reads back as `kMark`. Call this
// before each run whose cells are checked, or values from an earlier run or mode remain.
void preset_cells() {
  for (double* cells : {XRMON_IGMX, XRBASE_MPVAP, XRBASE_MPLIQ, XRBASE_SPVAP, XRBASE_SPLIQ})
    for (int i = 0; i < 8; ++i) cells[i] = XREXEC_USER[0];
}

// One monitor call with every output preset to a sentinel.
struct MonitorCall {
  Phase phase = Phase::Vapour;
  double t = 300, p = 1e5;
  std::vector<double> x;
  std::vector<int64_t> components;
  std::vector<int64_t> record = std::vector<int64_t>(8, 0);
  int64_t diag = 0, base = 0;
  // These are request codes for phi, h, s, `slot4` and v, in that order. 3 writes the value and
  // its T-slope, 1 the value only, and 0 nothing. The default 0 in place 3 is why `slot4` and
  // `dslot4` stay at `kUnset`.
  std::vector<int64_t> flags = {3, 3, 3, 0, 3};
  // This sentinel is written into every output beforehand, so a test can tell which outputs the
  // entry wrote.
  static constexpr double kUnset = -12345.0;
  std::vector<double> phi, dphi;
  double h = kUnset, s = kUnset, slot4 = kUnset, v = kUnset;
  double dh = kUnset, ds = kUnset, dslot4 = kUnset, dv = kUnset;
  // Preset to -99 so that a call that never sets the return code is visible.
  int64_t rc = -99;

  // Only `phi` and `dphi` are refilled with `kUnset` on each run. The scalar outputs keep whatever
  // the previous run left in them.
  void run() {
    const int64_t n = static_cast<int64_t>(x.size());
    phi.assign(x.size(), kUnset);
    dphi.assign(x.size(), kUnset);
    // The vapour goes to `XRMON_VMTHRM` and the liquid to `XRMON_LMTHMY`. The failure test checks
    // that each entry's messages carry its own name.
    if (phase == Phase::Vapour) {
      XRMON_VMTHRM(&t, &p, x.data(), &n, components.data(), record.data(), &diag, &base,
                   flags.data(), phi.data(), &h, &s, &slot4, &v, dphi.data(), &dh, &ds, &dslot4,
                   &dv, &rc);
    } else {
      // The liquid entry takes a second composition array, and it is given zeros of the same
      // length.
      const std::vector<double> y(x.size(), 0.0);
      XRMON_LMTHMY(&t, &p, x.data(), y.data(), &n, components.data(), record.data(), &diag, &base,
                   flags.data(), phi.data(), &h, &s, &slot4, &v, dphi.data(), &dh, &ds, &dslot4,
                   &dv, &rc);
    }
  }
};

// Runs `XRBASE_IDLGAS` once for every component in `c` and gives each component's h, s, cp and
// T-slope of s. Every output array is zeroed first, so outputs that were not requested read 0.
struct IdealGasCall {
  std::vector<double> h, s, cp, ds;
  int64_t rc = -99;
  void run(double t, const std::vector<int64_t>& c, int64_t base, int64_t hf = 3, int64_t sf = 3) {
    const int64_t n = static_cast<int64_t>(c.size()), diag = 0, zero = 0;
    // A uniform composition: with five components each y is 0.2.
    const std::vector<double> y(c.size(), 1.0 / double(c.size()));
    h.assign(c.size(), 0);
    s.assign(c.size(), 0);
    cp.assign(c.size(), 0);
    ds.assign(c.size(), 0);
    // Eight slices of k doubles, starting at w, w+k, and so on up to w+7k, take outputs this
    // helper never reads.
    std::vector<double> spare(8 * c.size());
    double* w = spare.data();
    const std::size_t k = c.size();
    // From the values-only check: `hf`=1 writes h but leaves cp at 0, and `sf`=0 leaves s at 0.
    // `base` 0 matches `ideal_gas` for `PengRobinson`, and `base` 2 matches it for `Ideal`.
    XRBASE_IDLGAS(&t, y.data(), &n, c.data(), &diag, &base, &hf, &sf, &zero, &zero, &zero, &zero,
                  h.data(), s.data(), w, cp.data(), ds.data(), w + k, w + 2 * k, w + 3 * k,
                  w + 4 * k, w + 5 * k, w + 6 * k, w + 7 * k, &rc);
  }
};

class PropsMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::reset();
    sp::set_cell_mode(sp::CellMode::Departure);
    components_ = sp::register_components({"METHANE", "PROPANE", "N-HEXANE", "WATER", "CO2"});
  }
  // The cell mode is global, and the mode test switches it, so it is put back for the next test.
  void TearDown() override { sp::set_cell_mode(sp::CellMode::Departure); }
  MonitorCall call(Method m, Phase ph, double t, double p, std::vector<double> x) const {
    MonitorCall c;
    c.phase = ph;
    c.t = t;
    c.p = p;
    c.x = std::move(x);
    c.components = components_;
    // Both record places 0 and 4 carry the method.
    c.record[0] = static_cast<int64_t>(m);
    c.record[4] = static_cast<int64_t>(m);
    // Matches the ideal-gas basis of the method, so that `IdealGasCall` run with `c.base` gives
    // the same ideal-gas values the monitor uses.
    c.base = m == Method::Ideal ? 2 : 0;
    return c;
  }
  std::vector<int64_t> components_;
};

// Both compositions sum to 1. `kGas` is mostly methane and `kLiquid` mostly n-hexane.
const std::vector<double> kGas = {0.7, 0.15, 0.05, 0.02, 0.08};
const std::vector<double> kLiquid = {0.05, 0.15, 0.75, 0.01, 0.04};

TEST_F(PropsMonitors, ValuesAndSlopesEqualTheDirectProperties) {
  for (const Method m : {Method::PengRobinson, Method::Ideal}) {
    for (const Phase ph : {Phase::Vapour, Phase::Liquid}) {
      const auto& x = ph == Phase::Vapour ? kGas : kLiquid;
      auto c = call(m, ph, 320, 2e6, x);
      c.run();
      ASSERT_EQ(c.rc, 0);
      const auto d = sp::phase_properties(m, ph, 320, 2e6, components_, x);
      for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_DOUBLE_EQ(c.phi[i], std::exp(d.ln_phi[i]));
        // By the chain rule, d phi/dT = phi · d ln phi/dT.
        EXPECT_DOUBLE_EQ(c.dphi[i], c.phi[i] * d.dln_phi_dt[i]);
      }
      EXPECT_DOUBLE_EQ(c.h, d.h);
      EXPECT_DOUBLE_EQ(c.dh, d.dh_dt);
      EXPECT_DOUBLE_EQ(c.s, d.s);
      EXPECT_DOUBLE_EQ(c.ds, d.ds_dt);
      EXPECT_DOUBLE_EQ(c.v, d.v);
      EXPECT_DOUBLE_EQ(c.dv, d.dv_dt);
      // With flag 0 in place 3, `slot4` is never written.
      EXPECT_EQ(c.slot4, MonitorCall::kUnset);
    }
  }
}

TEST_F(PropsMonitors, MonitorSlopesMatchCentralDifferencesOfMonitorValues) {
  for (const Method m : {Method::PengRobinson, Method::Ideal}) {
    for (const Phase ph : {Phase::Vapour, Phase::Liquid}) {
      const auto& x = ph == Phase::Vapour ? kGas : kLiquid;
      const double t = 320, dt = 0.05;
      auto c = call(m, ph, t, 2e6, x), up = call(m, ph, t + dt, 2e6, x),
           dn = call(m, ph, t - dt, 2e6, x);
      c.run();
      up.run();
      dn.run();
      // Central difference (f(T+0.05) − f(T−0.05)) / 0.1.
      const auto fd = [&](double u, double d) { return (u - d) / (2 * dt); };
      for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(c.dphi[i], fd(up.phi[i], dn.phi[i]), 1e-6 * std::fabs(c.phi[i]) + 1e-300);
      EXPECT_NEAR(c.dh, fd(up.h, dn.h), 1e-6 * std::fabs(c.dh) + 1e-3);
      EXPECT_NEAR(c.ds, fd(up.s, dn.s), 1e-6 * std::fabs(c.ds) + 1e-6);
      EXPECT_NEAR(c.dv, fd(up.v, dn.v), 1e-6 * std::fabs(c.dv) + 1e-12);
    }
  }
}

TEST_F(PropsMonitors, RequestFlagsChooseWhatIsWritten) {
  auto c = call(Method::PengRobinson, Phase::Vapour, 300, 1e6, kGas);
  // phi, s and v are asked for as values only; h is not asked for at all. No slope is written.
  c.flags = {1, 0, 1, 0, 1};
  c.run();
  ASSERT_EQ(c.rc, 0);
  EXPECT_NE(c.phi[0], MonitorCall::kUnset);
  EXPECT_EQ(c.dphi[0], MonitorCall::kUnset);
  EXPECT_EQ(c.h, MonitorCall::kUnset);
  EXPECT_EQ(c.dh, MonitorCall::kUnset);
  EXPECT_NE(c.s, MonitorCall::kUnset);
  EXPECT_EQ(c.ds, MonitorCall::kUnset);
  EXPECT_NE(c.v, MonitorCall::kUnset);
  EXPECT_EQ(c.dv, MonitorCall::kUnset);
}

TEST_F(PropsMonitors, CellModesFillTheirCellsAndEveryDeparturePathAgrees) {
  // The `kMark` checks below are only meaningful if the preset value is the same marker.
  EXPECT_EQ(XREXEC_USER[0], kMark);
  struct ModeCase {
    sp::CellMode mode;
    bool ig, dep;
  };
  // Each row gives a mode, whether it fills `XRMON_IGMX`, and whether it fills the departure
  // cells. All three modes fill the mixture cells.
  const std::vector<ModeCase> modes = {{sp::CellMode::Departure, true, true},
                                       {sp::CellMode::MixtureAndIdealGas, true, false},
                                       {sp::CellMode::MixtureOnly, false, false}};
  for (const Method m : {Method::PengRobinson, Method::Ideal}) {
    for (const Phase ph : {Phase::Vapour, Phase::Liquid}) {
      const auto& x = ph == Phase::Vapour ? kGas : kLiquid;
      auto c = call(m, ph, 330, 3e6, x);
      IdealGasCall ig;
      ig.run(330, components_, c.base);
      ASSERT_EQ(ig.rc, 0);
      // Mole-fraction sums of the per-component ideal-gas values, for example h0 = Σ x_i h_i.
      double h0 = 0, cp0 = 0, s0 = 0, ds0 = 0;
      for (std::size_t i = 0; i < x.size(); ++i) {
        h0 += x[i] * ig.h[i];
        cp0 += x[i] * ig.cp[i];
        s0 += x[i] * ig.s[i];
        ds0 += x[i] * ig.ds[i];
      }
      for (const auto& mc : modes) {
        sp::set_cell_mode(mc.mode);
        preset_cells();
        c.run();
        const double* mp = mp_cells(ph);
        const double* dp = sp_cells(ph);
        EXPECT_EQ(mp[0], c.h);
        EXPECT_EQ(mp[1], c.s);
        EXPECT_EQ(mp[6], c.dh);
        EXPECT_EQ(mp[7], c.ds);
        const double* other = mp_cells(ph == Phase::Vapour ? Phase::Liquid : Phase::Vapour);
        // Only the block of the phase that was run is written.
        EXPECT_EQ(other[0], kMark);
        if (mc.ig) {
          // XRMON_IGMX is the mole-fraction sum of XRBASE_IDLGAS's values.
          EXPECT_NEAR(XRMON_IGMX[0], h0, 1e-9 * std::fabs(h0));
          EXPECT_NEAR(XRMON_IGMX[1], cp0, 1e-9 * cp0);
          EXPECT_NEAR(XRMON_IGMX[3], s0, 1e-9 * std::fabs(s0) + 1e-9);
          EXPECT_NEAR(XRMON_IGMX[4], ds0, 1e-9 * ds0);
        } else {
          EXPECT_EQ(XRMON_IGMX[0], kMark);
          EXPECT_EQ(XRMON_IGMX[4], kMark);
        }
        if (mc.dep) {
          // A departure is the mixture value minus the ideal-gas mixture value. Cell 6 is dh/dT
          // minus cp0.
          EXPECT_NEAR(dp[0], mp[0] - h0, 1e-6);
          EXPECT_NEAR(dp[1], mp[1] - s0, 1e-9);
          EXPECT_NEAR(dp[6], mp[6] - cp0, 1e-9);
          EXPECT_NEAR(dp[7], mp[7] - ds0, 1e-12);
        } else {
          for (const int cell : {0, 1, 6, 7}) EXPECT_EQ(dp[cell], kMark);
        }
      }
    }
  }
}

TEST_F(PropsMonitors, EntropyConventionRebuildsTheFullMixtureEntropy) {
  // The library's entropy model S = sum z (s0_i + w_i D - R ln z_i), with D
  // the departure from the monitor cells, must give the full entropy.
  for (const Method m : {Method::PengRobinson, Method::Ideal}) {
    for (const Phase ph : {Phase::Vapour, Phase::Liquid}) {
      const auto& x = ph == Phase::Vapour ? kGas : kLiquid;
      auto c = call(m, ph, 310, 1.5e6, x);
      // Presetting makes the departure read below come from this run. Departure mode is still in
      // force from `SetUp`.
      preset_cells();
      c.run();
      IdealGasCall ig;
      ig.run(310, components_, c.base);
      const double dep = sp_cells(ph)[1];
      double mmix = 0;
      for (std::size_t i = 0; i < x.size(); ++i)
        mmix += x[i] * standin::component(components_[i]).molar_weight;
      double s = 0;
      for (std::size_t i = 0; i < x.size(); ++i) {
        // w_i = M_i/mmix, so Σ x_i w_i D = D Σ x_i M_i / mmix = D, and the departure counts
        // exactly once. Each x_i is nonzero, so each log is finite.
        const double w = standin::component(components_[i]).molar_weight / mmix;
        s += x[i] * (ig.s[i] + w * dep - sp::kGasConstant * std::log(x[i]));
      }
      const double full = sp::full_entropy(m, ph, 310, 1.5e6, components_, x);
      EXPECT_NEAR(s, full, 1e-9 * std::fabs(full) + 1e-8);
    }
  }
}

TEST_F(PropsMonitors, FailuresSetTheReturnCodeReportAndLeaveOutputs) {
  struct FailCase {
    const char* label;
    int64_t method;
    int64_t component;
    double p;
    int64_t rc;
  };
  // Each case spoils one input: method code 7 gives rc 2, component number 42 gives rc 3, and zero
  // pressure gives rc 1.
  const std::vector<FailCase> cases = {
      {"unknown method", 7, 1, 1e5, 2},
      {"unknown component", 1, 42, 1e5, 3},
      {"zero pressure", 1, 1, 0.0, 1},
  };
  for (const Phase ph : {Phase::Vapour, Phase::Liquid}) {
    for (const auto& fc : cases) {
      // Clearing the messages first means the count of exactly one applies to this call alone.
      sp::clear_messages();
      auto c = call(Method::PengRobinson, ph, 300, fc.p, kGas);
      c.record[0] = fc.method;
      c.components[0] = fc.component;
      c.run();
      EXPECT_EQ(c.rc, fc.rc) << fc.label;
      EXPECT_EQ(c.h, MonitorCall::kUnset) << fc.label;
      EXPECT_EQ(c.phi[1], MonitorCall::kUnset) << fc.label;
      ASSERT_EQ(sp::messages().size(), 1u) << fc.label;
      const std::string prefix = ph == Phase::Vapour ? "XRMON_VMTHRM-F-" : "XRMON_LMTHMY-F-";
      // `rfind(prefix, 0) == 0` means the message starts with the prefix.
      EXPECT_EQ(sp::messages()[0].rfind(prefix, 0), 0u) << sp::messages()[0];
    }
  }
}

TEST_F(PropsMonitors, IdealGasRoutineFollowsTheBaseFlagAndItsRequests) {
  IdealGasCall poly, constant, values_only;
  poly.run(500, components_, 0);
  constant.run(500, components_, 2);
  const auto pr = sp::ideal_gas(Method::PengRobinson, 500, components_);
  const auto id = sp::ideal_gas(Method::Ideal, 500, components_);
  for (std::size_t i = 0; i < components_.size(); ++i) {
    EXPECT_DOUBLE_EQ(poly.h[i], pr.h[i]);
    EXPECT_DOUBLE_EQ(poly.cp[i], pr.cp[i]);
    EXPECT_DOUBLE_EQ(constant.h[i], id.h[i]);
    EXPECT_DOUBLE_EQ(constant.ds[i], id.ds_dt[i]);
    EXPECT_DOUBLE_EQ(
        constant.cp[i],
        sp::ideal_constants(*sp::find_component(standin::component(components_[i]).id)).cp);
  }
  // `hf`=1 and `sf`=0: h matches, while cp and s keep the zeros the helper preset.
  values_only.run(500, components_, 0, 1, 0);
  EXPECT_DOUBLE_EQ(values_only.h[0], pr.h[0]);
  EXPECT_EQ(values_only.cp[0], 0.0);
  EXPECT_EQ(values_only.s[0], 0.0);
}

struct WaterCall {
  std::vector<double> r2, r7;
  // Unwritten outputs stay at -1. `spare` is never passed. The test shows r1 is pure liquid
  // water's phi by record place 4, and r2 is the mixture liquid phi by place 0 (only water's
  // place). r11 is pure water's vapour phi, and r6, r7 and r12 are the T-slopes of these.
  double r1 = -1, r6 = -1, r11 = -1, r12 = -1, spare = 0;
  int64_t rc = -99;
  void run(double t, double p, const std::vector<double>& x, const std::vector<int64_t>& c,
           std::vector<int64_t> record, std::vector<int64_t> flags) {
    const int64_t n = static_cast<int64_t>(c.size()), diag = 0;
    r2.assign(c.size(), -1);
    r7.assign(c.size(), -1);
    // The six outputs these cells receive are not checked.
    double s[8] = {};
    XRMON_WATMON(&t, &p, x.data(), &n, c.data(), record.data(), &diag, flags.data(), &r1, r2.data(),
                 &s[0], &s[1], &s[2], &r6, r7.data(), &s[3], &s[4], &s[5], &r11, &r12, &rc);
  }
};

TEST_F(PropsMonitors, FreeWaterMonitorGivesPureWaterAndWaterInTheLiquid) {
  const std::size_t w = 3;  // WATER's place
  // The test relies on `DMS_NCOMP[11]` holding water's registered number.
  ASSERT_EQ(DMS_NCOMP[11], components_[w]);
  const std::vector<double> x = {0.01, 0.01, 0.02, 0.95, 0.01};
  for (const Method free_method : {Method::PengRobinson, Method::Ideal, Method::Water}) {
    std::vector<int64_t> record(8, 0);
    record[0] = static_cast<int64_t>(Method::PengRobinson);
    // Place 4 chooses the method for pure water, while place 0 keeps `PengRobinson` for the
    // mixture.
    record[4] = static_cast<int64_t>(free_method);
    const double t = 340, p = 3e5, dt = 0.01;
    WaterCall c, up, dn;
    c.run(t, p, x, components_, record, {3, 3, 0, 0, 0});
    up.run(t + dt, p, x, components_, record, {1, 1, 0, 0, 0});
    dn.run(t - dt, p, x, components_, record, {1, 1, 0, 0, 0});
    ASSERT_EQ(c.rc, 0);
    const std::vector<int64_t> water{components_[w]};
    const auto pure = sp::phase_properties(free_method, Phase::Liquid, t, p, water, {{1.0}});
    EXPECT_DOUBLE_EQ(c.r1, std::exp(pure.ln_phi[0]));
    const auto mix =
        sp::phase_properties(Method::PengRobinson, Phase::Liquid, t, p, components_, x);
    EXPECT_DOUBLE_EQ(c.r2[w], std::exp(mix.ln_phi[w]));
    EXPECT_EQ(c.r2[0], -1.0);  // only water's place is written
    const auto vap =
        sp::phase_properties(Method::PengRobinson, Phase::Vapour, t, p, water, {{1.0}});
    EXPECT_DOUBLE_EQ(c.r11, std::exp(vap.ln_phi[0]));
    const auto fd = [&](double u, double d) { return (u - d) / (2 * dt); };
    EXPECT_NEAR(c.r6, fd(up.r1, dn.r1), 1e-6 * std::fabs(c.r6));
    EXPECT_NEAR(c.r7[w], fd(up.r2[w], dn.r2[w]), 1e-6 * std::fabs(c.r7[w]));
    EXPECT_NEAR(c.r12, fd(up.r11, dn.r11), 1e-6 * std::fabs(c.r12) + 1e-12);
    EXPECT_EQ(up.r6, -1.0);  // request 1: no slopes
    if (free_method == Method::Ideal) {
      const auto ic = sp::ideal_constants(*sp::find_component("WATER"));
      // For example, at T = 340 and p = 3e5 this gives r1 = exp(a + b/340) / 3e5.
      EXPECT_NEAR(c.r1, std::exp(ic.a + ic.b / t) / p, 1e-12 * c.r1);
    }
  }
  // Water outside the list: the pure-water values still come, rc 1.
  sp::clear_messages();
  WaterCall c;
  const std::vector<int64_t> no_water{components_[0], components_[1]};
  std::vector<int64_t> record(8, 0);
  // The record is all zeros, and only the pure-water phi with its slope is requested.
  c.run(340, 3e5, {0.5, 0.5}, no_water, record, {3, 0, 0, 0, 0});
  EXPECT_EQ(c.rc, 1);
  EXPECT_GT(c.r1, 0.0);
  EXPECT_EQ(c.r2[0], -1.0);
  ASSERT_FALSE(sp::messages().empty());
  EXPECT_EQ(sp::messages().back().rfind("XRMON_WATMON-F-", 0), 0u);
}

// Some `DMS_PLEX` slots hold `int64` bit patterns in a double. The index is 1-based, so
// `plex_int(1)` reads `DMS_PLEX[0]`.
int64_t plex_int(int64_t index) { return std::bit_cast<int64_t>(DMS_PLEX[index - 1]); }

TEST_F(PropsMonitors, ChemistryListsLiveInTheWorkArrayAndFollowMovedBlocks) {
  const auto c = sp::register_components({"WATER", "CO2", "H3O+", "OH-", "NACL", "NA+", "CL-"});
  // Two lists, components {3, 4} and {6, 7}, plus two reactions, each with one coefficient per
  // component.
  const int64_t id =
      sp::define_chemistry({{3, 4}, {6, 7}, {{-2, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, -1, 1, 1}}});
  auto check = [&] {
    int64_t n1 = -1, i1 = -1, n2 = -1, i2 = -1, nr = -1, is = -1;
    // Returns the lists' lengths, their 1-based start indices in `DMS_PLEX`, the reaction count,
    // and the start of the coefficient block.
    FLSH_CHMINF(&id, &n1, &i1, &n2, &i2, &nr, &is);
    ASSERT_EQ(n1, 2);
    ASSERT_EQ(n2, 2);
    ASSERT_EQ(nr, 2);
    EXPECT_EQ(plex_int(i1), 3);
    EXPECT_EQ(plex_int(i1 + 1), 4);
    EXPECT_EQ(plex_int(i2 + 1), 7);
    const int64_t ncomp = DMS_NCOMP[0];
    EXPECT_EQ(DMS_PLEX[is - 1 + 0], -2.0);          // water in reaction 1
    // Coefficient block layout: reaction j's coefficient for 0-based component i is at `is` − 1 +
    // i + j·ncomp. Salt is i = 4 and j = 1.
    EXPECT_EQ(DMS_PLEX[is - 1 + 4 + ncomp], -1.0);  // salt in reaction 2
    const int64_t one = 1;
    const int64_t six = 6, five = 5;
    // `XRUTL_KIVEC` answers nonzero for 6, which is in the second list, and zero for 5, which is
    // not.
    EXPECT_NE(XRUTL_KIVEC(&six, reinterpret_cast<const int64_t*>(&DMS_PLEX[i2 - 1]), &one, &n2), 0);
    EXPECT_EQ(XRUTL_KIVEC(&five, reinterpret_cast<const int64_t*>(&DMS_PLEX[i2 - 1]), &one, &n2),
              0);
  };
  check();
  // `check` calls `FLSH_CHMINF` again, so after the move it reads the blocks' new indices rather
  // than stale ones.
  standin::dms_move_all_blocks();
  check();

  // Solids and the per-component datum (ionic charge).
  for (int64_t k = 1; k <= 7; ++k) {
    int32_t solid = -1;
    XRUTL_ISSOL(&k, &solid);
    // Of components 1 to 7, only 5 (NACL) counts as solid.
    EXPECT_EQ(solid != 0, k == 5) << k;
  }
  // `DMS_IPOFF1[13]` plus a 1-based component number, minus 1, gives that component's charge: +1
  // for NA+, −1 for CL−, 0 for WATER.
  EXPECT_EQ(DMS_PLEX[DMS_IPOFF1[13] + 6 - 1], 1.0);
  EXPECT_EQ(DMS_PLEX[DMS_IPOFF1[13] + 7 - 1], -1.0);
  EXPECT_EQ(DMS_PLEX[DMS_IPOFF1[13] + 1 - 1], 0.0);

  // An unknown identifier answers empty lists and says so.
  sp::clear_messages();
  // No chemistry was defined under this identifier here.
  const int64_t unknown = id + 5;
  int64_t n1 = -1, i1 = -1, n2 = -1, i2 = -1, nr = -1, is = -1;
  FLSH_CHMINF(&unknown, &n1, &i1, &n2, &i2, &nr, &is);
  EXPECT_EQ(n1, 0);
  EXPECT_EQ(nr, 0);
  ASSERT_FALSE(sp::messages().empty());
  EXPECT_EQ(sp::messages().back().rfind("FLSH_CHMINF-F-", 0), 0u);
  (void)c;
  sp::clear_chemistries();
}

TEST_F(PropsMonitors, SetUpHelperRegistersStreamWithMethodRecord) {
  const int64_t stream = sp::make_stream({"BENZENE", "TOLUENE", "WATER"}, Method::Ideal);
  // The count is 3 after `SetUp`'s five, so `make_stream` replaces the registered list. WATER is
  // third, which is why `DMS_NCOMP[11]` is 3.
  EXPECT_EQ(standin::component_count(), 3);
  EXPECT_EQ(DMS_NCOMP[11], 3);
  const int64_t rec = standin::stream_record_index(stream);
  EXPECT_EQ(plex_int(rec), static_cast<int64_t>(Method::Ideal));
  // The method is stored in record places 0 and 4, the same places `call` fills.
  EXPECT_EQ(plex_int(rec + 4), static_cast<int64_t>(Method::Ideal));
  EXPECT_THROW(sp::register_components({"UNOBTAINIUM"}), std::invalid_argument);
}

}  // namespace
