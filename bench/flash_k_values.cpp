// What the local K model saves the host's solver: K-values with T and P
// derivatives from a set fitted by GPL2PF (GPP0KX, ICALL = 4) against the
// rigorous Peng-Robinson K-values with their T and P derivatives, for 5, 20
// and 50 components, in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/host_services.h"
#include "standin/props.h"
#include "standin/support.h"
#include "store/parameter_set.h"

namespace {

namespace props = standin::props;

constexpr double kT = 40.0;  // degrees Celsius
constexpr double kP = 30.0;  // bar

// A stream of n volatile components, cycling through the table when n exceeds
// it, with a liquid rich in the heavy and a vapour rich in the light ones.
struct Fixture {
  int64_t n = 0;
  std::vector<int64_t> comps;
  std::vector<double> x, y;
  double setno = 0;
};

Fixture fit(int64_t n) {
  standin::reset();
  standin::set_report_quiet(true);
  lp::ReleaseParameterSets();
  std::vector<std::string> names;
  for (const props::ComponentData& c : props::component_table()) {
    if (!c.nonvolatile && std::string_view(c.id) != "WATER") names.emplace_back(c.id);
  }
  const std::size_t distinct = names.size();
  while (names.size() < static_cast<std::size_t>(n))
    names.push_back(names[names.size() % distinct]);
  names.resize(static_cast<std::size_t>(n));

  Fixture f;
  f.n = n;
  int64_t stream = props::make_stream(names, props::Method::PengRobinson);
  for (int64_t i = 1; i <= n; ++i) {
    f.comps.push_back(i);
    const double heavy = props::find_component(names[static_cast<std::size_t>(i - 1)])->tc;
    f.x.push_back(heavy);
    f.y.push_back(1.0 / heavy);
  }
  double sx = 0, sy = 0;
  for (int64_t i = 0; i < n; ++i) sx += f.x[i], sy += f.y[i];
  for (int64_t i = 0; i < n; ++i) f.x[i] /= sx, f.y[i] /= sy;

  double t = kT, p = kP, lf = 0.5;
  std::vector<double> k(static_cast<std::size_t>(n));
  double hl = 0, hv = 0, rl = 0, rv = 0, ml = 0, mv = 0;
  int64_t relaxation = 0, status = 0, icall = 1;
  std::array<double, 5> w{};
  GPL2PF(&t, &p, f.x.data(), &n, f.y.data(), &n, &lf, k.data(), &n, &hl, &hv, &rl, &rv, &ml, &mv,
         &relaxation, &f.setno, &status, &stream, w.data(), nullptr, &icall);
  if (status == 4) f.setno = 0;
  return f;
}

void BM_LocalKWithDerivatives(benchmark::State& state) {
  const Fixture f = fit(state.range(0));
  if (f.setno == 0) {
    state.SkipWithError("GPL2PF failed");
    return;
  }
  const int64_t n = f.n, liquid = 1, both = 4;
  std::vector<double> k(static_cast<std::size_t>(n)), deriv(static_cast<std::size_t>(4 * n));
  double t = kT, p = kP;
  int64_t status = 0;
  for (auto _ : state) {
    GPP0KX(&t, &p, &f.setno, &liquid, k.data(), &n, &status, nullptr, deriv.data(), &n, nullptr,
           &both);
    benchmark::DoNotOptimize(k.data());
    benchmark::DoNotOptimize(deriv.data());
    benchmark::ClobberMemory();
  }
}

// The fixed cost of every evaluation call: the host option check and the set
// lookup, with ICALL = 1 asking for nothing.
void BM_LocalKCallFrameOnly(benchmark::State& state) {
  const Fixture f = fit(state.range(0));
  const int64_t n = f.n, liquid = 1, nothing = 1;
  std::vector<double> k(static_cast<std::size_t>(n)), deriv(static_cast<std::size_t>(4 * n));
  double t = kT, p = kP;
  int64_t status = 0;
  for (auto _ : state) {
    GPP0KX(&t, &p, &f.setno, &liquid, k.data(), &n, &status, nullptr, deriv.data(), &n, nullptr,
           &nothing);
    benchmark::ClobberMemory();
  }
}

void BM_RigorousKWithDerivatives(benchmark::State& state) {
  const Fixture f = fit(state.range(0));
  const double t_k = kT + 273.15, p_pa = kP * 1e5;
  for (auto _ : state) {
    props::KValues r =
        props::rigorous_k_values(props::Method::PengRobinson, t_k, p_pa, f.comps, f.x, f.y);
    benchmark::DoNotOptimize(r.k.data());
    benchmark::DoNotOptimize(r.dk_dt.data());
    benchmark::DoNotOptimize(r.dk_dp.data());
  }
}

}  // namespace

BENCHMARK(BM_LocalKWithDerivatives)->Arg(5)->Arg(20)->Arg(50);
BENCHMARK(BM_LocalKCallFrameOnly)->Arg(5);
BENCHMARK(BM_RigorousKWithDerivatives)->Arg(5)->Arg(20)->Arg(50);
