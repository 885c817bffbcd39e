// Liquid-liquid split check: tangent-plane stability test of a liquid from
// several trial phases, then a liquid-liquid flash by Rachford-Rice with
// successive substitution; FLSH_LLSHYB around it.
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "localprops/host_properties.h"
#include "props/props_internal.h"

namespace standin::props {
namespace {

// Return codes shared by split() and FLSH_LLSHYB: -1 for null or non-positive input, 0 when no
// verdict was reached, 1 for two liquids, 2 for one stable liquid.
enum : int64_t { kBadInput = -1, kUndecided = 0, kSplit = 1, kOneLiquid = 2 };

// Cap on substitution sweeps for each trial phase. A trial that reaches the cap still supplies its
// tangent-plane distance, but it does not count as converged.
constexpr int kStabilityIterations = 300;
// Cap on K-value sweeps in the liquid-liquid flash. Reaching it without the ln K change falling
// below 1e-10 yields kUndecided.
constexpr int kFlashIterations = 3000;
// A trial phase closer than this to the feed is the trivial solution.
constexpr double kTrivialDistance = 1e-4;
// The best non-trivial distance must fall below this for the liquid to count as unstable. Values
// in [-1e-8, 0) and NaN are treated as stable.
constexpr double kNegativeTpd = -1e-8;

using SpeciesSpan = std::span<const detail::Species* const>;

// Returns only ln phi of a liquid at composition x, moved out of a local phase state. Errors from
// evaluate_phase propagate to the caller.
std::vector<double> liquid_ln_phi(Method method, double t, double p, SpeciesSpan species,
                                  std::span<const double> x) {
  detail::PhaseState st;
  detail::evaluate_phase(method, Phase::Liquid, t, p, species, x, st);
  return std::move(st.ln_phi);
}

// Outcome of one stationary-point search: whether it met the 1e-12 tolerance, the tangent-plane
// distance at the final w, and the normalised w itself.
struct Stationary {
  bool converged = false;
  double tpd = 0;
  std::vector<double> w;
};

// Successive substitution ln W_i = d_i - ln phi_i(w) towards a stationary
// point of the tangent-plane distance.
Stationary stationary_point(Method method, double t, double p, SpeciesSpan species,
                            const std::vector<double>& d, std::vector<double> w) {
  Stationary out;
  const std::size_t n = w.size();
  std::vector<double> big(n);
  for (int it = 0; it < kStabilityIterations; ++it) {
    const auto lp = liquid_ln_phi(method, t, p, species, w);
    double sum = 0, change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // W_i = exp(d_i - ln phi_i(w)) are unnormalised mole numbers. Dividing each by their sum
      // gives the next trial composition.
      big[i] = std::exp(d[i] - lp[i]);
      sum += big[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
      const double wi = big[i] / sum;
      change = std::max(change, std::fabs(wi - w[i]));
      w[i] = wi;
    }
    if (change < 1e-12) {
      out.converged = true;
      break;
    }
  }
  // The distance is evaluated at the last w even when the sweep cap was hit. Zero entries are
  // skipped because w ln w tends to 0.
  const auto lp = liquid_ln_phi(method, t, p, species, w);
  for (std::size_t i = 0; i < n; ++i)
    if (w[i] > 0) out.tpd += w[i] * (std::log(w[i]) + lp[i] - d[i]);
  out.w = std::move(w);
  return out;
}

// Fraction beta of phase B solving sum z (K - 1) / (1 + beta (K - 1)) = 0 in
// the window where both phases stay positive.
double rachford_rice(std::span<const double> z, std::span<const double> k) {
  double kmin = std::numeric_limits<double>::max(), kmax = 0;
  for (const double v : k) {
    kmin = std::min(kmin, v);
    kmax = std::max(kmax, v);
  }
  // If every K is at most 1, or every K is at least 1, there is no root inside the window. The
  // function then returns the bound that puts all moles in one phase: 0 or 1.
  if (kmax <= 1.0 || kmin >= 1.0) return kmax <= 1.0 ? 0.0 : 1.0;
  // The window between the two asymptotes keeps every denominator positive, and f decreases across
  // it. For K = {2, 0.5} the window is (-1, 2). The root may lie outside [0, 1]; split() checks
  // for that.
  double lo = 1.0 / (1.0 - kmax), hi = 1.0 / (1.0 - kmin);
  auto f = [&](double beta) {
    double s = 0;
    for (std::size_t i = 0; i < z.size(); ++i)
      s += z[i] * (k[i] - 1.0) / (1.0 + beta * (k[i] - 1.0));
    return s;
  };
  // Bisection runs at most 200 times or until the bracket is 1e-15 wide. f(mid) > 0 means the root
  // lies above mid. For z = {0.5, 0.5} and K = {2, 0.5} it converges to beta = 0.5.
  for (int it = 0; it < 200 && hi - lo > 1e-15; ++it) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) > 0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

LiquidSplit split(Method method, double t, double p, SpeciesSpan all_species,
                  std::span<const double> z_in) {
  LiquidSplit out;
  const std::vector<double> z_all = detail::normalised(z_in);
  // Work on the components present; absent ones stay absent in both liquids.
  std::vector<std::size_t> active;
  // Components with zero or negative feed are dropped, then scattered back as zeros at the end.
  for (std::size_t i = 0; i < z_all.size(); ++i)
    if (z_all[i] > 0) active.push_back(i);
  const std::size_t n = active.size();
  // A single present component cannot split.
  if (n < 2) {
    out.rc = kOneLiquid;
    return out;
  }
  std::vector<const detail::Species*> species(n);
  std::vector<double> z(n);
  for (std::size_t k = 0; k < n; ++k) {
    species[k] = all_species[active[k]];
    z[k] = z_all[active[k]];
  }
  const auto lpz = liquid_ln_phi(method, t, p, species, z);
  std::vector<double> d(n);
  // d_i = ln z_i + ln phi_i(z) defines the tangent plane at the feed, which every trial is
  // measured against.
  for (std::size_t i = 0; i < n; ++i) d[i] = std::log(z[i]) + lpz[i];

  // Trial phases: each component nearly pure, then the feed shifted by
  // Wilson's K both ways.
  std::vector<std::vector<double>> trials;
  for (std::size_t k = 0; k < n; ++k) {
    std::vector<double> w(n);
    // Component k gets 0.99 and the rest share 0.01 in proportion to the feed. For z = {0.5, 0.3,
    // 0.2} and k = 0 this gives {0.99, 0.006, 0.004}.
    for (std::size_t i = 0; i < n; ++i) w[i] = i == k ? 0.99 : 0.01 * z[i] / (1.0 - z[k] + 1e-300);
    trials.push_back(std::move(w));
  }
  for (const int sign : {1, -1}) {
    std::vector<double> w(n);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const ComponentData& c = *species[i]->data;
      const double lnk = std::log(c.pc / p) + 5.373 * (1.0 + c.omega) * (1.0 - c.tc / t);
      // The clamp keeps exp finite. Sign +1 enriches components whose estimated K is large; -1
      // enriches those whose K is small.
      w[i] = z[i] * std::exp(sign * std::clamp(lnk, -50.0, 50.0));
      sum += w[i];
    }
    for (double& v : w) v /= sum;
    trials.push_back(std::move(w));
  }
  Stationary best;
  best.tpd = std::numeric_limits<double>::max();
  int converged = 0;
  for (auto& w0 : trials) {
    Stationary s = stationary_point(method, t, p, species, d, std::move(w0));
    converged += s.converged ? 1 : 0;
    // A stationary point within L1 distance 1e-4 of the feed is the trivial solution. It is
    // ignored even if its distance is lower.
    if (detail::l1_distance(s.w, z) > kTrivialDistance && s.tpd < best.tpd) best = std::move(s);
  }
  // Reports 0 when every trial collapsed onto the feed.
  out.tangent_plane_min = best.tpd == std::numeric_limits<double>::max() ? 0.0 : best.tpd;
  if (!(best.tpd < kNegativeTpd)) {
    // Stable, but only trusted if at least one trial search converged; otherwise the result is
    // undecided.
    out.rc = converged > 0 ? kOneLiquid : kUndecided;
    return out;
  }

  // Liquid-liquid flash from the feed (phase A) and the unstable trial (B).
  const auto lpw = liquid_ln_phi(method, t, p, species, best.w);
  std::vector<double> k(n), xa(n), xb(n);
  // Equal fugacities give x_B / x_A = phi_A / phi_B, so K starts from the feed and the unstable
  // trial.
  for (std::size_t i = 0; i < n; ++i) k[i] = std::exp(lpz[i] - lpw[i]);
  double beta = 0;
  bool done = false;
  for (int it = 0; it < kFlashIterations && !done; ++it) {
    beta = rachford_rice(z, k);
    double sa = 0, sb = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Material balance for phase fraction beta of B. Both compositions are renormalised because
      // beta is only bisection-accurate.
      xa[i] = z[i] / (1.0 + beta * (k[i] - 1.0));
      xb[i] = k[i] * xa[i];
      sa += xa[i];
      sb += xb[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
      xa[i] /= sa;
      xb[i] /= sb;
    }
    const auto la = liquid_ln_phi(method, t, p, species, xa);
    const auto lb = liquid_ln_phi(method, t, p, species, xb);
    double change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double kn = std::exp(la[i] - lb[i]);
      // Convergence is measured in ln K, so each component's relative change counts equally.
      change = std::max(change, std::fabs(std::log(kn / k[i])));
      k[i] = kn;
    }
    done = change < 1e-10;
  }
  // The split is rejected if the flash did not converge, if beta lies outside the open interval
  // (0, 1), or if the two liquids coincide.
  if (!done || !(beta > 0 && beta < 1) || detail::l1_distance(xa, xb) < kTrivialDistance) {
    out.rc = kUndecided;
    return out;
  }
  // Liquid 1 is the larger liquid.
  const bool b_first = beta > 0.5;
  // The reported beta belongs to liquid 1 and is therefore at least 0.5.
  out.beta = b_first ? beta : 1.0 - beta;
  out.x1.assign(z_all.size(), 0.0);
  out.x2.assign(z_all.size(), 0.0);
  for (std::size_t k2 = 0; k2 < n; ++k2) {
    out.x1[active[k2]] = b_first ? xb[k2] : xa[k2];
    out.x2[active[k2]] = b_first ? xa[k2] : xb[k2];
  }
  out.rc = kSplit;
  return out;
}

}  // namespace

// Validates the state and resolves the component ids, then runs the split. Unlike FLSH_LLSHYB, it
// lets exceptions propagate.
LiquidSplit liquid_split(Method method, double t, double p, std::span<const int64_t> components,
                         std::span<const double> z) {
  detail::require_state(t, p, components, z);
  const auto species = detail::resolve(components);
  return split(method, t, p, species, z);
}

}  // namespace standin::props

// C entry point. The method comes from chemistry[0] and the feed from trial. x1, x2 and beta are
// written only on kSplit. No exception escapes. rc, if non-null, always receives the code.
extern "C" void FLSH_LLSHYB(const int64_t* n, const double* t, const double* p, double* beta,
                            const double* /*one_minus_beta*/, int64_t* rc,
                            const int64_t* components, int64_t* chemistry, const double* trial,
                            double* x1, double* x2, double* /*w01*/, double* /*w02*/,
                            double* /*w03*/, double* /*w04*/, double* /*scratch_a*/,
                            double* /*w05*/, double* /*w06*/, double* /*w07*/, double* /*w08*/,
                            double* /*w09*/, double* /*w10*/, double* /*w11*/, double* /*w12*/,
                            double* /*w13*/, double* /*w14*/, double* /*w15*/, double* /*w16*/,
                            double* /*w17*/, double* /*w18*/, double* /*w19*/, double* /*w20*/,
                            double* /*w21*/, double* /*w22*/, double* /*w23*/, double* /*w24*/,
                            double* /*w25*/, double* /*w26*/, double* /*w27*/, double* /*w28*/,
                            double* /*w29*/, double* /*w30*/, double* /*w31*/, double* /*w32*/,
                            double* /*w33*/, double* /*w34*/, double* /*scratch_b*/) {
  namespace sp = standin::props;
  int64_t code = sp::kUndecided;
  try {
    if (n == nullptr || t == nullptr || p == nullptr || beta == nullptr || components == nullptr ||
        chemistry == nullptr || trial == nullptr || x1 == nullptr || x2 == nullptr) {
      code = sp::kBadInput;
      throw std::invalid_argument("null argument");
    }
    // The negated comparisons also reject NaN temperature or pressure.
    if (*n < 1 || !(*t > 0) || !(*p > 0)) {
      code = sp::kBadInput;
      throw std::invalid_argument("no components, or temperature or pressure not positive");
    }
    const auto count = static_cast<std::size_t>(*n);
    // The eighth argument is the stream's property-method record.
    const sp::Method method = sp::detail::method_of_id(chemistry[0]);
    const auto species = sp::detail::resolve({components, count});
    const sp::LiquidSplit s = sp::split(method, *t, *p, species, {trial, count});
    code = s.rc;
    if (s.rc == sp::kSplit) {
      // split() returns vectors of length count, matching the n entries the caller provides.
      std::copy(s.x1.begin(), s.x1.end(), x1);
      std::copy(s.x2.begin(), s.x2.end(), x2);
      *beta = s.beta;
    } else if (s.rc == sp::kUndecided) {
      sp::detail::report("FLSH_LLSHYB-F-Liquid-liquid split could not be decided");
    }
  } catch (const std::invalid_argument& e) {
    // Every invalid_argument maps to kBadInput, including any thrown while resolving components or
    // the method.
    code = sp::kBadInput;
    sp::detail::report(std::string("FLSH_LLSHYB-F-") + e.what());
  } catch (const std::exception& e) {
    code = sp::kUndecided;
    sp::detail::report(std::string("FLSH_LLSHYB-F-") + e.what());
  }
  if (rc != nullptr) *rc = code;
}
