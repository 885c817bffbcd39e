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
  double drift_t = 0.1;   // K since the last fit
  double drift_x = 1e-3;  // largest change of a liquid or vapour mole fraction
  int corrections = 2;
  std::string label() const;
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
  int resolved_steps = 0;               // steps solved again after a model moved
  std::vector<Eigen::VectorXd> states;  // the initial state, then one per step
};

// Integrates from the steady state v0 (solved in the same mode) after the
// feed was changed to (z, h_feed). `local` is the source when it is the
// library's models, nullptr in rigorous mode.
DynamicReport run_dynamic(ColumnModel& model, PropertySource& source, LocalProperties* local,
                          NewtonSolver& newton, const Eigen::VectorXd& v0,
                          const DynamicOptions& options, const RefitPolicy& policy = {});

// Largest differences between two trajectories, over every stage and step.
Difference trajectory_difference(const Layout& layout, const std::vector<Eigen::VectorXd>& a,
                                 const std::vector<Eigen::VectorXd>& b);

}  // namespace column
