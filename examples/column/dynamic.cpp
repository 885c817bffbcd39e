/*
 * Integrates the column through a feed step by implicit Euler, with one Newton solve per step.
 * Before each step, run_dynamic records the previous holdups' compositions and liquid enthalpies
 * in an Accumulation that the model reads through a pointer. It then extrapolates the state and,
 * in local mode, refits the stages that drifted before solving, then optionally refits and
 * re-solves at the solution. The Newton tolerance and the change tolerance are switched for the
 * run and restored at its end.
 */
#include "dynamic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace column {
namespace {

bool drifted(const LocalProperties& local, const StageState& s, int stage,
             const RefitPolicy& policy, double dt) {
  // The policy's thresholds scale with dt when per_step is set: the standard 0.5 K at 0.01 h
  // becomes 1 K at dt = 0.02 h.
  if (policy.every_step) return true;
  if (std::abs(s.t - local.fitted_t(stage)) > policy.threshold_t(dt)) return true;
  const double drift_x = policy.threshold_x(dt);
  const std::vector<double>&x = local.fitted_x(stage), &y = local.fitted_y(stage);
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::abs(s.x[i] - x[i]) > drift_x || std::abs(s.y[i] - y[i]) > drift_x) {
      return true;
    }
  }
  return false;
}

// The start of a step: the state extrapolated along the last step, inside
// the physical range. The local models are refitted there, near where the
// step will end, rather than where it began.
void predict(const Layout& a, const Eigen::VectorXd& previous, Eigen::VectorXd& v) {
  // The step is the last accepted increment. Fractions are clamped to [0, 1], and a flow may at
  // most halve: a flow of 10 with a step of -8 predicts 5, not 2.
  const Eigen::VectorXd step = v - previous;
  for (int j = 0; j < a.stages; ++j) {
    for (int i = 0; i < a.n; ++i) {
      v[a.x(j, i)] = std::clamp(v[a.x(j, i)] + step[a.x(j, i)], 0.0, 1.0);
      v[a.y(j, i)] = std::clamp(v[a.y(j, i)] + step[a.y(j, i)], 0.0, 1.0);
    }
    v[a.t(j)] += step[a.t(j)];
    for (int k : {a.l(j), a.v(j)}) v[k] = std::max(v[k] + step[k], 0.5 * v[k]);
  }
}

}  // namespace

// The standard policy reads "0.5 K / 0.005 per 0.01 h, re-solved", since its corrections keep the
// default of 2.
std::string RefitPolicy::label() const {
  if (every_step) return corrections > 0 ? "every step, re-solved" : "every step";
  char text[80];
  if (per_step) {
    std::snprintf(text, sizeof text, "%g K / %g per %g h%s", drift_t, drift_x, reference_step,
                  corrections > 0 ? ", re-solved" : "");
  } else {
    std::snprintf(text, sizeof text, "%g K / %g%s", drift_t, drift_x,
                  corrections > 0 ? ", re-solved" : "");
  }
  return text;
}

RefitPolicy RefitPolicy::standard() {
  RefitPolicy p;
  p.drift_t = 0.5;
  p.drift_x = 5e-3;
  p.per_step = true;
  return p;
}

DynamicReport run_dynamic(ColumnModel& model, PropertySource& source, LocalProperties* local,
                          NewtonSolver& newton, const Eigen::VectorXd& v0,
                          const DynamicOptions& options, const RefitPolicy& policy) {
  const RunMeter meter(source);
  const Layout& a = model.layout();
  DynamicReport report;
  report.states.reserve(static_cast<std::size_t>(options.steps) + 1);
  report.states.push_back(v0);
  Eigen::VectorXd v = v0;

  if (local != nullptr) set_change_tolerance(options.tolerance);
  // The steady tolerance is put back after the loop, so the caller's solver leaves the run as it
  // entered it.
  const double steady_tolerance = newton.options().tolerance;
  newton.options().tolerance = options.newton_tolerance;
  Accumulation acc;
  acc.dt = options.dt;
  acc.x_old.resize(static_cast<std::size_t>(a.stages * a.n));
  acc.h_old.resize(static_cast<std::size_t>(a.stages));
  // The holdups' enthalpies at the start come from the models of the
  // steady state.
  model.set_accumulation(nullptr);
  bool ok = model.evaluate(source, v, false);
  if (!ok) report.error = source.error();
  model.set_accumulation(&acc);

  const auto solve_step = [&](int step) {
    const NewtonResult r = newton.solve(model, source, v);
    report.iterations += r.iterations;
    report.factorisations += r.factorisations;
    if (!r.converged) report.error = "step " + std::to_string(step + 1) + ": " + r.error;
    return r.converged;
  };
  // Refits the drifted stages at v; true when a model moved.
  const auto update_torn = [&](bool& moved_any) {
    moved_any = false;
    for (int j = 0; j < a.stages; ++j) {
      const StageState s = model.stage_state(v, j);
      if (!drifted(*local, s, j, policy, options.dt)) continue;
      bool moved = false;
      if (!local->refit(j, s, moved)) {
        report.error = local->error();
        return false;
      }
      moved_any = moved_any || moved;
    }
    return true;
  };

  for (int step = 0; ok && step < options.steps; ++step) {
    // The old holdups must be taken from v before predict overwrites it, so each step accumulates
    // from the last accepted state.
    for (int j = 0; j < a.stages; ++j) {
      for (int i = 0; i < a.n; ++i) acc.x_old[j * a.n + i] = v[a.x(j, i)];
      acc.h_old[j] = model.properties(j).h_liquid;
    }
    // From the second step on, the entry before last in states is the previous accepted state, so
    // the extrapolation has two points to work from.
    if (step > 0) predict(a, report.states[report.states.size() - 2], v);
    bool moved = false;
    if (local != nullptr) ok = update_torn(moved);
    ok = ok && solve_step(step);
    // Each pass refits at the step's solution. It stops as soon as no model moved, and otherwise
    // counts the step and solves it again, up to policy.corrections times.
    for (int pass = 0; ok && local != nullptr && pass < policy.corrections; ++pass) {
      ok = update_torn(moved);
      if (!ok || !moved) break;
      ++report.resolved_steps;
      ok = solve_step(step);
    }
    // A failed step ends the loop, so states then holds fewer than steps + 1 entries.
    if (ok) report.states.push_back(v);
  }
  model.set_accumulation(nullptr);
  newton.options().tolerance = steady_tolerance;
  if (local != nullptr) set_change_tolerance({});

  report.ok = ok;
  report.outer = options.steps;
  report.dt = options.dt;
  meter.finish(report);
  report.stage_refits = report.counters.fits;
  return report;
}

Difference trajectory_difference(const Layout& layout, const std::vector<Eigen::VectorXd>& a,
                                 const std::vector<Eigen::VectorXd>& b) {
  Difference d;
  // Only the common prefix is compared, so a run that stopped early is measured over the steps
  // both runs reached.
  const std::size_t steps = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < steps; ++k) {
    const Difference s = difference(layout, a[k], b[k]);
    d.t = std::max(d.t, s.t);
    d.x = std::max(d.x, s.x);
  }
  return d;
}

}  // namespace column
