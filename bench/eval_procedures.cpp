// The evaluation procedures against floors measured in the same run: a loop
// of n scalar std::exp calls, and the call frame alone (ICALL = 1). Ratios of
// interest: GPP0KX with derivatives per component against one std::exp;
// GPP0KX at a few components against the call frame; GPP0KX value at n = 10
// against ten std::exp calls plus the option check; cost per component from
// n = 10 to n = 100.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "eval/k_values.h"
#include "eval/simd.h"
#include "frame/option_check.h"
#include "localprops/eval.h"
#include "standin/support.h"
#include "store/parameter_set.h"

namespace {

using lp::Component;

struct Fixture {
  double id = 0;
  std::vector<double> x;
  std::vector<double> exponents;
  std::vector<double> out;
  std::vector<double> deriv;

  explicit Fixture(int64_t n) {
    standin::reset_options();
    lp::ReleaseParameterSets();
    int64_t status = 0;
    lp::CreateParameterSet(id, status);
    lp::LocalParameterSet& set = *lp::find_parameter_set(id);
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const auto fill = [&](Component c, int64_t phases, int64_t k, double lo, double hi) {
      lp::allocate_component(set, c, phases, n, k);
      auto& a = *set[c];
      for (int64_t kk = 1; kk <= k; ++kk)
        for (int64_t i = 1; i <= n; ++i)
          for (int64_t L = 1; L <= phases; ++L)
            a(L, i, kk) = kk == 1 ? lo + (hi - lo) * u(rng) : (kk == 2 ? -3000.0 : 0.001) * u(rng);
    };
    fill(Component::AKVL, 1, 3, 5.0, 15.0);
    fill(Component::AHL, 1, 2, -0.3, 0.0);
    fill(Component::AHV, 1, 3, -0.3, 0.0);
    fill(Component::ASV, 1, 3, -100.0, 100.0);
    fill(Component::ASL, 1, 2, -100.0, 100.0);
    x.resize(static_cast<std::size_t>(n));
    exponents.resize(static_cast<std::size_t>(n));
    for (auto& v : x) v = 0.01 + u(rng);
    for (auto& v : exponents) v = -20.0 + 25.0 * u(rng);
    out.resize(static_cast<std::size_t>(n) + 1);
    deriv.resize(static_cast<std::size_t>((n + 4) * (n + 4)));
  }
  ~Fixture() { lp::ReleaseParameterSets(); }
};

void per_component(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A loop of n scalar calls of `f` over the fixture's `input`.
template <class F>
void scalar_floor(benchmark::State& state, F f, std::vector<double> Fixture::*input) {
  Fixture fx(state.range(0));
  const std::vector<double>& x = fx.*input;
  for (auto _ : state) {
    for (std::size_t i = 0; i < x.size(); ++i) fx.out[i] = f(x[i]);
    benchmark::DoNotOptimize(fx.out.data());
    benchmark::ClobberMemory();
  }
  per_component(state);
}

void BM_ExpFloor(benchmark::State& state) {
  scalar_floor(
      state, [](double v) { return std::exp(v); }, &Fixture::exponents);
}
void BM_LogFloor(benchmark::State& state) {
  scalar_floor(
      state, [](double v) { return std::log(v); }, &Fixture::x);
}

void BM_OptionCheck(benchmark::State& state) {
  standin::reset_options();
  for (auto _ : state) benchmark::DoNotOptimize(lp::CheckLocalPropertyOptions());
}

void gpp0kx(benchmark::State& state, int64_t icall) {
  Fixture f(state.range(0));
  const double t = 80.0, p = 3.0;
  const int64_t L = 1, n = state.range(0), nderiv = n;
  int64_t status = 0;
  for (auto _ : state) {
    GPP0KX(&t, &p, &f.id, &L, f.out.data(), &n, &status, nullptr, f.deriv.data(), &nderiv, nullptr,
           &icall);
    benchmark::ClobberMemory();
  }
  per_component(state);
}
void BM_GPP0KX_Value(benchmark::State& state) { gpp0kx(state, 0); }
void BM_GPP0KX_ValueAndDerivatives(benchmark::State& state) { gpp0kx(state, 4); }
// The call frame alone: the option check, the set lookup and the presence
// test, with ICALL = 1 asking for nothing; the floor of every evaluation call.
void BM_GPP0KX_CallFrame(benchmark::State& state) { gpp0kx(state, 1); }

void BM_GPPLEX(benchmark::State& state) {
  Fixture f(state.range(0));
  const double t = 80.0;
  const int64_t L = 1, n = state.range(0), nderiv = 1, icall = 4;
  int64_t status = 0;
  for (auto _ : state) {
    GPPLEX(&t, f.x.data(), &n, &f.id, &L, f.out.data(), &status, nullptr, f.deriv.data(), &nderiv,
           nullptr, &icall);
    benchmark::ClobberMemory();
  }
  per_component(state);
}

void BM_GPPLSX(benchmark::State& state) {
  Fixture f(state.range(0));
  const double t = 80.0;
  const int64_t n = state.range(0), nderiv = 1, icall = 4;
  int64_t status = 0;
  for (auto _ : state) {
    GPPLSX(&t, f.x.data(), &n, &f.id, f.out.data(), &status, nullptr, f.deriv.data(), &nderiv,
           nullptr, &icall);
    benchmark::ClobberMemory();
  }
  per_component(state);
}

void vapour(benchmark::State& state, decltype(&GPPVEX) procedure) {
  Fixture f(state.range(0));
  const double t = 80.0, p = 3.0;
  const int64_t n = state.range(0), nderiv = 1, icall = 4;
  int64_t status = 0;
  for (auto _ : state) {
    procedure(&t, &p, f.x.data(), &n, &f.id, f.out.data(), &status, nullptr, f.deriv.data(),
              &nderiv, nullptr, &icall);
    benchmark::ClobberMemory();
  }
  per_component(state);
}
void BM_GPPVEX(benchmark::State& state) { vapour(state, GPPVEX); }
void BM_GPPVSX(benchmark::State& state) { vapour(state, GPPVSX); }

// Selects the path of range(1) for the benchmark's lifetime, and the label.
class PathScope {
 public:
  explicit PathScope(benchmark::State& state)
      : before_(lp::simd::active_path()), path_(static_cast<lp::simd::Path>(state.range(1))) {
    ok_ = lp::simd::select_path(path_);
    if (!ok_) state.SkipWithError("path not available on this machine");
    state.SetLabel(lp::simd::path_name(path_));
  }
  ~PathScope() { lp::simd::select_path(before_); }
  bool ok() const { return ok_; }

 private:
  lp::simd::Path before_, path_;
  bool ok_ = false;
};

// The exponential and the logarithm over arrays on each path, against the
// floors of scalar std::exp and std::log in the same run.
void path_array(benchmark::State& state, void (*array)(std::span<const double>, std::span<double>),
                std::vector<double> Fixture::*input) {
  const PathScope scope(state);
  if (!scope.ok()) return;
  Fixture f(state.range(0));
  for (auto _ : state) {
    array(f.*input, f.out);
    benchmark::ClobberMemory();
  }
  per_component(state);
}
void BM_ExpArray(benchmark::State& state) {
  path_array(state, lp::simd::exp_array, &Fixture::exponents);
}
void BM_LogArray(benchmark::State& state) { path_array(state, lp::simd::log_array, &Fixture::x); }

// GPP0KX with derivatives on each path the machine has.
void BM_KValueLoop(benchmark::State& state) {
  const PathScope scope(state);
  if (!scope.ok()) return;
  gpp0kx(state, 4);
}

// The K-value kernel alone (values and derivatives, no frame) on each path:
// what is left of a GPP0KX call once the option check and the frame are
// taken away.
void BM_KValueKernel(benchmark::State& state) {
  const PathScope scope(state);
  if (!scope.ok()) return;
  Fixture f(state.range(0));
  const auto n = static_cast<std::size_t>(state.range(0));
  const lp::CoefficientArray& a = *(*lp::find_parameter_set(f.id))[Component::AKVL];
  std::vector<double> k(n), dk_dt(n), dk_dp(n);
  for (auto _ : state) {
    lp::k_values_with_derivatives(a.row(1, 1), a.row(1, 2), a.row(1, 3), 353.15, 3.0, k, dk_dt,
                                  dk_dp);
    benchmark::ClobberMemory();
  }
  per_component(state);
}

// The paths this machine runs, as benchmark arguments.
std::vector<int64_t> machine_paths() {
  std::vector<int64_t> paths;
  for (lp::simd::Path path : lp::simd::kPaths)
    if (lp::simd::path_available(path)) paths.push_back(static_cast<int64_t>(path));
  return paths;
}

}  // namespace

BENCHMARK(BM_ExpFloor)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_OptionCheck);
BENCHMARK(BM_GPP0KX_CallFrame)->Arg(5);
BENCHMARK(BM_GPP0KX_Value)->Arg(1)->Arg(5)->Arg(10)->Arg(16)->Arg(100);
BENCHMARK(BM_GPP0KX_ValueAndDerivatives)->Arg(1)->Arg(5)->Arg(10)->Arg(16)->Arg(100);
BENCHMARK(BM_GPPLEX)->Arg(10)->Arg(100);
BENCHMARK(BM_GPPVEX)->Arg(10)->Arg(100);
BENCHMARK(BM_GPPLSX)->Arg(10)->Arg(100);
BENCHMARK(BM_GPPVSX)->Arg(10)->Arg(100);
BENCHMARK(BM_ExpArray)->ArgsProduct({{100}, machine_paths()});
BENCHMARK(BM_LogFloor)->Arg(100);
BENCHMARK(BM_LogArray)->ArgsProduct({{100}, machine_paths()});
BENCHMARK(BM_KValueLoop)->ArgsProduct({{5, 100}, machine_paths()});
BENCHMARK(BM_KValueKernel)->ArgsProduct({{10, 100}, machine_paths()});
