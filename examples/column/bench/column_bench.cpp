// The reference column in both modes, one run: steady from the host's start
// and the 200-step dynamic run after the feed step, at 5, 10 and 20
// components with 20 trays. The local mode's dynamic run refits at
// 0.01 K / 1e-4 and solves a step again when a refit moved a model, the
// setting whose trajectories agree with the rigorous ones to 0.01 K and 1e-5.
#include <benchmark/benchmark.h>

#include <Eigen/SparseLU>
#include <map>
#include <memory>
#include <optional>

#include "dynamic.h"
#include "flowsheet.h"
#include "messages.h"
#include "standin/support.h"

namespace {

using namespace column;

constexpr int kTrays = 20;
const RefitPolicy kPolicy{false, 0.01, 1e-4, 2};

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
    r.design = depropaniser(components, kTrays);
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
  state.counters["newton"] = r.iterations;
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
  NewtonSolver newton;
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
  NewtonSolver newton;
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
    r.trajectory = last.states;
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

void BM_Factorise(benchmark::State& state) {
  Reference& r = reference(static_cast<int>(state.range(1)));
  RigorousProperties rigorous(r.flowsheet.components);
  r.model->evaluate(rigorous, r.v_rigorous, true);
  std::vector<Eigen::Triplet<double>> entries;
  r.model->jacobian(r.v_rigorous, entries);
  Eigen::SparseMatrix<double> j(r.v_rigorous.size(), r.v_rigorous.size());
  j.setFromTriplets(entries.begin(), entries.end());
  Eigen::SparseLU<Eigen::SparseMatrix<double>, Eigen::COLAMDOrdering<int>> lu;
  lu.analyzePattern(j);
  const bool solve = state.range(0) == 1;
  if (solve) lu.factorize(j);
  Eigen::VectorXd b = Eigen::VectorXd::Ones(j.rows()), x;
  for (auto _ : state) {
    if (solve) {
      x = lu.solve(b);
      benchmark::DoNotOptimize(x.data());
    } else {
      lu.factorize(j);
    }
  }
}

// Mode 0 rigorous, 1 local; the rigorous run of each size comes first, so
// that the local run can be held against its solution.
void Cases(benchmark::internal::Benchmark* b) {
  for (int components : {5, 10, 20}) {
    for (int mode : {0, 1}) b->Args({mode, components});
  }
  b->ArgNames({"local", "components"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Steady)->Apply(Cases)->MinTime(0.5);
BENCHMARK(BM_Dynamic)->Apply(Cases)->Iterations(2);
BENCHMARK(BM_Residual)->Apply(Cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefitAllStages)
    ->Args({1, 5})
    ->Args({1, 10})
    ->Args({1, 20})
    ->Unit(benchmark::kMicrosecond);
// 0 factorise, 1 solve.
BENCHMARK(BM_Factorise)
    ->Args({0, 5})
    ->Args({1, 5})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 20})
    ->Args({1, 20})
    ->ArgNames({"solve", "components"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
