#include "model.h"

#include <algorithm>

namespace column {
namespace {

// A latent heat of the order of the column's (GJ/kmol), so that the scaled
// enthalpy balances weigh like the component balances.
constexpr double kEnthalpyScale = 0.01;
// The liquid fraction handed to GPL2PF stays inside (0, 1): both phases carry
// equations on every stage, so both must be sampled and change-tested.
constexpr double kFractionFloor = 0.01;

}  // namespace

ColumnModel::ColumnModel(const Design& design)
    : design_(design),
      layout_{design.components(), design.stages()},
      z_(design.z),
      props_(static_cast<std::size_t>(design.stages())) {
  for (StageProperties& p : props_) p.resize(static_cast<std::size_t>(layout_.n));
}

void ColumnModel::set_feed(std::vector<double> z, double enthalpy) {
  z_ = std::move(z);
  h_feed_ = enthalpy;
}

double ColumnModel::holdup_rate(int stage) const {
  return accumulation_ != nullptr ? design_.holdup(stage) / accumulation_->dt : 0.0;
}

StageState ColumnModel::stage_state(const Eigen::VectorXd& v, int stage) const {
  const Layout& a = layout_;
  StageState s;
  s.t = v[a.t(stage)];
  s.p = design_.pressure(stage);
  s.x = {v.data() + a.x(stage, 0), static_cast<std::size_t>(a.n)};
  s.y = {v.data() + a.y(stage, 0), static_cast<std::size_t>(a.n)};
  // The condenser's V slot is the distillate; its vapour is incipient.
  const double l = v[a.l(stage)], vap = stage == 0 ? l : v[a.v(stage)];
  const double lf = l + vap > 0 ? l / (l + vap) : 0.5;
  s.liquid_fraction = std::clamp(lf, kFractionFloor, 1 - kFractionFloor);
  return s;
}

bool ColumnModel::evaluate(PropertySource& source, const Eigen::VectorXd& v, bool derivatives) {
  for (int j = 0; j < layout_.stages; ++j) {
    if (!source.evaluate(j, stage_state(v, j), derivatives, props_[j])) return false;
  }
  return true;
}

// Component and enthalpy balances of one stage. Streams: the liquid from
// above (none into the condenser), the vapour from below (none into the
// reboiler), the feed on its tray; the condenser's liquid leaves as reflux L
// and distillate D, and no vapour leaves it. The rows of a stage's block and
// of its neighbours' are walked through pointers: a residual with local
// models is a good share of a Newton iteration.
void ColumnModel::balances(const Eigen::VectorXd& v, int j, Eigen::VectorXd& r) const {
  const Layout& a = layout_;
  const int n = a.n, last = a.stages - 1;
  const double f = design_.feed_rate, per_feed = 1.0 / f;
  const double m = holdup_rate(j);
  const double liquid_out = v[a.l(j)] + (j == 0 ? v[a.v(0)] : 0.0);
  const double vapour_out = j == 0 ? 0.0 : v[a.v(j)];
  const double feed = j == design_.feed_tray ? f : 0.0;
  // Absent streams (no liquid into the condenser, no vapour into the
  // reboiler, no holdup at steady state) enter with a zero rate over this
  // stage's own fractions, so that one loop covers every stage.
  const double* const x = v.data() + a.x(j, 0);
  const double* const y = v.data() + a.y(j, 0);
  const double l_in = j > 0 ? v[a.l(j - 1)] : 0.0;
  const double* const x_above = j > 0 ? v.data() + a.x(j - 1, 0) : x;
  const double v_in = j < last ? v[a.v(j + 1)] : 0.0;
  const double* const y_below = j < last ? v.data() + a.y(j + 1, 0) : y;
  const double* const x_old = m > 0 ? accumulation_->x_old.data() + j * n : x;
  const double* const z = z_.data();
  double* __restrict const out = r.data() + a.x(j, 0);
  for (int i = 0; i < n; ++i) {
    const double b = feed * z[i] - liquid_out * x[i] - vapour_out * y[i] + l_in * x_above[i] +
                     v_in * y_below[i] - m * (x[i] - x_old[i]);
    out[i] = b * per_feed;
  }
  if (j == 0) {
    r[a.v(j)] = (v[a.l(0)] - design_.reflux_ratio * v[a.v(0)]) * per_feed;
  } else if (j == last) {
    r[a.v(j)] = (v[a.l(j)] - design_.bottoms()) * per_feed;
  } else {
    const StageProperties& p = props_[j];
    double e = feed * h_feed_ - v[a.l(j)] * p.h_liquid - v[a.v(j)] * p.h_vapour;
    e += v[a.l(j - 1)] * props_[j - 1].h_liquid + v[a.v(j + 1)] * props_[j + 1].h_vapour;
    if (m > 0) e -= m * (p.h_liquid - accumulation_->h_old[j]);
    r[a.v(j)] = e / (f * kEnthalpyScale);
  }
}

void ColumnModel::residual(const Eigen::VectorXd& v, Eigen::VectorXd& r) const {
  const Layout& a = layout_;
  r.resize(a.size());
  const int n = a.n;
  for (int j = 0; j < a.stages; ++j) {
    const double* const k = props_[j].k.data();
    const double* const x = v.data() + a.x(j, 0);
    const double* const y = v.data() + a.y(j, 0);
    double* const equilibrium = r.data() + a.y(j, 0);
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
      equilibrium[i] = y[i] - k[i] * x[i];
      sx += x[i];
      sy += y[i];
    }
    r[a.t(j)] = sy - sx;
    r[a.l(j)] = sx - 1.0;
    balances(v, j, r);
  }
}

void ColumnModel::balance_entries(const Eigen::VectorXd& v, int j,
                                  std::vector<Eigen::Triplet<double>>& e) const {
  const Layout& a = layout_;
  const int n = a.n, last = a.stages - 1;
  const double f = design_.feed_rate, m = holdup_rate(j);
  const double liquid_out = v[a.l(j)] + (j == 0 ? v[a.v(0)] : 0.0);
  const double vapour_out = j == 0 ? 0.0 : v[a.v(j)];
  for (int i = 0; i < n; ++i) {
    const int row = a.x(j, i);
    e.emplace_back(row, a.x(j, i), -(liquid_out + m) / f);
    e.emplace_back(row, a.l(j), -v[a.x(j, i)] / f);
    // The condenser's V slot is the distillate, a liquid product.
    e.emplace_back(row, a.v(j), -(j == 0 ? v[a.x(j, i)] : v[a.y(j, i)]) / f);
    if (j > 0) {
      e.emplace_back(row, a.y(j, i), -vapour_out / f);
      e.emplace_back(row, a.l(j - 1), v[a.x(j - 1, i)] / f);
      e.emplace_back(row, a.x(j - 1, i), v[a.l(j - 1)] / f);
    }
    if (j < last) {
      e.emplace_back(row, a.v(j + 1), v[a.y(j + 1, i)] / f);
      e.emplace_back(row, a.y(j + 1, i), v[a.v(j + 1)] / f);
    }
  }
  const int row = a.v(j);
  if (j == 0) {
    e.emplace_back(row, a.l(0), 1.0 / f);
    e.emplace_back(row, a.v(0), -design_.reflux_ratio / f);
    return;
  }
  if (j == last) {
    e.emplace_back(row, a.l(j), 1.0 / f);
    return;
  }
  const double s = 1.0 / (f * kEnthalpyScale);
  const StageProperties &p = props_[j], &above = props_[j - 1], &below = props_[j + 1];
  const double l = v[a.l(j)], vap = v[a.v(j)];
  const double l_in = v[a.l(j - 1)], v_in = v[a.v(j + 1)];
  e.emplace_back(row, a.t(j), -((l + m) * p.dh_liquid_dt + vap * p.dh_vapour_dt) * s);
  e.emplace_back(row, a.l(j), -p.h_liquid * s);
  e.emplace_back(row, a.v(j), -p.h_vapour * s);
  e.emplace_back(row, a.l(j - 1), above.h_liquid * s);
  e.emplace_back(row, a.t(j - 1), l_in * above.dh_liquid_dt * s);
  e.emplace_back(row, a.v(j + 1), below.h_vapour * s);
  e.emplace_back(row, a.t(j + 1), v_in * below.dh_vapour_dt * s);
  for (int k = 0; k < n; ++k) {
    e.emplace_back(row, a.x(j, k), -(l + m) * p.dh_liquid_dx[k] * s);
    e.emplace_back(row, a.y(j, k), -vap * p.dh_vapour_dy[k] * s);
    e.emplace_back(row, a.x(j - 1, k), l_in * above.dh_liquid_dx[k] * s);
    e.emplace_back(row, a.y(j + 1, k), v_in * below.dh_vapour_dy[k] * s);
  }
}

void ColumnModel::jacobian(const Eigen::VectorXd& v,
                           std::vector<Eigen::Triplet<double>>& entries) const {
  const Layout& a = layout_;
  entries.clear();
  for (int j = 0; j < a.stages; ++j) {
    const StageProperties& p = props_[j];
    for (int i = 0; i < a.n; ++i) {
      const int row = a.y(j, i);
      entries.emplace_back(row, a.y(j, i), 1.0);
      entries.emplace_back(row, a.x(j, i), -p.k[i]);
      entries.emplace_back(row, a.t(j), -p.dk_dt[i] * v[a.x(j, i)]);
      entries.emplace_back(a.t(j), a.y(j, i), 1.0);
      entries.emplace_back(a.t(j), a.x(j, i), -1.0);
      entries.emplace_back(a.l(j), a.x(j, i), 1.0);
    }
    balance_entries(v, j, entries);
  }
}

}  // namespace column
