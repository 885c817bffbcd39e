// The rigorous costs that the local models exist to avoid: one liquid and one
// vapour monitor call with temperature derivatives, and one bubble-point
// flash, for 5, 20 and 50 components of the stand-in's Peng-Robinson method.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "localprops/host_properties.h"
#include "standin/props.h"

namespace {

namespace sp = standin::props;

// Hydrocarbons first, then the light gases; longer lists repeat the table,
// which Peng-Robinson treats as distinct components with equal constants.
const std::vector<std::string> kNames = {
    "METHANE",  "ETHANE",   "PROPANE",  "N-BUTANE", "N-PENTAN", "N-HEXANE", "N-HEPTAN", "N-OCTANE",
    "N-NONANE", "N-DECANE", "BENZENE",  "TOLUENE",  "I-BUTANE", "I-PENTAN", "CYC-C6",   "P-XYLENE",
    "ETHYLBNZ", "PROPENE",  "ETHYLENE", "CO2",      "N2",       "H2S"};

// Mixture holds the handles returned by register_components, with a liquid composition x and a
// vapour composition y of n entries each, and each composition normalised to sum to one.
struct Mixture {
  std::vector<int64_t> components;
  std::vector<double> x, y;
};

Mixture mixture(int64_t n) {
  std::vector<std::string> names;
  for (int64_t i = 0; i < n; ++i)
    names.push_back(kNames[static_cast<std::size_t>(i) % kNames.size()]);
  Mixture m;
  m.components = sp::register_components(names);
  double sx = 0, sy = 0;
  for (int64_t i = 0; i < n; ++i) {
    // The weight light = 1/(1 + i mod 10) gives 1 for i = 0 (x 0.2, y 1.0) and 0.1 for i = 9 (x
    // 0.92, y 0.1) before normalising, so the vapour leans to early entries and the liquid to
    // later ones.
    const double light = 1.0 / (1.0 + double(i % 10));
    m.x.push_back(1.0 - 0.8 * light);
    m.y.push_back(light);
    sx += m.x.back();
    sy += m.y.back();
  }
  // Every term is positive, so both sums are positive and the division leaves each composition
  // summing to one.
  for (double& v : m.x) v /= sx;
  for (double& v : m.y) v /= sy;
  return m;
}

// monitor times one liquid or vapour monitor call per iteration, at 320 K and 2 MPa, on a record
// whose first entry is the Peng-Robinson method and whose other entries are zero.
void monitor(benchmark::State& state, bool liquid) {
  const Mixture m = mixture(state.range(0));
  const int64_t n = state.range(0), diag = 0, base = 0;
  std::vector<int64_t> record(8, 0);
  record[0] = static_cast<int64_t>(sp::Method::PengRobinson);
  const int64_t flags[5] = {3, 3, 0, 0, 3};
  std::vector<double> phi(m.x.size()), dphi(m.x.size());
  double h, s, s4, v, dh, ds, d4, dv;
  int64_t rc = 0;
  const double t = 320.0, p = 2.0e6;
  for (auto _ : state) {
    if (liquid) {
      // The liquid call takes both x and y, while the vapour call at 64 takes only y; both fill
      // phi, dphi and the scalar properties with their slopes.
      XRMON_LMTHMY(&t, &p, m.x.data(), m.y.data(), &n, m.components.data(), record.data(), &diag,
                   &base, flags, phi.data(), &h, &s, &s4, &v, dphi.data(), &dh, &ds, &d4, &dv, &rc);
    } else {
      XRMON_VMTHRM(&t, &p, m.y.data(), &n, m.components.data(), record.data(), &diag, &base, flags,
                   phi.data(), &h, &s, &s4, &v, dphi.data(), &dh, &ds, &d4, &dv, &rc);
    }
    // DoNotOptimize on phi and h keeps each call's results alive so the timed call is not
    // discarded.
    benchmark::DoNotOptimize(phi.data());
    benchmark::DoNotOptimize(h);
  }
  // rc is overwritten by every call, so this test sees only the last iteration's return code.
  if (rc != 0) state.SkipWithError("monitor failed");
}

void BM_LiquidMonitorWithSlopes(benchmark::State& state) { monitor(state, true); }
void BM_VapourMonitorWithSlopes(benchmark::State& state) { monitor(state, false); }

// BM_BubblePointFlash times one bubble-pressure flash at 300 with tolerance 1e-8, stops at the
// first nonzero rc, and reports the last flash's iteration count as a counter.
void BM_BubblePointFlash(benchmark::State& state) {
  const Mixture m = mixture(state.range(0));
  int iterations = 0;
  for (auto _ : state) {
    const auto bp = sp::bubble_pressure(sp::Method::PengRobinson, 300.0, m.components, m.x, 1e-8);
    if (bp.rc != 0) {
      state.SkipWithError("bubble point failed");
      break;
    }
    iterations = bp.iterations;
    benchmark::DoNotOptimize(bp.p);
  }
  state.counters["iterations"] = iterations;
}

// Each Arg becomes state.range(0), the component count that mixture and monitor read.
BENCHMARK(BM_LiquidMonitorWithSlopes)->Arg(5)->Arg(20)->Arg(50);
BENCHMARK(BM_VapourMonitorWithSlopes)->Arg(5)->Arg(20)->Arg(50);
BENCHMARK(BM_BubblePointFlash)->Arg(5)->Arg(20)->Arg(50);

}  // namespace
