// Work against precision, as integrators are compared: the dynamic run in
// rigorous mode at several steps and in local mode at the same steps under
// several refit policies, each run's error measured against one reference
// solution (the rigorous mode at a step several times smaller) and its
// processor time recorded. Speed-ups are read at equal error.
#pragma once

#include <Eigen/Core>
#include <string>
#include <vector>

#include "design.h"
#include "dynamic.h"
#include "model.h"
#include "newton.h"

namespace column {

struct WorkPrecisionOptions {
  int components = 20;
  int trays = 20;
  double feed_shift = 0.05;
  double duration = 2.0;  // h after the feed step
  std::vector<double> steps = {0.04, 0.02, 0.01,
                               0.005};  // h; each a power-of-two multiple of the least
  double default_step = 0.01;           // h, the host's own
  int refinement = 8;                   // the reference's step is the least step over this
  std::vector<RefitPolicy> policies = default_policies();
  Factoriser factoriser = default_factoriser();
  bool keep_default_states = true;  // the default step's trajectories, for pictures

  static std::vector<RefitPolicy> default_policies();
};

// One dynamic run, measured.
struct WorkPrecisionRun {
  int policy = -1;  // index into the options' policies; -1 for the rigorous mode
  double dt = 0;
  DynamicReport report;  // states kept at the default step only
  Difference error;      // against the reference, over every stage and step
  Difference deviation;  // local mode: against the rigorous run at the same step
  // deviation / the rigorous run's error at the same step, in T and in x
  double ratio_t = 0, ratio_x = 0;
};

// The local mode's processor time against the rigorous mode's at the error
// the rigorous mode reaches with the default step, read off each policy's
// work-precision line (log-log interpolation between its runs). 0 when the
// policy's runs never reach that error.
struct EqualErrorSpeedUp {
  double t = 0, x = 0;
  double both() const { return t < x ? t : x; }
};

struct WorkPrecision {
  bool ok = false;
  std::string error;
  Design design;
  Layout layout;
  WorkPrecisionOptions options;
  double reference_step = 0;
  SolveReport reference;  // what the reference cost (not part of any comparison)
  std::vector<WorkPrecisionRun> runs;
  // Processor time of one rigorous phase call at the steady state, measured,
  // for the model of a dearer property system.
  double call_seconds = 0;

  const WorkPrecisionRun* find(int policy, double dt) const;
  // At the measured cost, or with each rigorous phase call `call_factor`
  // times as dear (a model built from the measured split, not a measurement).
  EqualErrorSpeedUp speed_up(int policy, double call_factor = 1) const;
};

// Sets up the stand-in's flowsheet for the design, solves the steady state in
// rigorous mode, fits the local sets there and runs everything.
WorkPrecision run_work_precision(const WorkPrecisionOptions& options);
void print_work_precision(const WorkPrecision& w);
// The line the demo prints: the default policy's speed-up at equal error.
void print_headline(const WorkPrecision& w);
// Error against processor time, log-log, one line per mode or policy: one
// picture for temperature, one for mole fraction. False when a file cannot be
// written.
bool write_work_precision_plots(const WorkPrecision& w, const std::string& prefix);

}  // namespace column
