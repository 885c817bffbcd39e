// Vapour-liquid-liquid flash at given T and P: phase fractions by
// minimisation of Michelsen's convex function of the fractions (the
// multiphase Rachford-Rice problem), compositions by successive substitution
// on the fugacity coefficients.  The start comes from Wilson's K-values and
// the split check of the Wilson liquid, so that a phase the start does not
// hold is never found; a phase whose fraction falls to zero stays a trial
// phase and returns when its gradient turns negative.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "props/props_internal.h"

namespace standin::props {
namespace {

constexpr int kOuterIterations = 2000;
constexpr int kNewtonIterations = 100;
constexpr double kPhaseTolerance = 1e-10;
// Two liquids closer than this (sum of absolute differences) are one liquid.
constexpr double kSameLiquid = 1e-4;
constexpr std::size_t kVapour = 0;

using Matrix = std::vector<std::vector<double>>;  // [phase][component]

// Solves h x = g for the phases in `active` (at most three), in place.
bool solve_small(std::array<std::array<double, 3>, 3> h, std::array<double, 3>& g, std::size_t m) {
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < m; ++r)
      if (std::fabs(h[r][c]) > std::fabs(h[pivot][c])) pivot = r;
    if (!(std::fabs(h[pivot][c]) > 1e-300)) return false;
    std::swap(h[c], h[pivot]);
    std::swap(g[c], g[pivot]);
    for (std::size_t r = c + 1; r < m; ++r) {
      const double f = h[r][c] / h[c][c];
      for (std::size_t k = c; k < m; ++k) h[r][k] -= f * h[c][k];
      g[r] -= f * g[c];
    }
  }
  for (std::size_t c = m; c-- > 0;) {
    for (std::size_t k = c + 1; k < m; ++k) g[c] -= h[c][k] * g[k];
    g[c] /= h[c][c];
  }
  return true;
}

// Phase fractions minimising the convex Q(beta) = sum beta_k - sum z_i ln E_i
// with E_i = sum beta_k a_ik, a_ik = 1/phi_ik scaled per component (the
// scale cancels in the compositions and the gradient), over beta >= 0.
// Projected Newton with a backtracking line search: the Hessian is singular
// where more phases are offered than the phase rule allows (three phases of
// two components), so the step is regularised and every step must lower Q.
void phase_fractions(std::span<const double> z, const Matrix& a, std::vector<double>& beta) {
  const std::size_t np = a.size(), n = z.size();
  std::vector<double> e(n);
  auto q_of = [&](const std::vector<double>& b) {
    double q = 0;
    for (std::size_t k = 0; k < np; ++k) q += b[k];
    for (std::size_t i = 0; i < n; ++i) {
      if (!(z[i] > 0)) continue;
      double ei = 0;
      for (std::size_t k = 0; k < np; ++k) ei += b[k] * a[k][i];
      if (!(ei > 0)) return std::numeric_limits<double>::infinity();
      q -= z[i] * std::log(ei);
    }
    return q;
  };
  std::vector<double> g(np), trial(np);
  for (int it = 0; it < kNewtonIterations; ++it) {
    for (std::size_t i = 0; i < n; ++i) {
      e[i] = 0;
      for (std::size_t k = 0; k < np; ++k) e[i] += beta[k] * a[k][i];
    }
    for (std::size_t k = 0; k < np; ++k) {
      g[k] = 1.0;
      for (std::size_t i = 0; i < n; ++i)
        if (z[i] > 0) g[k] -= z[i] * a[k][i] / e[i];
    }
    // Active set: present phases, and absent ones that would lower Q.
    std::vector<std::size_t> active;
    for (std::size_t k = 0; k < np; ++k)
      if (beta[k] > 0 || g[k] < 0) active.push_back(k);
    const std::size_t m = active.size();
    std::array<std::array<double, 3>, 3> h{};
    std::array<double, 3> step{};
    double gmax = 0, diag = 0;
    for (std::size_t r = 0; r < m; ++r) {
      step[r] = -g[active[r]];
      gmax = std::max(gmax, std::fabs(g[active[r]]));
      for (std::size_t c = 0; c < m; ++c) {
        double s = 0;
        for (std::size_t i = 0; i < n; ++i)
          if (z[i] > 0) s += z[i] * a[active[r]][i] * a[active[c]][i] / (e[i] * e[i]);
        h[r][c] = s;
      }
      diag = std::max(diag, h[r][r]);
    }
    if (gmax < 1e-14) return;
    for (std::size_t r = 0; r < m; ++r) h[r][r] += 1e-10 * diag + 1e-300;
    if (!solve_small(h, step, m)) return;
    const double q0 = q_of(beta);
    double slope = 0;
    for (std::size_t r = 0; r < m; ++r) slope += g[active[r]] * step[r];
    bool moved = false;
    for (double t = 1.0; t > 1e-12; t *= 0.5) {
      trial = beta;
      for (std::size_t r = 0; r < m; ++r)
        trial[active[r]] = std::max(0.0, beta[active[r]] + t * step[r]);
      const double q = q_of(trial);
      if (q <= q0 + 1e-4 * t * std::min(slope, 0.0)) {
        moved = q < q0 || t == 1.0;
        beta = trial;
        break;
      }
    }
    if (!moved) return;
  }
}

}  // namespace

ThreePhaseFlash three_phase_flash(Method method, double t, double p,
                                  std::span<const int64_t> components,
                                  std::span<const double> z_in) {
  detail::require_state(t, p, components, z_in);
  const auto species = detail::resolve(components);
  const std::vector<double> z = detail::normalised(z_in);
  const std::size_t n = z.size();

  // Start: Wilson's vapour-liquid split, then the split check of its liquid.
  std::vector<double> kw(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ComponentData& c = *species[i]->data;
    kw[i] =
        c.pc / p * std::exp(std::clamp(5.373 * (1.0 + c.omega) * (1.0 - c.tc / t), -50.0, 50.0));
  }
  std::vector<double> y(n), x(n);
  double sy = 0, sx = 0;
  for (std::size_t i = 0; i < n; ++i) {
    y[i] = z[i] * kw[i];
    x[i] = z[i] / kw[i];
    sy += y[i];
    sx += x[i];
  }
  for (std::size_t i = 0; i < n; ++i) {
    y[i] /= sy;
    x[i] /= sx;
  }
  Matrix comp{y};
  const LiquidSplit start = liquid_split(method, t, p, components, x);
  if (start.rc == 1) {
    comp.push_back(start.x1);
    comp.push_back(start.x2);
  } else {
    comp.push_back(x);
  }
  const std::size_t np = comp.size();
  std::vector<double> beta(np, 1.0 / static_cast<double>(np));

  ThreePhaseFlash out;
  Matrix lnphi(np), a(np, std::vector<double>(n));
  detail::PhaseState st;
  bool done = false;
  for (int it = 1; it <= kOuterIterations && !done; ++it) {
    out.iterations = it;
    double change = 0;
    for (std::size_t k = 0; k < np; ++k) {
      detail::evaluate_phase(method, k == kVapour ? Phase::Vapour : Phase::Liquid, t, p, species,
                             comp[k], st);
      if (!lnphi[k].empty())
        for (std::size_t i = 0; i < n; ++i)
          if (z[i] > 0) change = std::max(change, std::fabs(st.ln_phi[i] - lnphi[k][i]));
      lnphi[k] = st.ln_phi;
    }
    for (std::size_t i = 0; i < n; ++i) {
      double m = std::numeric_limits<double>::max();
      for (std::size_t k = 0; k < np; ++k) m = std::min(m, lnphi[k][i]);
      for (std::size_t k = 0; k < np; ++k) a[k][i] = std::exp(m - lnphi[k][i]);
    }
    phase_fractions(z, a, beta);
    for (std::size_t k = 0; k < np; ++k) {
      // Present phases: x_ik = z_i a_ik / E_i; absent ones keep the same
      // form, normalised, as the trial phase of a stability test would.
      double sum = 0;
      std::vector<double> next(n);
      for (std::size_t i = 0; i < n; ++i) {
        double e = 0;
        for (std::size_t m = 0; m < np; ++m) e += beta[m] * a[m][i];
        next[i] = e > 0 ? z[i] * a[k][i] / e : 0.0;
        sum += next[i];
      }
      if (beta[k] > 0) change = std::max(change, std::fabs(sum - 1.0));
      if (sum > 0)
        for (double& v : next) v /= sum;
      comp[k] = std::move(next);
    }
    done = it > 1 && change < kPhaseTolerance;
  }
  out.rc = done ? 0 : 1;
  // A "vapour" and a liquid of one composition are one phase, the cubic's
  // only root (a compressed liquid or a gas above its critical point; the
  // fractions between them are then arbitrary): a liquid below the Kay's-rule
  // pseudo-critical temperature, a vapour above it.
  for (std::size_t k = 1; k < np; ++k) {
    if (!(beta[kVapour] > 0 && beta[k] > 0) ||
        detail::l1_distance(comp[kVapour], comp[k]) >= kSameLiquid)
      continue;
    double pseudo_tc = 0;
    for (std::size_t i = 0; i < n; ++i) pseudo_tc += comp[k][i] * species[i]->data->tc;
    const std::size_t keep = t < pseudo_tc ? k : kVapour;
    beta[keep] = beta[kVapour] + beta[k];
    beta[keep == k ? kVapour : k] = 0;
  }
  out.beta_vapour = beta[kVapour];
  out.y = comp[kVapour];
  if (np == 3 && detail::l1_distance(comp[1], comp[2]) < kSameLiquid) {
    beta[1] += beta[2];
    beta[2] = 0;
  }
  // Liquid 1 the larger liquid, as the split check names them.
  std::size_t first = 1, second = np == 3 ? 2 : 1;
  if (np == 3 && beta[2] > beta[1]) std::swap(first, second);
  out.beta1 = beta[first];
  out.x1 = comp[first];
  out.beta2 = np == 3 ? beta[second] : 0.0;
  out.x2 = np == 3 ? comp[second] : std::vector<double>(n, 0.0);
  return out;
}

}  // namespace standin::props
