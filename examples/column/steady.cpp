#include "steady.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <Eigen/QR>

#include "standin/props.h"

namespace column {
namespace {

constexpr double kKelvin = 273.15;
// The first inner solve on fresh sets, and the inner tolerance after that as
// a share of the largest move of a stage since its fit.
constexpr double kFirstInnerTolerance = 1e-4;
constexpr double kInnerShare = 1e-4;

std::vector<double> wilson(const Design& d, double t, double p) {
  std::vector<double> k;
  for (const std::string& id : d.ids) {
    const standin::props::ComponentData& c = *standin::props::find_component(id);
    k.push_back(c.pc / (p * 1e5) * std::exp(5.373 * (1 + c.omega) * (1 - c.tc / (t + kKelvin))));
  }
  return k;
}

double wilson_bubble_point(const Design& d, const std::vector<double>& x, double p) {
  double lo = -150, hi = 400;
  for (int i = 0; i < 100; ++i) {
    const double t = 0.5 * (lo + hi);
    const std::vector<double> k = wilson(d, t, p);
    double s = 0;
    for (std::size_t c = 0; c < x.size(); ++c) s += k[c] * x[c];
    (s > 1 ? hi : lo) = t;
  }
  return 0.5 * (lo + hi);
}

std::vector<double> split(const Design& d, bool top) {
  std::vector<double> x(d.z.size());
  double s = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = d.z[i] * (d.light[i] == top ? 1.0 : 0.01);
    s += x[i];
  }
  for (double& v : x) v /= s;
  return x;
}

}  // namespace

RunMeter::RunMeter(const PropertySource& source)
    : source_(source),
      before_(source.counters()),
      start_(std::chrono::steady_clock::now()),
      cpu_start_(std::clock()) {}

void RunMeter::finish(SolveReport& report) const {
  report.counters = source_.counters() - before_;
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  report.cpu_seconds = static_cast<double>(std::clock() - cpu_start_) / CLOCKS_PER_SEC;
}

Eigen::VectorXd initial_guess(const ColumnModel& model) {
  const Design& d = model.design();
  const Layout& a = model.layout();
  const std::vector<double> top = split(d, true), bottom = split(d, false);
  const int last = a.stages - 1;
  const double t_top = wilson_bubble_point(d, top, d.pressure(0));
  const double t_bottom = wilson_bubble_point(d, bottom, d.pressure(last));
  const double dist = d.distillate, reflux = d.reflux_ratio * dist;
  Eigen::VectorXd v(a.size());
  for (int j = 0; j < a.stages; ++j) {
    const double w = static_cast<double>(j) / last;
    const double t = (1 - w) * t_top + w * t_bottom;
    std::vector<double> x(top.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (1 - w) * top[i] + w * bottom[i];
    const std::vector<double> k = wilson(d, t, d.pressure(j));
    double sy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) sy += k[i] * x[i];
    for (int i = 0; i < a.n; ++i) {
      v[a.x(j, i)] = x[i];
      v[a.y(j, i)] = k[i] * x[i] / sy;
    }
    v[a.t(j)] = t;
    v[a.l(j)] = j == last ? d.bottoms() : reflux + (j >= d.feed_tray ? d.feed_rate : 0.0);
    v[a.v(j)] = j == 0 ? dist : reflux + dist;
  }
  return v;
}

SolveReport solve_rigorous(ColumnModel& model, RigorousProperties& source, NewtonSolver& newton,
                           Eigen::VectorXd& v) {
  const RunMeter meter(source);
  SolveReport report;
  const NewtonResult r = newton.solve(model, source, v);
  report.ok = r.converged;
  report.error = r.error;
  report.iterations = r.iterations;
  report.factorisations = r.factorisations;
  report.outer = 1;
  meter.finish(report);
  return report;
}

namespace {

// A stage's move since its last fit, in the units of the scaled residuals:
// mole fractions as they are, temperature over the change that moves a
// K-value about as much as a mole fraction of the same size.
constexpr double kTemperatureScale = 10.0;  // K

double drift_since_fit(const LocalProperties& local, const StageState& s, int stage) {
  double d = std::abs(s.t - local.fitted_t(stage)) / kTemperatureScale;
  const std::vector<double>&x = local.fitted_x(stage), &y = local.fitted_y(stage);
  for (std::size_t i = 0; i < x.size(); ++i) {
    d = std::max({d, std::abs(s.x[i] - x[i]), std::abs(s.y[i] - y[i])});
  }
  return d;
}

}  // namespace

OuterMixer::OuterMixer(const Layout& layout, int depth) : layout_(layout), depth_(depth) {
  // Temperatures over the same scale as the drift test, flows over the feed
  // rate's order, mole fractions as they are: the least-squares fit then
  // weighs a unit of every unknown as the residuals do.
  weight_ = Eigen::VectorXd::Ones(layout.size());
  for (int j = 0; j < layout.stages; ++j) {
    weight_[layout.t(j)] = 1.0 / kTemperatureScale;
    weight_[layout.l(j)] = weight_[layout.v(j)] = 1e-2;
  }
}

void OuterMixer::reset() {
  df_.clear();
  dg_.clear();
  have_last_ = false;
}

bool OuterMixer::mix(const Eigen::VectorXd& x, Eigen::VectorXd& g) {
  const Eigen::VectorXd f = weight_.cwiseProduct(g - x);
  if (have_last_) {
    df_.push_back(f - last_f_);
    dg_.push_back(g - last_g_);
    if (static_cast<int>(df_.size()) > depth_) {
      df_.pop_front();
      dg_.pop_front();
    }
  }
  last_f_ = f;
  last_g_ = g;
  have_last_ = true;
  if (df_.empty()) return false;
  const int m = static_cast<int>(df_.size());
  Eigen::MatrixXd a(f.size(), m);
  for (int k = 0; k < m; ++k) a.col(k) = df_[static_cast<std::size_t>(k)];
  const Eigen::VectorXd gamma = a.colPivHouseholderQr().solve(f);
  if (!gamma.allFinite()) {
    reset();
    return false;
  }
  for (int k = 0; k < m; ++k) g -= gamma[k] * dg_[static_cast<std::size_t>(k)];
  // Mole fractions stay in [0, 1] and flows positive, as the Newton keeps them.
  const Layout& l = layout_;
  for (int j = 0; j < l.stages; ++j) {
    for (int i = 0; i < l.n; ++i) {
      g[l.x(j, i)] = std::clamp(g[l.x(j, i)], 0.0, 1.0);
      g[l.y(j, i)] = std::clamp(g[l.y(j, i)], 0.0, 1.0);
    }
    for (int k : {l.l(j), l.v(j)}) g[k] = std::max(g[k], 0.5 * last_g_[k]);
  }
  return true;
}

SolveReport solve_local(ColumnModel& model, LocalProperties& source, NewtonSolver& newton,
                        Eigen::VectorXd& v, bool create, int max_outer, int mixing_depth) {
  const RunMeter meter(source);
  SolveReport report;
  const double tolerance = newton.options().tolerance;
  const auto finish = [&](bool ok) {
    newton.options().tolerance = tolerance;
    report.ok = ok;
    meter.finish(report);
    return report;
  };
  const Layout& a = model.layout();
  if (create) {
    for (int j = 0; j < a.stages; ++j) {
      if (!source.create(j, model.stage_state(v, j))) {
        report.error = source.error();
        return finish(false);
      }
    }
  }
  OuterMixer mixer(a, mixing_depth);
  Eigen::VectorXd fitted = v;  // where the models were last fitted
  // While the models are far from the solution, an inner solve to the full
  // tolerance is wasted: the next refit moves the answer by about as much as
  // the last one moved the states. Fresh sets: a loose first solve.
  double inner = create ? kFirstInnerTolerance : tolerance;
  while (report.outer < max_outer) {
    ++report.outer;
    newton.options().tolerance = inner;
    const NewtonResult r = newton.solve(model, source, v);
    report.iterations += r.iterations;
    report.factorisations += r.factorisations;
    if (!r.converged) {
      report.error = r.error;
      return finish(false);
    }
    double largest = 0;
    for (int j = 0; j < a.stages; ++j) {
      largest = std::max(largest, drift_since_fit(source, model.stage_state(v, j), j));
    }
    // Every stage within the Newton tolerance of its fit: no refit can move.
    if (largest <= tolerance && inner <= tolerance) return finish(true);
    // The loop alone converges linearly: the local K-values know nothing of
    // composition, so each refit corrects the last solution by a steady
    // share. Mixing the last solutions extrapolates along the directions
    // the loop has been converging in; the models are fitted where the mix
    // lands, and the next inner solve starts there.
    const bool mixed = mixing_depth > 0 && mixer.mix(fitted, v);
    // Only the stages whose state moved since their fit by more than the
    // Newton tolerance can return a moved set.
    bool any_moved = false;
    for (int j = 0; j < a.stages; ++j) {
      const StageState s = model.stage_state(v, j);
      if (drift_since_fit(source, s, j) <= tolerance) continue;
      bool moved = false;
      if (!source.refit(j, s, moved)) {
        report.error = source.error();
        return finish(false);
      }
      any_moved = any_moved || moved;
    }
    fitted = v;
    // Refits at the inner solution itself that all kept their set numbers
    // positive: the models stand, and so does the solution.
    if (!mixed && !any_moved && inner <= tolerance) return finish(true);
    inner = std::max(tolerance, kInnerShare * largest);
  }
  report.error = "the local models still moved after " + std::to_string(max_outer) + " refits";
  return finish(false);
}

Difference difference(const Layout& a, const Eigen::VectorXd& p, const Eigen::VectorXd& q) {
  Difference d;
  for (int j = 0; j < a.stages; ++j) {
    d.t = std::max(d.t, std::abs(p[a.t(j)] - q[a.t(j)]));
    for (int i = 0; i < a.n; ++i) {
      d.x = std::max(d.x, std::abs(p[a.x(j, i)] - q[a.x(j, i)]));
      d.x = std::max(d.x, std::abs(p[a.y(j, i)] - q[a.y(j, i)]));
    }
  }
  return d;
}

}  // namespace column
