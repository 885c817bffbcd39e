/*
 * Runs one column design through a steady solve in rigorous mode and in local mode, then
 * optionally a dynamic work-precision study, and prints the results as tables. run_comparison
 * builds the design and hands the Comparison to run, which fills it stage by stage and stops at
 * the first failure with an error naming that stage. The steady solves share one NewtonSolver
 * whose kept Jacobian is dropped before each. print_comparison reads the filled Comparison
 * together with the same options, since it takes policy labels and the step from them.
 */
#include "comparison.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "flowsheet.h"
#include "local_properties.h"
#include "rigorous_properties.h"

namespace column {

// Brace entries follow RefitPolicy's field order; each policy's index in this list is the number
// that WorkPrecision::find takes, with -1 kept for the rigorous run.
std::vector<RefitPolicy> ComparisonOptions::default_policies() {
  // The host's default; the same with a fixed composition threshold;
  // refitting every stage at every step's start; then coarser and coarser
  // fixed thresholds.
  return {RefitPolicy::standard(), RefitPolicy::fixed_per_step(), {true, 0, 0, 0},
          {false, 0.01, 1e-4, 2},  {false, 0.2, 2e-3, 2},         {false, 1.0, 1e-2, 2}};
}

namespace {

// fail always returns false, so callers can return its result directly; the error reads "steady,
// local mode: <message>".
bool fail(Comparison& c, const std::string& what, const std::string& error) {
  c.error = what + ": " + error;
  return false;
}

bool run(Comparison& c, const ComparisonOptions& o) {
  const Design& d = c.design;
  Flowsheet f;
  try {
    f = set_up_flowsheet(d);
  } catch (const std::exception& e) {
    return fail(c, "set-up", e.what());
  }
  ColumnModel model(d);
  c.layout = model.layout();
  // The feed enthalpy is the rigorous liquid enthalpy at the feed temperature and the feed tray's
  // pressure.
  model.set_feed(d.z,
                 rigorous_liquid_enthalpy(f.components, d.feed_t, d.pressure(d.feed_tray), d.z));
  // Every run starts without a kept Jacobian, so that none inherits another's.
  NewtonOptions newton_options;
  newton_options.factoriser = o.factoriser;
  NewtonSolver newton(newton_options);

  RigorousProperties rigorous(f.components);
  c.v_rigorous = initial_guess(model);
  newton.forget_jacobian();
  c.steady_rigorous = solve_rigorous(model, rigorous, newton, c.v_rigorous);
  if (!c.steady_rigorous.ok) return fail(c, "steady, rigorous mode", c.steady_rigorous.error);

  // The local sets live in an optional so that reset at 671 destroys them once their steady
  // results are taken, before the dynamic study.
  std::optional<LocalProperties> local;
  local.emplace(f.stream, d.stages(), d.components());
  c.v_local = initial_guess(model);
  newton.forget_jacobian();
  c.steady_local = solve_local(model, *local, newton, c.v_local, true);
  if (!c.steady_local.ok) return fail(c, "steady, local mode", c.steady_local.error);
  // The difference of the two steady solutions over the layout gives the largest |dT| and |dx|
  // printed later.
  c.steady = difference(c.layout, c.v_rigorous, c.v_local);
  c.results_rigorous = column_results(model, rigorous, c.v_rigorous);
  c.results_local = column_results(model, *local, c.v_local);
  local.reset();
  if (!o.run_dynamic) return true;

  WorkPrecisionOptions w;
  w.components = o.components;
  w.trays = o.trays;
  w.feed_shift = o.feed_shift;
  w.default_step = o.dynamic.dt;
  // The duration is the base step times the step count, e.g. 0.01 h by 200 steps gives 2 h.
  w.duration = o.dynamic.dt * o.dynamic.steps;
  w.steps.clear();
  // Each factor scales the base step, so factors 0.5, 1 and 2 give half, one and two base steps.
  for (double factor : o.step_factors) w.steps.push_back(factor * o.dynamic.dt);
  w.policies = o.policies;
  w.factoriser = o.factoriser;
  w.repeats = o.repeats;
  c.work_precision = run_work_precision(w);
  if (!c.work_precision.ok) return fail(c, "dynamic", c.work_precision.error);
  const WorkPrecision& wp = c.work_precision;
  // Index -1 selects the rigorous run and 0 upward the policies in order, each taken at the base
  // step dt.
  c.dynamic_rigorous = wp.find(-1, o.dynamic.dt)->report;
  for (std::size_t p = 0; p < o.policies.size(); ++p) {
    const WorkPrecisionRun& r = *wp.find(static_cast<int>(p), o.dynamic.dt);
    c.dynamic_local.push_back(r.report);
    c.dynamic_difference.push_back(r.deviation);
  }
  return true;
}

// Processor time, wall time where the clock was too coarse.
double speed_up(const SolveReport& rigorous, const SolveReport& local) {
  // Processor time is preferred; if either run's is zero, wall time is used, e.g. 120 ms over 30
  // ms gives 4.0.
  if (rigorous.cpu_seconds > 0 && local.cpu_seconds > 0) {
    return rigorous.cpu_seconds / local.cpu_seconds;
  }
  return rigorous.seconds / local.seconds;
}

// The solver tables' columns: two header lines and what --help says of each.
struct TableColumn {
  const char* top;
  const char* bottom;
  const char* meaning;
};
// top and bottom make the two header lines, and the entries' order must match the fields of
// print_row's format.
constexpr TableColumn kTableColumns[] = {
    {"Newton", "iter.", "Newton iterations, all solves of the run together"},
    {"Jacobian", "LUs",
     "sparse LU factorisations of the Jacobian; the host keeps a factorised Jacobian "
     "across iterations and steps and refreshes it only when an iteration cuts the "
     "residual too little"},
    {"solves", "/steps",
     "steady: Newton solves, each followed (local mode) by a refit of the stages' "
     "models, until no model moves; dynamic: time steps"},
    {"rigorous", "calls",
     "phase calls of the rigorous property system (a monitor call inside a refit, or a "
     "direct call in rigorous mode): the expensive work the local models save"},
    {"local", "evals", "evaluation calls of the local models (GPP0KX, GPPLEX, GPPVEX)"},
    {"stage", "refits", "GPL2PF calls that created or refitted a stage's local models"},
    {"models", "moved",
     "refits whose new models differ from the old beyond the host's tolerances (a "
     "negative set number); in the dynamic run such a step is solved again"},
    {"wall", "ms", "elapsed time"},
    {"CPU", "ms", "processor time of this process"},
    {"speed-", "up", "the rigorous run's processor time over this run's"},
};

// The run column is as wide as its longest name.
void print_header(int width) {
  // The run column's label sits on the second header line; the first line leaves it blank.
  const char* const run[] = {"", "run"};
  for (int line = 0; line < 2; ++line) {
    std::printf("  %-*s", width, run[line]);
    for (const TableColumn& c : kTableColumns) {
      std::printf(" %9s", line == 0 ? c.top : c.bottom);
    }
    std::printf("\n");
  }
}

void print_row(int width, const std::string& mode, const SolveReport& r, double speed_up) {
  // The speed-up field is 8 wide plus an x, so it fills the same 9 characters as the other
  // columns.
  std::printf(
      "  %-*s %9d %9d %9d %9lld %9lld %9lld %9lld %9.1f %9.1f %8.1fx\n", width, mode.c_str(),
      r.iterations, r.factorisations, r.outer, static_cast<long long>(r.counters.rigorous_calls),
      static_cast<long long>(r.counters.evaluation_calls), static_cast<long long>(r.counters.fits),
      static_cast<long long>(r.counters.moved), r.seconds * 1e3, r.cpu_seconds * 1e3, speed_up);
}

}  // namespace

void print_table_help() {
  std::printf("The solver tables' columns:\n");
  for (const TableColumn& c : kTableColumns) {
    char name[32];
    const bool hyphen = std::string_view(c.top).ends_with('-');
    // The name joins top and bottom with a space unless top ends in a hyphen: "Newton" and "iter."
    // give "Newton iter.", "speed-" and "up" give "speed-up".
    std::snprintf(name, sizeof name, "%s%s%s", c.top, hyphen ? "" : " ", c.bottom);
    // The meaning wrapped to 60 characters beside the name.
    std::string line;
    const char* indent = name;
    // flush prints the name only on the first line of a meaning; later lines get an empty indent.
    const auto flush = [&] {
      std::printf("  %-16s %s\n", indent, line.c_str());
      indent = "";
      line.clear();
    };
    std::string word;
    // Words end at spaces or the terminator; a word that would push a non-empty line past 60
    // characters flushes it first, so a single longer word still goes whole on its own line.
    for (const char* p = c.meaning;; ++p) {
      if (*p != ' ' && *p != '\0') {
        word += *p;
        continue;
      }
      if (!line.empty() && line.size() + 1 + word.size() > 60) flush();
      if (!line.empty()) line += ' ';
      line += word;
      word.clear();
      if (*p == '\0') break;
    }
    // The final flush prints the last partial line, or the name alone when the meaning is empty.
    flush();
  }
}

// A design that cannot be built ends here with only the error set; run is never called.
Comparison run_comparison(const ComparisonOptions& options) {
  Comparison c;
  try {
    c.design = column_design(options.components, options.trays);
  } catch (const std::exception& e) {
    c.error = e.what();
    return c;
  }
  c.ok = run(c, options);
  return c;
}

void print_comparison(const Comparison& c, const ComparisonOptions& o) {
  const Design& d = c.design;
  std::printf(
      "  %s: %d components (Peng-Robinson), total condenser, %d trays, reboiler;\n"
      "  feed %.0f kmol/h liquid at %.0f C on tray %d, %.1f bar at the top, reflux ratio %.1f,\n"
      "  distillate %.2f kmol/h; %d unknowns, sparse LU by %s. Speed-ups are ratios of\n"
      "  processor time; column_host --help explains every column.\n",
      d.name.c_str(), d.components(), d.trays, d.feed_rate, d.feed_t, d.feed_tray, d.p_top,
      d.reflux_ratio, d.distillate, c.layout.size(), factoriser_name(o.factoriser));
  // After a failure only the design summary and the error are printed.
  if (!c.error.empty()) {
    std::printf("  FAILED: %s\n", c.error.c_str());
    return;
  }
  // The dynamic local runs' names, by append: GCC 12 at -O3 sees a false
  // -Wrestrict overlap in operator+ onto a temporary string.
  std::vector<std::string> dynamic_names;
  // The width starts at 42, the width the threshold table uses, and grows to the longest dynamic
  // run name.
  int width = 42;
  for (const RefitPolicy& policy : o.policies) {
    dynamic_names.emplace_back("dynamic, local, ").append(policy.label());
    width = std::max(width, static_cast<int>(dynamic_names.back().size()));
  }
  std::printf("\n");
  print_header(width);
  print_row(width, "steady, rigorous", c.steady_rigorous, 1.0);
  print_row(width, "steady, local", c.steady_local, speed_up(c.steady_rigorous, c.steady_local));
  std::printf("  steady difference: largest |dT| %.2e K, largest |dx| %.2e\n", c.steady.t,
              c.steady.x);
  std::printf("\n");
  print_products(c.results_rigorous, c.results_local);
  if (o.print_profiles) {
    std::printf("\n  Steady profiles (local mode):\n");
    print_profiles(c.results_local, d.feed_tray);
  }
  // No dynamic rows exist when run_dynamic was off or no policies were given.
  if (c.dynamic_local.empty()) return;
  std::printf(
      "\n  Dynamic: %d implicit-Euler steps of %.3f h after the feed's propane rises by %.3f\n",
      o.dynamic.steps, o.dynamic.dt, o.feed_shift);
  print_header(width);
  print_row(width, "dynamic, rigorous", c.dynamic_rigorous, 1.0);
  for (std::size_t k = 0; k < c.dynamic_local.size(); ++k) {
    print_row(width, dynamic_names[k], c.dynamic_local[k],
              speed_up(c.dynamic_rigorous, c.dynamic_local[k]));
  }
  std::printf(
      "\n  Local trajectory against the rigorous one, over every stage and step, and as a share\n"
      "  of the integration error at this step (the rigorous run against the reference):\n");
  std::printf("  %-42s %12s %12s %8s %8s %10s %9s\n", "refit threshold", "max |dT| K", "max |dx|",
              "of err T", "of err x", "re-solved", "speed-up");
  for (std::size_t k = 0; k < c.dynamic_local.size(); ++k) {
    // The run is found again for its ratios to the integration error, printed as percentages, e.g.
    // 0.25 as 25%.
    const WorkPrecisionRun& r = *c.work_precision.find(static_cast<int>(k), o.dynamic.dt);
    std::printf("  %-42s %12.2e %12.2e %7.0f%% %7.0f%% %10d %8.1fx\n",
                o.policies[k].label().c_str(), c.dynamic_difference[k].t, c.dynamic_difference[k].x,
                100 * r.ratio_t, 100 * r.ratio_x, c.dynamic_local[k].resolved_steps,
                speed_up(c.dynamic_rigorous, c.dynamic_local[k]));
  }
  // The full work-precision tables follow the summary.
  print_work_precision(c.work_precision);
}

}  // namespace column
