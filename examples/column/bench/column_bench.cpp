// The reference column in both modes, one run: steady from the host's start
// and the 200-step dynamic run after the feed step, at 5, 10, 20 and 50
// components with 20 trays, with KLU and with SparseLU. The local mode's
// dynamic run uses the host's default refit policy. Then the work-precision
// runs of each size (BM_WorkPrecision), whose tables are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "dynamic.h"
#include "flowsheet.h"
#include "messages.h"
#include "standin/support.h"
#include "work_precision.h"

namespace {

using namespace column;

constexpr int kTrays = 20;
const RefitPolicy kPolicy = RefitPolicy::standard();

Factoriser factoriser(const benchmark::State& state) {
  return state.range(2) == 1 ? Factoriser::sparse_lu : Factoriser::klu;
}
NewtonSolver solver(Factoriser f) {
  NewtonOptions o;
  o.factoriser = f;
  return NewtonSolver(o);
}

// One column per component count, with both steady states and the rigorous
// trajectory, computed once.
struct Reference {
  Design design;
  Flowsheet flowsheet;
  std::unique_ptr<ColumnModel> model;
  double h_feed = 0, h_stepped = 0;
  std::vector<double> stepped;
  Eigen::VectorXd v_rigorous, v_local;
  std::vector<Eigen::VectorXd> trajectory;
};

Reference& reference(int components) {
  static std::map<int, Reference> cache;
  static int current = 0;
  Reference& r = cache[components];
  // The stand-in holds one flowsheet at a time.
  if (current != components) {
    standin::reset();
    standin::set_report_quiet(true);
    set_messages_quiet(true);
    r.design = column_design(components, kTrays);
    r.flowsheet = set_up_flowsheet(r.design);
    r.model = std::make_unique<ColumnModel>(r.design);
    const Design& d = r.design;
    const double p_feed = d.pressure(d.feed_tray);
    r.h_feed = rigorous_liquid_enthalpy(r.flowsheet.components, d.feed_t, p_feed, d.z);
    r.stepped = stepped_feed(d);
    r.h_stepped = rigorous_liquid_enthalpy(r.flowsheet.components, d.feed_t, p_feed, r.stepped);
    current = components;
    // Both steady states up front, so that any benchmark can run on its own
    // (a filtered run skips the steady ones that would otherwise set them).
    r.model->set_feed(d.z, r.h_feed);
    RigorousProperties rigorous(r.flowsheet.components);
    NewtonSolver newton;
    r.v_rigorous = initial_guess(*r.model);
    solve_rigorous(*r.model, rigorous, newton, r.v_rigorous);
    newton.forget_jacobian();
    r.v_local = initial_guess(*r.model);
    LocalProperties sets(r.flowsheet.stream, d.stages(), d.components());
    solve_local(*r.model, sets, newton, r.v_local, true);
  }
  return r;
}

void set_feed(Reference& r, bool stepped) {
  if (stepped) {
    r.model->set_feed(r.stepped, r.h_stepped);
  } else {
    r.model->set_feed(r.design.z, r.h_feed);
  }
}

void report(benchmark::State& state, const SolveReport& r) {
  state.counters["newton"] = r.iterations;  // = linear solves
  state.counters["factorisations"] = r.factorisations;
  state.counters["rigorous_calls"] = static_cast<double>(r.counters.rigorous_calls);
  state.counters["evaluation_calls"] = static_cast<double>(r.counters.evaluation_calls);
  state.counters["fits"] = static_cast<double>(r.counters.fits);
}

void BM_Steady(benchmark::State& state) {
  const bool local = state.range(0) == 1;
  Reference& r = reference(static_cast<int>(state.range(1)));
  set_feed(r, false);
  RigorousProperties rigorous(r.flowsheet.components);
  NewtonSolver newton = solver(factoriser(state));
  SolveReport last;
  for (auto _ : state) {
    Eigen::VectorXd v = initial_guess(*r.model);
    newton.forget_jacobian();
    if (local) {
      LocalProperties sets(r.flowsheet.stream, r.design.stages(), r.design.components());
      last = solve_local(*r.model, sets, newton, v, true);
      r.v_local = v;
    } else {
      last = solve_rigorous(*r.model, rigorous, newton, v);
      r.v_rigorous = v;
    }
    if (!last.ok) state.SkipWithError(last.error.c_str());
  }
  report(state, last);
  state.counters["outer"] = last.outer;
}

void BM_Dynamic(benchmark::State& state) {
  const bool local = state.range(0) == 1;
  Reference& r = reference(static_cast<int>(state.range(1)));
  RigorousProperties rigorous(r.flowsheet.components);
  NewtonSolver newton = solver(factoriser(state));
  DynamicReport last;
  std::optional<LocalProperties> sets;
  for (auto _ : state) {
    state.PauseTiming();
    newton.forget_jacobian();
    if (local) {
      // Sets fitted at the steady state, as the host's run would start.
      set_feed(r, false);
      sets.reset();
      sets.emplace(r.flowsheet.stream, r.design.stages(), r.design.components());
      Eigen::VectorXd v = r.v_local;
      solve_local(*r.model, *sets, newton, v, true);
      newton.forget_jacobian();
    }
    set_feed(r, true);
    state.ResumeTiming();
    last = local ? run_dynamic(*r.model, *sets, &*sets, newton, r.v_local, {}, kPolicy)
                 : run_dynamic(*r.model, rigorous, nullptr, newton, r.v_rigorous, {});
    if (!last.ok) state.SkipWithError(last.error.c_str());
  }
  report(state, last);
  if (local) {
    if (r.trajectory.empty()) {
      state.counters["max_dT_K"] = -1;
    } else {
      const Difference d = trajectory_difference(r.model->layout(), last.states, r.trajectory);
      state.counters["max_dT_K"] = d.t;
      state.counters["max_dx"] = d.x;
    }
  } else {
    if (factoriser(state) == default_factoriser()) r.trajectory = last.states;
  }
}

// What one Newton iteration is made of, at the rigorous steady state: the
// residual with its derivatives from each source, and the sparse LU's
// factorisation and solve. They bound the speed-up a cheaper residual can buy.
void BM_Residual(benchmark::State& state) {
  const bool local = state.range(0) == 1;
  Reference& r = reference(static_cast<int>(state.range(1)));
  set_feed(r, false);
  RigorousProperties rigorous(r.flowsheet.components);
  std::optional<LocalProperties> sets;
  PropertySource* source = &rigorous;
  if (local) {
    sets.emplace(r.flowsheet.stream, r.design.stages(), r.design.components());
    for (int j = 0; j < r.design.stages(); ++j) {
      sets->create(j, r.model->stage_state(r.v_rigorous, j));
    }
    source = &*sets;
  }
  Eigen::VectorXd residual;
  for (auto _ : state) {
    r.model->evaluate(*source, r.v_rigorous, true);
    r.model->residual(r.v_rigorous, residual);
    benchmark::DoNotOptimize(residual.data());
  }
}

void BM_RefitAllStages(benchmark::State& state) {
  Reference& r = reference(static_cast<int>(state.range(1)));
  LocalProperties sets(r.flowsheet.stream, r.design.stages(), r.design.components());
  for (int j = 0; j < r.design.stages(); ++j) {
    sets.create(j, r.model->stage_state(r.v_rigorous, j));
  }
  for (auto _ : state) {
    for (int j = 0; j < r.design.stages(); ++j) {
      bool moved = false;
      sets.refit(j, r.model->stage_state(r.v_rigorous, j), moved);
    }
  }
}

// Range 0: 0 factorise, 1 solve; range 2: 0 KLU, 1 SparseLU.
void BM_Factorise(benchmark::State& state) {
  Reference& r = reference(static_cast<int>(state.range(1)));
  RigorousProperties rigorous(r.flowsheet.components);
  r.model->evaluate(rigorous, r.v_rigorous, true);
  std::vector<Eigen::Triplet<double>> entries;
  r.model->jacobian(r.v_rigorous, entries);
  Eigen::SparseMatrix<double> j(r.v_rigorous.size(), r.v_rigorous.size());
  j.setFromTriplets(entries.begin(), entries.end());
  SparseFactor lu(factoriser(state));
  if (lu.kind() != factoriser(state)) {
    state.SkipWithError("KLU is not in this build");
    return;
  }
  lu.factorise(j);
  const bool solve = state.range(0) == 1;
  Eigen::VectorXd b = Eigen::VectorXd::Ones(j.rows()), x;
  for (auto _ : state) {
    if (solve) {
      lu.solve(b, x);
      benchmark::DoNotOptimize(x.data());
    } else {
      lu.factorise(j);
    }
  }
}

// The work-precision runs of one size, once; the tables follow the
// benchmarks' own output.
std::map<int, WorkPrecision>& work_precision() {
  static std::map<int, WorkPrecision> runs;
  return runs;
}

void BM_WorkPrecision(benchmark::State& state) {
  const int components = static_cast<int>(state.range(0));
  standin::reset();
  standin::set_report_quiet(true);
  set_messages_quiet(true);
  WorkPrecisionOptions o;
  o.components = components;
  o.trays = kTrays;
  o.keep_default_states = false;
  // One run's CPU time on a shared or virtual machine can be off by a factor
  // of two; the least of three is what the run costs.
  o.repeats = 3;
  WorkPrecision w;
  for (auto _ : state) w = run_work_precision(o);
  if (!w.ok) state.SkipWithError(w.error.c_str());
  const EqualErrorSpeedUp s = w.speed_up(0);
  state.counters["speed_up_equal_error"] = s.both();
  state.counters["speed_up_T"] = s.t;
  state.counters["speed_up_x"] = s.x;
  work_precision()[components] = std::move(w);
}

constexpr int kSizes[] = {5, 10, 20, 50};

// Mode 0 rigorous, 1 local; the rigorous run of each size comes first, so
// that the local run can be held against its solution; KLU, then SparseLU.
void Cases(benchmark::internal::Benchmark* b) {
  for (int components : kSizes) {
    for (int lu : {0, 1}) {
      for (int mode : {0, 1}) b->Args({mode, components, lu});
    }
  }
  b->ArgNames({"local", "components", "sparse_lu"})->Unit(benchmark::kMillisecond);
}

void Modes(benchmark::internal::Benchmark* b) {
  for (int components : kSizes) {
    for (int mode : {0, 1}) b->Args({mode, components, 0});
  }
  b->ArgNames({"local", "components", "sparse_lu"})->Unit(benchmark::kMicrosecond);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int components : kSizes) b->Args({1, components, 0});
  b->ArgNames({"local", "components", "sparse_lu"})->Unit(benchmark::kMicrosecond);
}

void Factorisations(benchmark::internal::Benchmark* b) {
  for (int components : kSizes) {
    for (int lu : {0, 1}) {
      for (int solve : {0, 1}) b->Args({solve, components, lu});
    }
  }
  b->ArgNames({"solve", "components", "sparse_lu"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Steady)->Apply(Cases)->MinTime(0.5);
BENCHMARK(BM_Dynamic)->Apply(Cases)->Iterations(2);
BENCHMARK(BM_Residual)->Apply(Modes);
BENCHMARK(BM_RefitAllStages)->Apply(Sizes);
BENCHMARK(BM_Factorise)->Apply(Factorisations);
BENCHMARK(BM_WorkPrecision)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->ArgName("components")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [components, w] : work_precision()) {
    print_work_precision(w);
    print_headline(w);
  }
  return 0;
}
