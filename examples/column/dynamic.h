// The dynamic run: constant molar holdups on every tray, in the reflux drum
// and in the sump, integrated by implicit Euler through a step in the feed's
// composition. Every step starts from the state extrapolated along the last
// one. In local mode the host updates its torn procedures there: it refits
// every stage whose predicted state drifted beyond a threshold since its last
// fit. With `corrections`, it also refits at the step's solution and, when a
// refit returns a negative set number (the model moved), solves the step
// again, at most that many times.
#pragma once

#include <Eigen/Core>
#include <string>
#include <vector>

#include "flowsheet.h"
#include "local_properties.h"
#include "model.h"
#include "newton.h"
#include "steady.h"

namespace column {

struct RefitPolicy {
  bool every_step = false;
  // Drift since the last fit that asks for a refit: K, and the largest change
  // of a liquid or vapour mole fraction. With `per_step` they are given for
  // `reference_step` and scale with the step used: an implicit-Euler
  // trajectory's error grows in proportion to its step, while the local
  // models' deviation follows the drift they are allowed whatever the step.
  double drift_t = 0.1;
  double drift_x = 1e-3;
  int corrections = 2;
  bool per_step = false;
  double reference_step = 0.01;  // h

  double threshold_t(double dt) const { return per_step ? drift_t * dt / reference_step : drift_t; }
  double threshold_x(double dt) const { return per_step ? drift_x * dt / reference_step : drift_x; }
  std::string label() const;
  // The host's default: keeps the local models' deviation from the rigorous
  // trajectory within a quarter of the integration error at the step used.
  static RefitPolicy standard();
};

struct DynamicOptions {
  int steps = 200;
  double dt = 0.01;  // h
  // What counts as a moved model between steps: coarser than the steady
  // state's, since a step is solved again whenever a model moved.
  ChangeTolerance tolerance{1e-6, 1e-9};
  // Each step's Newton tolerance: far below the integration error of a step,
  // and above the steady solution's, which has no integration error to hide.
  double newton_tolerance = 1e-8;
};

struct DynamicReport : SolveReport {
  int64_t stage_refits = 0;             // = counters.fits
  double dt = 0;                        // h
  int resolved_steps = 0;               // steps solved again after a model moved
  std::vector<Eigen::VectorXd> states;  // the initial state, then one per step
};

// Integrates from the steady state v0 (solved in the same mode) after the
// feed was changed to (z, h_feed). `local` is the source when it is the
// library's models, nullptr in rigorous mode.
DynamicReport run_dynamic(ColumnModel& model, PropertySource& source, LocalProperties* local,
                          NewtonSolver& newton, const Eigen::VectorXd& v0,
                          const DynamicOptions& options,
                          const RefitPolicy& policy = RefitPolicy::standard());

// Largest differences between two trajectories, over every stage and step.
Difference trajectory_difference(const Layout& layout, const std::vector<Eigen::VectorXd>& a,
                                 const std::vector<Eigen::VectorXd>& b);

}  // namespace column
