/*
 * Runs a column model's dynamic response to a feed step in rigorous mode and in local mode under
 * each refit policy, at every step in the options, and measures each run against one finer
 * rigorous reference. `run` solves the steady state in both modes once, builds the reference, then
 * walks the steps from largest to smallest. For each step it keeps the fastest of the repeated
 * rigorous runs and, for each policy, the fastest of the repeated local runs, all appended to
 * `w.runs`. `find` and `speed_up` read those runs back by policy index (-1 for rigorous) and step.
 * The printers and the chart builder only read the finished `WorkPrecision`.
 */
#include "work_precision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>

#include "flowsheet.h"
#include "local_properties.h"
#include "rigorous_properties.h"
#include "steady.h"
#include "svg.h"

namespace column {

// Index 0 is the policy `print_headline` reports; the three braced entries initialise
// `RefitPolicy` members in declaration order.
std::vector<RefitPolicy> WorkPrecisionOptions::default_policies() {
  // The host's default first; then fixed thresholds from fine to coarse.
  return {RefitPolicy::standard(),
          RefitPolicy::fixed_per_step(),
          {false, 0.01, 1e-4, 2},
          {false, 0.2, 2e-3, 2},
          {false, 1.0, 1e-2, 2}};
}

const WorkPrecisionRun* WorkPrecision::find(int policy, double dt) const {
  for (const WorkPrecisionRun& r : runs) {
    // The tolerance is relative to `dt`, so a step taken from a re-sorted copy of the options
    // still matches; a `dt` of 0 gives a zero tolerance and never matches.
    if (r.policy == policy && std::abs(r.dt - dt) < 1e-9 * dt) return &r;
  }
  return nullptr;
}

namespace {

// Measured time plus the extra that dearer rigorous calls would add; factor 1 returns the measured
// time. Example: 2 s, 1000 calls, 1e-5 s each, factor 10 gives 2 + 9·1000·1e-5 = 2.09 s.
double cost(const WorkPrecisionRun& r, double call_seconds, double factor) {
  return r.report.cpu_seconds +
         (factor - 1) * static_cast<double>(r.report.counters.rigorous_calls) * call_seconds;
}

// The cheapest processor time at which the policy's line reaches `target`:
// a run at or below it, or the log-log interpolation between runs at
// neighbouring steps that straddle it.
double cost_at(const std::vector<std::pair<double, double>>& line, double target) {
  // 0 stands for "not reached"; non-positive costs are never taken, so 0 cannot be mistaken for a
  // real cost.
  double best = 0;
  const auto take = [&](double c) {
    if (c > 0 && (best == 0 || c < best)) best = c;
  };
  for (std::size_t k = 0; k < line.size(); ++k) {
    // A run whose error is already at or below the target counts at its own cost.
    if (line[k].first <= target) take(line[k].second);
    if (k + 1 == line.size()) continue;
    const auto [e0, c0] = line[k];
    const auto [e1, c1] = line[k + 1];
    // A strict sign change means the pair straddles the target; both errors must be positive for
    // the logarithms. Example: (1e-2, 10 ms) and (1e-4, 1000 ms) with target 1e-3 give f = 0.5 and
    // cost exp(ln 10 + 0.5·ln 100) = 100 ms.
    if ((e0 - target) * (e1 - target) < 0 && e0 > 0 && e1 > 0) {
      const double f = std::log(target / e0) / std::log(e1 / e0);
      take(std::exp(std::log(c0) + f * std::log(c1 / c0)));
    }
  }
  return best;
}

}  // namespace

EqualErrorSpeedUp WorkPrecision::speed_up(int policy, double call_factor) const {
  EqualErrorSpeedUp s;
  // The target error and baseline cost come from the rigorous run at the default step; if that
  // step was not run, every speed-up stays 0.
  const WorkPrecisionRun* rigorous = find(-1, options.default_step);
  if (rigorous == nullptr) return s;
  const double rigorous_cost = cost(*rigorous, call_seconds, call_factor);
  // The policy's runs from the largest step to the smallest.
  std::vector<std::pair<double, double>> line_t, line_x;
  std::vector<double> steps = options.steps;
  // Sorted descending so consecutive line entries are neighbouring steps; a step with no run for
  // this policy is skipped, making its neighbours adjacent.
  std::sort(steps.rbegin(), steps.rend());
  for (double dt : steps) {
    if (const WorkPrecisionRun* r = find(policy, dt)) {
      line_t.emplace_back(r->error.t, cost(*r, call_seconds, call_factor));
      line_x.emplace_back(r->error.x, cost(*r, call_seconds, call_factor));
    }
  }
  // The rigorous cost uses the same call factor, so a modelled speed-up compares two modelled
  // costs.
  const double ct = cost_at(line_t, rigorous->error.t), cx = cost_at(line_x, rigorous->error.x);
  s.t = ct > 0 ? rigorous_cost / ct : 0;
  s.x = cx > 0 ? rigorous_cost / cx : 0;
  return s;
}

namespace {

bool fail(WorkPrecision& w, const std::string& what, const std::string& error) {
  w.error = what + ": " + error;
  return false;
}

// Largest differences over every stage and every step of `run`, whose step is
// `stride` times the kept reference's.
Difference against(const Layout& a, const std::vector<Eigen::VectorXd>& run,
                   const std::vector<Eigen::VectorXd>& reference, std::size_t stride) {
  Difference d;
  // Run state k lies at the reference's thinned index k·stride. Example: step 0.04 h with least
  // step 0.005 h gives stride 8, so state 3 meets reference state 24. The loop stops when the
  // reference runs out.
  for (std::size_t k = 0; k < run.size() && k * stride < reference.size(); ++k) {
    const Difference s = difference(a, run[k], reference[k * stride]);
    d.t = std::max(d.t, s.t);
    d.x = std::max(d.x, s.x);
  }
  return d;
}

double measure_call_seconds(ColumnModel& model, RigorousProperties& rigorous,
                            const Eigen::VectorXd& v) {
  const std::clock_t start = std::clock();
  std::clock_t now = start;
  int rounds = 0;
  // At least three rounds and at least 0.05 s of processor time, so one clock tick is a small part
  // of the measurement.
  while (rounds < 3 || static_cast<double>(now - start) < 0.05 * CLOCKS_PER_SEC) {
    // A failed evaluation yields 0, which makes every call-factor model equal to the measured
    // cost.
    if (!model.evaluate(rigorous, v, true)) return 0;
    ++rounds;
    now = std::clock();
  }
  // The per-call time counts each evaluation as two rigorous calls per stage.
  const double calls = 2.0 * rounds * model.layout().stages;
  return static_cast<double>(now - start) / CLOCKS_PER_SEC / calls;
}

bool run(WorkPrecision& w) {
  const WorkPrecisionOptions& o = w.options;
  const Design& d = w.design;
  Flowsheet f;
  try {
    f = set_up_flowsheet(d);
  } catch (const std::exception& e) {
    return fail(w, "set-up", e.what());
  }
  ColumnModel model(d);
  w.layout = model.layout();
  const double p_feed = d.pressure(d.feed_tray);
  const double h_feed = rigorous_liquid_enthalpy(f.components, d.feed_t, p_feed, d.z);
  const std::vector<double> z = stepped_feed(d, o.feed_shift);
  const double h_stepped = rigorous_liquid_enthalpy(f.components, d.feed_t, p_feed, z);
  NewtonOptions newton_options;
  newton_options.factoriser = o.factoriser;
  NewtonSolver newton(newton_options);

  // The steady state is solved at the original feed; every dynamic run later switches to the
  // stepped feed `z`.
  model.set_feed(d.z, h_feed);
  RigorousProperties rigorous(f.components);
  Eigen::VectorXd v_rigorous = initial_guess(model);
  const SolveReport steady = solve_rigorous(model, rigorous, newton, v_rigorous);
  if (!steady.ok) return fail(w, "steady, rigorous mode", steady.error);
  w.call_seconds = measure_call_seconds(model, rigorous, v_rigorous);
  // The local sets of every run are fitted at this steady state.
  Eigen::VectorXd v_local = v_rigorous;
  {
    LocalProperties sets(f.stream, d.stages(), d.components());
    // Each solve begins without the Jacobian of the previous solve, which belonged to another mode
    // or feed.
    newton.forget_jacobian();
    // The local solve starts from the rigorous steady state, and its result is the start of every
    // local run.
    const SolveReport s = solve_local(model, sets, newton, v_local, true);
    if (!s.ok) return fail(w, "steady, local mode", s.error);
  }

  const double least = *std::min_element(o.steps.begin(), o.steps.end());
  const auto count = [&](double dt) { return static_cast<int>(std::lround(o.duration / dt)); };
  // The reference, kept at the least step's times.
  w.reference_step = least / o.refinement;
  std::vector<Eigen::VectorXd> reference;
  {
    model.set_feed(z, h_stepped);
    newton.forget_jacobian();
    DynamicOptions r;
    r.dt = w.reference_step;
    r.steps = count(r.dt);
    DynamicReport fine = run_dynamic(model, rigorous, nullptr, newton, v_rigorous, r);
    if (!fine.ok) return fail(w, "reference", fine.error);
    // Keeping every refinement-th state leaves the reference on the least step's time grid, which
    // `against` indexes by stride.
    for (std::size_t k = 0; k < fine.states.size(); k += static_cast<std::size_t>(o.refinement)) {
      reference.push_back(std::move(fine.states[k]));
    }
    // The states are dropped; the report is kept only for what the reference cost.
    fine.states.clear();
    w.reference = fine;
  }

  std::vector<double> steps = o.steps;
  std::sort(steps.rbegin(), steps.rend());
  for (double dt : steps) {
    // Rounded, so this is exact only when `dt` is a whole multiple of the least step.
    const auto stride = static_cast<std::size_t>(std::lround(dt / least));
    // An absolute tolerance here, unlike `find`'s relative one.
    const bool keep = std::abs(dt - o.default_step) < 1e-9;
    DynamicOptions options;
    options.dt = dt;
    options.steps = count(dt);

    WorkPrecisionRun rig;
    rig.dt = dt;
    // Repeats below 1 still run once; the run with the least processor time is kept, together with
    // its states.
    for (int k = 0; k < std::max(1, o.repeats); ++k) {
      model.set_feed(z, h_stepped);
      newton.forget_jacobian();
      DynamicReport again = run_dynamic(model, rigorous, nullptr, newton, v_rigorous, options);
      if (!again.ok) return fail(w, "dynamic, rigorous mode", again.error);
      if (k == 0 || again.cpu_seconds < rig.report.cpu_seconds) rig.report = std::move(again);
    }
    rig.error = against(w.layout, rig.report.states, reference, stride);

    for (std::size_t p = 0; p < o.policies.size(); ++p) {
      WorkPrecisionRun loc;
      loc.policy = static_cast<int>(p);
      loc.dt = dt;
      for (int k = 0; k < std::max(1, o.repeats); ++k) {
        // Every run starts from sets fitted at the steady state, as a fresh
        // run of the host would.
        std::optional<LocalProperties> sets;
        // Fresh sets for each repeat, fitted at the original feed before the step, so no repeat
        // inherits refits from an earlier one.
        sets.emplace(f.stream, d.stages(), d.components());
        model.set_feed(d.z, h_feed);
        Eigen::VectorXd v = v_local;
        newton.forget_jacobian();
        const SolveReport s = solve_local(model, *sets, newton, v, true);
        if (!s.ok) return fail(w, "steady, local mode", s.error);
        model.set_feed(z, h_stepped);
        newton.forget_jacobian();
        DynamicReport again = run_dynamic(model, *sets, &*sets, newton, v, options, o.policies[p]);
        if (!again.ok) {
          return fail(w, "dynamic, local mode (" + o.policies[p].label() + ")", again.error);
        }
        if (k == 0 || again.cpu_seconds < loc.report.cpu_seconds) loc.report = std::move(again);
      }
      loc.error = against(w.layout, loc.report.states, reference, stride);
      // Deviation compares local with rigorous at the same step; this requires the rigorous
      // states, so they are cleared only after all policies.
      loc.deviation = trajectory_difference(w.layout, loc.report.states, rig.report.states);
      // A rigorous error of 0 gives a ratio of 0 rather than a division by zero.
      loc.ratio_t = rig.error.t > 0 ? loc.deviation.t / rig.error.t : 0;
      loc.ratio_x = rig.error.x > 0 ? loc.deviation.x / rig.error.x : 0;
      // States survive only at the default step and only when `keep_default_states` is set.
      if (!(keep && o.keep_default_states)) loc.report.states.clear();
      w.runs.push_back(std::move(loc));
    }
    if (!(keep && o.keep_default_states)) rig.report.states.clear();
    // Within each step the policies' runs come first and the rigorous run last.
    w.runs.push_back(std::move(rig));
  }
  return true;
}

std::string mode_label(const WorkPrecision& w, int policy) {
  // `policy` must be -1 or a valid index into the options' policies.
  return policy < 0 ? "rigorous" : "local, " + w.options.policies[policy].label();
}

}  // namespace

WorkPrecision run_work_precision(const WorkPrecisionOptions& options) {
  WorkPrecision w;
  w.options = options;
  try {
    w.design = column_design(options.components, options.trays);
  } catch (const std::exception& e) {
    // A design failure returns with `ok` still false and the message stored.
    w.error = e.what();
    return w;
  }
  w.ok = run(w);
  return w;
}

void print_work_precision(const WorkPrecision& w) {
  const WorkPrecisionOptions& o = w.options;
  std::printf(
      "\n  Work-precision, %d components, %s, CPU time the least of %d run(s): %.2f h after\n"
      "  the feed step; error = largest difference from the reference (rigorous, step\n"
      "  %.6g h) over every stage and step; deviation = local against rigorous at the same\n"
      "  step; ratio = deviation / the rigorous run's error at that step.\n",
      w.design.components(), factoriser_name(o.factoriser), std::max(1, o.repeats), o.duration,
      w.reference_step);
  if (!w.ok) {
    std::printf("  FAILED: %s\n", w.error.c_str());
    return;
  }
  std::printf("  %-34s %7s %6s %6s %8s %9s %6s %7s %8s %9s %9s %9s %9s %6s %6s\n", "run", "step h",
              "Newton", "LUs", "rigorous", "evals", "refits", "CPU ms", "err T K", "err x",
              "dev T K", "dev x", "ratio T", "x", "");
  // Rows are grouped by mode, rigorous first; within a group they follow `runs`, from the largest
  // step to the smallest.
  for (int policy = -1; policy < static_cast<int>(o.policies.size()); ++policy) {
    for (const WorkPrecisionRun& r : w.runs) {
      if (r.policy != policy) continue;
      const DynamicReport& d = r.report;
      std::printf("  %-34s %7.4f %6d %6d %8lld %9lld %6lld %7.1f %8.2e %9.2e",
                  mode_label(w, policy).c_str(), r.dt, d.iterations, d.factorisations,
                  static_cast<long long>(d.counters.rigorous_calls),
                  static_cast<long long>(d.counters.evaluation_calls),
                  static_cast<long long>(d.counters.fits), d.cpu_seconds * 1e3, r.error.t,
                  r.error.x);
      if (policy < 0) {
        std::printf("\n");
      } else {
        std::printf(" %9.2e %9.2e %8.0f%% %5.0f%%\n", r.deviation.t, r.deviation.x, 100 * r.ratio_t,
                    100 * r.ratio_x);
      }
    }
  }
  // The speed-up table needs the rigorous default-step run as its baseline.
  const WorkPrecisionRun* rigorous = w.find(-1, o.default_step);
  if (rigorous == nullptr) return;
  std::printf(
      "\n  Speed-up at equal error: the local mode's CPU time against the rigorous mode's at the\n"
      "  error the rigorous mode reaches with the host's step (%.4g h: %.2e K, %.2e), read\n"
      "  off each line (0: never reached). The last two columns are a MODEL, not a measurement:\n"
      "  the measured runs with every rigorous phase call 10x and 100x dearer (one call\n"
      "  measured at %.2f us).\n",
      o.default_step, rigorous->error.t, rigorous->error.x, w.call_seconds * 1e6);
  std::printf("  %-34s %8s %8s %8s %12s %12s\n", "policy", "in T", "in x", "both", "model 10x",
              "model 100x");
  for (std::size_t p = 0; p < o.policies.size(); ++p) {
    const int policy = static_cast<int>(p);
    // `both()` takes the smaller of the T and x speed-ups, the one met in both measures.
    const EqualErrorSpeedUp s = w.speed_up(policy), m10 = w.speed_up(policy, 10),
                            m100 = w.speed_up(policy, 100);
    std::printf("  %-34s %7.1fx %7.1fx %7.1fx %11.1fx %11.1fx\n", o.policies[p].label().c_str(),
                s.t, s.x, s.both(), m10.both(), m100.both());
  }
}

void print_headline(const WorkPrecision& w) {
  // Only policy 0, the first of the options' policies, is reported.
  if (!w.ok || w.options.policies.empty()) return;
  std::printf("  dynamic speed-up at equal error: %.1f\u00d7 (%d components)\n",
              w.speed_up(0).both(), w.design.components());
}

namespace {

constexpr const char* kColours[] = {"#000000", "#1f77b4", "#d62728", "#2ca02c",
                                    "#9467bd", "#ff7f0e", "#8c564b"};

Chart work_precision_chart(const WorkPrecision& w, bool temperature) {
  Chart chart;
  chart.title = "Work-precision, " + std::to_string(w.design.components()) +
                " components: error against CPU time";
  chart.x_label = "CPU time / ms (one run)";
  chart.y_label = temperature ? "largest |T - T_ref| / K" : "largest |x - x_ref|";
  chart.log_x = chart.log_y = true;
  std::vector<double> steps = w.options.steps;
  std::sort(steps.rbegin(), steps.rend());
  for (int policy = -1; policy < static_cast<int>(w.options.policies.size()); ++policy) {
    // `policy + 1` maps rigorous to colour 0; beyond seven modes the colours repeat.
    Series s{mode_label(w, policy), kColours[(policy + 1) % 7], {}, {}, false};
    for (double dt : steps) {
      if (const WorkPrecisionRun* r = w.find(policy, dt)) {
        s.x.push_back(r->report.cpu_seconds * 1e3);
        s.y.push_back(temperature ? r->error.t : r->error.x);
      }
    }
    // Each mode is added twice: the labelled line, then an unlabelled copy drawn as points.
    Series marks = s;
    marks.points = true;
    marks.label.clear();
    chart.series.push_back(std::move(s));
    chart.series.push_back(std::move(marks));
  }
  return chart;
}

}  // namespace

bool write_work_precision_plots(const WorkPrecision& w, const std::string& prefix) {
  if (!w.ok) return false;
  const bool t = write_svg(prefix + "_work_precision_T.svg", work_precision_chart(w, true));
  const bool x = write_svg(prefix + "_work_precision_x.svg", work_precision_chart(w, false));
  // Both files are attempted even when the first fails.
  return t && x;
}

}  // namespace column
