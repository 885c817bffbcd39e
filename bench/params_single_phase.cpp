// Cost of the single-phase parameter procedures against the cost of the
// property-monitor calls they make, measured in the same run.
//
// The program interposes the four monitor entry points: each forwards to the
// stand-in host's routine and adds the time spent there. Everything else a
// procedure costs (frame, sampler, fitting, set store, and the host's other
// services, which are interposed only to be counted) is its time less the
// monitors' time: the counter other_per_monitor.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "localprops/host_properties.h"
#include "localprops/params.h"
#include "standin/props.h"
#include "standin/support.h"
#include "store/parameter_set.h"

namespace {

using Clock = std::chrono::steady_clock;

struct CallClock {
  double seconds = 0.0;
  int64_t calls = 0;
};
// The property monitors (timed), and the host's other services (options,
// stream description, unit conversion, data manager, component look-ups;
// counted).
CallClock g_monitors;
CallClock g_services;
// Reading the clock twice around a call costs time that lands outside the
// timed part; measured once and taken off the library's share.
double g_clock_cost = 0.0;

template <class F>
F next_definition(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Times one forwarded monitor call; the host's services are only counted: they
// are many and short, and the clock's own cost would swamp them.
template <class F, class... Args>
auto timed(CallClock& clock, F f, Args... args) {
  ++clock.calls;
  if (&clock == &g_services) return f(args...);
  const auto start = Clock::now();
  struct Stop {
    CallClock& clock;
    Clock::time_point start;
    ~Stop() { clock.seconds += std::chrono::duration<double>(Clock::now() - start).count(); }
  } stop{clock, start};
  return f(args...);
}

#define LP_FORWARD(clock, name, ...)                                \
  static const auto real = next_definition<decltype(&name)>(#name); \
  return timed(clock, real, __VA_ARGS__)

}  // namespace

extern "C" {

void XRMON_VMTHRM(const double* t, const double* p, const double* y, const int64_t* n,
                  const int64_t* components, int64_t* record, const int64_t* diag,
                  const int64_t* base, const int64_t* flags, double* phi, double* h, double* s,
                  double* slot4, double* v, double* dphi, double* dh, double* ds, double* dslot4,
                  double* dv, int64_t* rc) {
  LP_FORWARD(g_monitors, XRMON_VMTHRM, t, p, y, n, components, record, diag, base, flags, phi, h, s,
             slot4, v, dphi, dh, ds, dslot4, dv, rc);
}

void XRMON_LMTHMY(const double* t, const double* p, const double* x, const double* y,
                  const int64_t* n, const int64_t* components, int64_t* record, const int64_t* diag,
                  const int64_t* base, const int64_t* flags, double* phi, double* h, double* s,
                  double* slot4, double* v, double* dphi, double* dh, double* ds, double* dslot4,
                  double* dv, int64_t* rc) {
  LP_FORWARD(g_monitors, XRMON_LMTHMY, t, p, x, y, n, components, record, diag, base, flags, phi, h,
             s, slot4, v, dphi, dh, ds, dslot4, dv, rc);
}

void XRMON_WATMON(const double* t, const double* p, const double* x, const int64_t* n,
                  const int64_t* components, int64_t* record, const int64_t* diag,
                  const int64_t* flags, double* r1, double* r2, double* r3, double* r4, double* r5,
                  double* r6, double* r7, double* r8, double* r9, double* r10, double* r11,
                  double* r12, int64_t* rc) {
  LP_FORWARD(g_monitors, XRMON_WATMON, t, p, x, n, components, record, diag, flags, r1, r2, r3, r4,
             r5, r6, r7, r8, r9, r10, r11, r12, rc);
}

void XRBASE_IDLGAS(const double* t, const double* y, const int64_t* n, const int64_t* components,
                   const int64_t* diag, const int64_t* base, const int64_t* h_flag,
                   const int64_t* s_flag, const int64_t* z1, const int64_t* z2, const int64_t* z3,
                   const int64_t* z4, double* r1, double* r2, double* r3, double* r4, double* r5,
                   double* r6, double* r7, double* r8, double* r9, double* r10, double* r11,
                   double* r12, int64_t* rc) {
  LP_FORWARD(g_monitors, XRBASE_IDLGAS, t, y, n, components, diag, base, h_flag, s_flag, z1, z2, z3,
             z4, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, rc);
}

void AH_RQST(const int64_t* option, int64_t* int_result, double* real_result, int64_t* flag,
             char* text, size_t text_len) {
  LP_FORWARD(g_services, AH_RQST, option, int_result, real_result, flag, text, text_len);
}
void SAISST(const int64_t* stream, int64_t* idx, int64_t* status) {
  LP_FORWARD(g_services, SAISST, stream, idx, status);
}
double SAIT2K(const double* t) { LP_FORWARD(g_services, SAIT2K, t); }
double SAIP2N(const double* p) { LP_FORWARD(g_services, SAIP2N, p); }
double SAIJ2G(const double* h) { LP_FORWARD(g_services, SAIJ2G, h); }
double SAIJ2S(const double* s) { LP_FORWARD(g_services, SAIJ2S, s); }
void SAIF2X(const int64_t* n, const double* z, double* x, int64_t* status) {
  LP_FORWARD(g_services, SAIF2X, n, z, x, status);
}
void SAISAO(const int64_t* n, const double* host_order, double* procedure_order) {
  LP_FORWARD(g_services, SAISAO, n, host_order, procedure_order);
}
void SAIASO(const int64_t* n, const double* procedure_order, double* host_order) {
  LP_FORWARD(g_services, SAIASO, n, procedure_order, host_order);
}
void DMS_ALLOCR(const int64_t* size, int64_t* handle, int64_t* index) {
  LP_FORWARD(g_services, DMS_ALLOCR, size, handle, index);
}
void DMS_ALLOCI(const int64_t* size, int64_t* handle, int64_t* index) {
  LP_FORWARD(g_services, DMS_ALLOCI, size, handle, index);
}
int64_t DMS_LOCATR(const int64_t* handle) { LP_FORWARD(g_services, DMS_LOCATR, handle); }
void DMS_ATFREE(int64_t* handle) { LP_FORWARD(g_services, DMS_ATFREE, handle); }
void XRUTL_ISSOL(const int64_t* component, int32_t* is_solid) {
  LP_FORWARD(g_services, XRUTL_ISSOL, component, is_solid);
}

}  // extern "C"

namespace {

namespace props = standin::props;

using StreamProcedure = void (*)(const double*, const double*, const double*, const int64_t*,
                                 double*, int64_t*, const int64_t*, double*, const void*,
                                 const int64_t*);
using WaterProcedure = void (*)(const double*, const double*, double*, int64_t*, const int64_t*,
                                double*, const void*, const int64_t*);

const std::vector<std::string> kNames = {"WATER",   "METHANE",  "ETHANE",
                                         "PROPANE", "N-BUTANE", "N-HEXANE"};

// The cost of the timing itself, per timed call: the part of two clock reads
// that falls outside the timed interval.
void calibrate_clock() {
  if (g_clock_cost != 0.0) return;
  CallClock scratch;
  constexpr int kCalls = 200000;
  const auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    timed(
        scratch, +[](double* x) { benchmark::DoNotOptimize(x); }, &scratch.seconds);
  }
  const double outside = std::chrono::duration<double>(Clock::now() - start).count();
  g_clock_cost = std::max(0.0, (outside - scratch.seconds) / kCalls);
}

// Refits one call site's set at the same state, as the host does at every
// update of its torn procedures.
template <class Call>
void refit_loop(benchmark::State& state, Call call) {
  calibrate_clock();
  standin::reset();
  standin::set_report_quiet(true);
  lp::ReleaseParameterSets();
  call(int64_t{1});
  g_monitors = {};
  g_services = {};
  double total = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    call(int64_t{0});
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["monitor_calls"] = static_cast<double>(g_monitors.calls) / n;
  state.counters["service_calls"] = static_cast<double>(g_services.calls) / n;
  state.counters["monitor_us"] = g_monitors.seconds / n * 1e6;
  // Everything that is not a monitor: the library and the host's services.
  const double clocks = static_cast<double>(g_monitors.calls) * g_clock_cost;
  const double other = total - g_monitors.seconds - clocks;
  state.counters["other_us"] = other / n * 1e6;
  state.counters["other_per_monitor"] = other / g_monitors.seconds;
  lp::ReleaseParameterSets();
}

void stream_procedure(benchmark::State& state, StreamProcedure procedure, std::vector<double> z,
                      props::Method method) {
  int64_t stream = 0;
  double setno = 0.0, w[20] = {};
  int64_t status = 0;
  const double t = 40.0, p = 30.0;
  const int64_t nc = static_cast<int64_t>(z.size());
  refit_loop(state, [&](int64_t icall) {
    if (icall == 1) stream = props::make_stream(kNames, method);
    procedure(&t, &p, z.data(), &nc, &setno, &status, &stream, w, nullptr, &icall);
  });
}

void water_procedure(benchmark::State& state, WaterProcedure procedure, props::Method method) {
  int64_t stream = 0;
  double setno = 0.0, w[20] = {};
  int64_t status = 0;
  const double t = 40.0, p = 30.0;
  refit_loop(state, [&](int64_t icall) {
    if (icall == 1) stream = props::make_stream(kNames, method);
    procedure(&t, &p, &setno, &status, &stream, w, nullptr, &icall);
  });
}

const std::vector<double> kLiquid = {0.02, 0.08, 0.10, 0.20, 0.25, 0.35};
const std::vector<double> kVapour = {0.01, 0.80, 0.10, 0.06, 0.02, 0.01};

void BM_GPLLPR(benchmark::State& s) {
  stream_procedure(s, GPLLPR, kLiquid, props::Method::PengRobinson);
}
void BM_GPLLSP(benchmark::State& s) {
  stream_procedure(s, GPLLSP, kLiquid, props::Method::PengRobinson);
}
void BM_GPLVPR(benchmark::State& s) {
  stream_procedure(s, GPLVPR, kVapour, props::Method::PengRobinson);
}
void BM_GPLVSP(benchmark::State& s) {
  stream_procedure(s, GPLVSP, kVapour, props::Method::PengRobinson);
}
void BM_GPLWPR(benchmark::State& s) { water_procedure(s, GPLWPR, props::Method::PengRobinson); }
void BM_GPLWSP(benchmark::State& s) { water_procedure(s, GPLWSP, props::Method::PengRobinson); }
// The ideal method's monitors are cheap: the harder test of the overhead.
void BM_GPLLPR_ideal(benchmark::State& s) {
  stream_procedure(s, GPLLPR, kLiquid, props::Method::Ideal);
}
void BM_GPLVPR_ideal(benchmark::State& s) {
  stream_procedure(s, GPLVPR, kVapour, props::Method::Ideal);
}

BENCHMARK(BM_GPLLPR);
BENCHMARK(BM_GPLLSP);
BENCHMARK(BM_GPLVPR);
BENCHMARK(BM_GPLVSP);
BENCHMARK(BM_GPLWPR);
BENCHMARK(BM_GPLWSP);
BENCHMARK(BM_GPLLPR_ideal);
BENCHMARK(BM_GPLVPR_ideal);

}  // namespace
