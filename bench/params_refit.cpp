// Cost of a GPL2PF refit of an existing set against the cost of the four
// monitor calls it makes, at 5, 10, 20 and 50 components, as the column host
// calls it at every update of a stage: the same call site, ICALL = 0, no
// K-value relaxation, a two-phase state at its bubble point.
//
// BM_Gpl2pfRefit times the refit; BM_FourMonitorCalls times the four monitor
// calls the sampler makes, with its requests, at the same state; their ratio
// is the refit's cost in monitor calls. Instruction counts, which do not
// depend on the machine's load, come from the same program under callgrind:
//
//   bench_params_refit --refits N --components C
//
// runs C-component refits N times inside lp_bench_refits() and nothing else;
// tools/callgrind-refit.sh runs it under callgrind and splits the counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "localprops/flash.h"
#include "localprops/host_properties.h"
#include "localprops/params.h"
#include "standin/petroleum.h"
#include "standin/props.h"
#include "standin/support.h"
#include "store/parameter_set.h"

namespace {

namespace props = standin::props;

// n components spread evenly over the naphtha stabiliser feed, from methane
// to the heaviest cut, at their bubble point at 120 degC.
struct RefitSite {
  int64_t n = 0;
  int64_t stream = 0;
  std::vector<int64_t> components;
  double t = 120.0, p = 0.0, lf = 0.5;  // degC, bar
  std::vector<double> x, y, k;
  double w[5] = {};
  double setno = 0.0;
  double h_liquid = 0, h_vapour = 0, rho_liquid = 0, rho_vapour = 0, mw_liquid = 0, mw_vapour = 0;
  int64_t status = 0;

  explicit RefitSite(int64_t count) : n(count) {
    standin::reset();
    standin::set_report_quiet(true);
    lp::ReleaseParameterSets();
    const props::Feed feed =
        props::spread_over(props::naphtha_stabiliser_feed(), static_cast<int>(n));
    x = feed.z;
    stream = props::make_stream(feed.ids, props::Method::PengRobinson);
    for (int64_t i = 1; i <= n; ++i) components.push_back(i);
    const auto bubble =
        props::bubble_pressure(props::Method::PengRobinson, t + 273.15, components, x);
    if (bubble.rc != 0) {
      std::fprintf(stderr, "no bubble point at %lld components\n", static_cast<long long>(n));
      std::exit(1);
    }
    p = bubble.p / 1e5;
    y = bubble.y;
    k.assign(x.size(), 0.0);
    call(1);
    call(0);  // the initialising call after the creation
  }
  ~RefitSite() { lp::ReleaseParameterSets(); }
  RefitSite(const RefitSite&) = delete;
  RefitSite& operator=(const RefitSite&) = delete;

  void call(int64_t icall) {
    const int64_t relaxation = 0;
    GPL2PF(&t, &p, x.data(), &n, y.data(), &n, &lf, k.data(), &n, &h_liquid, &h_vapour, &rho_liquid,
           &rho_vapour, &mw_liquid, &mw_vapour, &relaxation, &setno, &status, &stream, w, nullptr,
           &icall);
  }
};

// The sampler's four monitor calls for GPL2PF: vapour and liquid at P + dP
// (values), then at P (values and T-derivatives).
struct MonitorCalls {
  const RefitSite& site;
  std::vector<int64_t> record = std::vector<int64_t>(16, 0);
  std::vector<double> phi, dphi;

  explicit MonitorCalls(const RefitSite& s) : site(s), phi(s.x.size()), dphi(s.x.size()) {
    record[0] = static_cast<int64_t>(props::Method::PengRobinson);
    record[4] = record[0];
  }
  void run() {
    double t = site.t + 273.15, p = site.p * 1e5, p_plus = p + std::max(1e-3 * p, 10.0);
    const int64_t n = site.n, diag = 0, base = 0;
    double h, s, s4, v, dh, ds, ds4, dv;
    int64_t rc = 0;
    const int64_t vapour_plus[5] = {1, 1, 0, 0, 1}, vapour[5] = {3, 3, 0, 0, 3};
    const int64_t liquid_plus[5] = {1, 0, 0, 0, 0}, liquid[5] = {3, 3, 0, 0, 3};
    XRMON_VMTHRM(&t, &p_plus, site.y.data(), &n, site.components.data(), record.data(), &diag,
                 &base, vapour_plus, phi.data(), &h, &s, &s4, &v, dphi.data(), &dh, &ds, &ds4, &dv,
                 &rc);
    XRMON_VMTHRM(&t, &p, site.y.data(), &n, site.components.data(), record.data(), &diag, &base,
                 vapour, phi.data(), &h, &s, &s4, &v, dphi.data(), &dh, &ds, &ds4, &dv, &rc);
    XRMON_LMTHMY(&t, &p_plus, site.x.data(), site.y.data(), &n, site.components.data(),
                 record.data(), &diag, &base, liquid_plus, phi.data(), &h, &s, &s4, &v, dphi.data(),
                 &dh, &ds, &ds4, &dv, &rc);
    XRMON_LMTHMY(&t, &p, site.x.data(), site.y.data(), &n, site.components.data(), record.data(),
                 &diag, &base, liquid, phi.data(), &h, &s, &s4, &v, dphi.data(), &dh, &ds, &ds4,
                 &dv, &rc);
    benchmark::DoNotOptimize(phi.data());
  }
};

void BM_Gpl2pfRefit(benchmark::State& state) {
  RefitSite site(state.range(0));
  for (auto _ : state) site.call(0);
  if (site.status == 4) state.SkipWithError("GPL2PF failed");
}

void BM_FourMonitorCalls(benchmark::State& state) {
  RefitSite site(state.range(0));
  MonitorCalls monitors(site);
  for (auto _ : state) monitors.run();
}

BENCHMARK(BM_Gpl2pfRefit)->Arg(5)->Arg(10)->Arg(20)->Arg(50);
BENCHMARK(BM_FourMonitorCalls)->Arg(5)->Arg(10)->Arg(20)->Arg(50);

}  // namespace

// The refits alone, for callgrind's --toggle-collect.
extern "C" [[gnu::noinline]] void lp_bench_refits(void* site, int count) {
  for (int i = 0; i < count; ++i) static_cast<RefitSite*>(site)->call(0);
}

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--refits") == 0 &&
      std::strcmp(argv[3], "--components") == 0) {
    RefitSite site(std::atoll(argv[4]));
    lp_bench_refits(&site, std::atoi(argv[2]));
    return site.status == 4 ? 1 : 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
