// The whole comparison a host's developer wants to see: the steady column and
// the dynamic run, each in local and rigorous mode, with what each cost and
// how far apart the answers are.
#pragma once

#include <Eigen/Core>
#include <string>
#include <vector>

#include "design.h"
#include "dynamic.h"
#include "report.h"
#include "steady.h"
#include "work_precision.h"

namespace column {

struct ComparisonOptions {
  int components = 10;
  int trays = 20;
  double feed_shift = 0.05;  // mole fraction moved from n-butane to propane
  DynamicOptions dynamic;    // the host's step and the run's length
  // The work-precision steps, as multiples of the host's step.
  std::vector<double> step_factors = {4, 2, 1, 0.5};
  std::vector<RefitPolicy> policies = default_policies();  // the first is the host's default
  bool run_dynamic = true;
  bool print_profiles = true;  // the stage-by-stage table after the products
  Factoriser factoriser = default_factoriser();
  int repeats = 1;  // each dynamic run's CPU time: the least of this many

  static std::vector<RefitPolicy> default_policies();
};

struct Comparison {
  bool ok = false;
  std::string error;
  Design design;
  Layout layout;
  SolveReport steady_rigorous, steady_local;
  Eigen::VectorXd v_rigorous, v_local;
  Difference steady;
  ColumnResults results_rigorous, results_local;  // the steady products, duties, profiles
  // The dynamic runs at the host's step, taken from the work-precision runs.
  DynamicReport dynamic_rigorous;
  std::vector<DynamicReport> dynamic_local;  // one per policy
  std::vector<Difference> dynamic_difference;
  WorkPrecision work_precision;
};

// Sets up the stand-in's flowsheet for the design and runs everything.
Comparison run_comparison(const ComparisonOptions& options);
void print_comparison(const Comparison& c, const ComparisonOptions& options);
// What each column of the solver tables means, for --help.
void print_table_help();
// The temperature and composition profiles, and one dynamic response with
// its deviation from the rigorous one, local against rigorous; `policy`
// chooses which local trajectory to draw. False when a file cannot be
// written.
bool write_plots(const Comparison& c, const ComparisonOptions& options, const std::string& profile,
                 const std::string& response, std::size_t policy);

}  // namespace column
