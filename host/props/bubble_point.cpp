// Bubble pressure and incipient vapour at given T and liquid composition,
// and the rigorous flash entry FLSH_PFLASH (kind 5) around it.
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "localprops/host_properties.h"
#include "props/props_internal.h"

namespace standin::props {
namespace {

enum : int64_t { kConverged = 0, kNotConverged = 1, kTrivial = 2, kBadInput = 3, kFailed = 4 };

constexpr int kMaxIterations = 500;
constexpr double kPMin = 1e-10;  // Pa; below this a liquid is practically nonvolatile
constexpr double kPMax = 1e10;

// Wilson's estimate, the usual start for a bubble point.
double wilson_k_times_p(const detail::Species& s, double t) {
  const ComponentData& c = *s.data;
  return c.pc * std::exp(5.373 * (1.0 + c.omega) * (1.0 - c.tc / t));
}

BubblePoint solve(Method method, double t, std::span<const detail::Species* const> species,
                  std::span<const double> x_in, double tolerance) {
  BubblePoint out;
  const std::size_t n = species.size();
  const std::vector<double> x = detail::normalised(x_in);
  std::size_t present = 0;
  // Counts the components with a nonzero fraction. A single one makes the pure-component branch
  // possible and skips the trivial-solution test.
  for (const double v : x) present += v > 0 ? 1 : 0;

  double p = 0;
  std::vector<double> y(n);
  for (std::size_t i = 0; i < n; ++i) {
    y[i] = x[i] * wilson_k_times_p(*species[i], t);
    p += y[i];
  }
  // y is normalised with the unclamped estimate, so clamping p afterwards leaves the vapour ratios
  // intact.
  for (double& v : y) v /= p;
  p = std::clamp(p, 1.0, 1e9);

  detail::PhaseState liq, vap;
  std::vector<double> y_new(n);
  for (int it = 1; it <= kMaxIterations; ++it) {
    out.iterations = it;
    detail::evaluate_phase(method, Phase::Liquid, t, p, species, x, liq);
    detail::evaluate_phase(method, Phase::Vapour, t, p, species, y, vap);
    if (present == 1 && std::fabs(liq.z - vap.z) < 1e-9) {
      // One root only: no two-phase pressure here; step towards the
      // three-root region (a vapour-like root means the pressure is too low).
      p = vap.z > 0.3 ? p * 2.0 : p * 0.5;
      continue;
    }
    double sum = 0, dsum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // K_i x_i, with K_i = phi_L / phi_V taken from the two phases' fugacity coefficients.
      const double kx = x[i] * std::exp(liq.ln_phi[i] - vap.ln_phi[i]);
      y_new[i] = kx;
      sum += kx;
      // Builds d(sum)/dP from dK_i/dP = K_i (dln phi_L/dP - dln phi_V/dP).
      dsum += kx * (liq.dln_phi_dp[i] - vap.dln_phi_dp[i]);
    }
    // This runtime_error is not caught here. From bubble_pressure it reaches the caller, and
    // FLSH_PFLASH turns it into kFailed.
    if (!(sum > 0) || !std::isfinite(sum)) throw std::runtime_error("K-values lost");
    double change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      y_new[i] /= sum;
      // change is the largest shift of any vapour fraction between two passes. Convergence needs
      // it small as well as f.
      change = std::max(change, std::fabs(y_new[i] - y[i]));
    }
    // After the swap, y holds the new vapour and y_new holds stale values that the next pass
    // overwrites.
    y.swap(y_new);
    const double f = std::log(sum);
    // Newton on ln P for ln(sum K x) = 0 at fixed y; where the slope is too
    // flat or of the wrong sign (near a critical point) fall back to P sum.
    const double slope = p * dsum / sum;
    // The fallback step equals ln(sum), so p becomes p times sum. For example, sum = 1.2 gives f
    // of about 0.182 and p grows by 20 %.
    double step = slope < -0.05 ? -f / slope : f;
    // Limits a single pass to a factor of e^2, about 7.4, up or down.
    step = std::clamp(step, -2.0, 2.0);
    // The test runs before p moves, so the reported pressure is the one at which this y and sum
    // were evaluated.
    if (std::fabs(f) < tolerance && change < tolerance) {
      out.p = p;
      break;
    }
    p = std::clamp(p * std::exp(step), kPMin, kPMax);
  }
  // Only the converged branch assigns out.p, and any p it sees is at least kPMin. A zero here
  // therefore means the loop ran through every iteration, including passes spent in the
  // single-root branch.
  if (out.p == 0) {
    out.rc = kNotConverged;
    return out;
  }
  if (present > 1) {
    double distance = 0;
    for (std::size_t i = 0; i < n; ++i) distance += std::fabs(y[i] - x[i]);
    // An L1 distance below 1e-6 means the vapour equals the liquid: the iteration found the
    // trivial K = 1 solution.
    if (distance < 1e-6) {
      out.rc = kTrivial;
      return out;
    }
  }
  // The vapour is handed over only on convergence.
  out.y = std::move(y);
  out.rc = kConverged;
  return out;
}

}  // namespace

BubblePoint bubble_pressure(Method method, double t, std::span<const int64_t> components,
                            std::span<const double> x, double tolerance) {
  // Rejects zero, negative and NaN temperatures. Any component number that resolve cannot map is
  // left to resolve to report.
  if (!(t > 0)) throw std::invalid_argument("temperature must be positive");
  if (components.size() != x.size() || components.empty())
    throw std::invalid_argument("composition and component list differ in length");
  const auto species = detail::resolve(components);
  // A tolerance that is zero, negative or NaN fails the test and falls back to 1e-8.
  return solve(method, t, species, x, tolerance > 0 ? tolerance : 1e-8);
}

}  // namespace standin::props

extern "C" void FLSH_PFLASH(const int64_t* kind, const double* t, const double* /*vfrac*/,
                            const double* x, const int64_t* n, const int64_t* components,
                            const int64_t* /*two*/, const int64_t* /*global8*/,
                            const double* /*s2*/, const double* tol, int64_t* record,
                            int64_t* /*global6*/, int64_t* /*global11*/, const int64_t* /*s1*/,
                            double* /*scratch1*/, double* p, double* /*scratch2*/,
                            double* /*scratch3*/, double* /*scratch4*/, double* /*slice4*/,
                            double* /*slice1*/, double* /*slice2*/, double* y, double* /*slice5*/,
                            double* /*slice6*/, double* /*scratch5*/, double* /*slice17*/,
                            double* /*slice18*/, int64_t* rc) {
  namespace sp = standin::props;
  // Starting at kConverged lets the invalid_argument handler tell an unflagged bad-argument
  // exception (for example from resolve) apart from one this function already classified.
  int64_t code = sp::kConverged;
  try {
    if (kind == nullptr || t == nullptr || x == nullptr || n == nullptr || components == nullptr ||
        record == nullptr || p == nullptr || y == nullptr) {
      code = sp::kBadInput;
      throw std::invalid_argument("null argument");
    }
    // Only kind 5, the bubble pressure, is handled; the other arguments are ignored.
    if (*kind != 5) {
      code = sp::kBadInput;
      throw std::invalid_argument("flash kind " + std::to_string(*kind) + " is not supported");
    }
    if (*n < 1 || !(*t > 0)) {
      code = sp::kBadInput;
      throw std::invalid_argument("no components or temperature not positive");
    }
    const auto count = static_cast<std::size_t>(*n);
    // The property method comes from the first word of the host record.
    const sp::Method method = sp::detail::method_of_id(record[0]);
    const double tolerance = (tol != nullptr && *tol > 0) ? *tol : 1e-8;
    const auto species = sp::detail::resolve({components, count});
    const sp::BubblePoint bp = sp::solve(method, *t, species, {x, count}, tolerance);
    code = bp.rc;
    // p and y are written only on convergence; otherwise the host's values are left untouched.
    if (bp.rc == sp::kConverged) {
      *p = bp.p;
      std::copy(bp.y.begin(), bp.y.end(), y);
    } else {
      sp::detail::report(bp.rc == sp::kTrivial
                             ? "FLSH_PFLASH-F-Bubble point converged to the trivial solution"
                             : "FLSH_PFLASH-F-Bubble point did not converge in " +
                                   std::to_string(bp.iterations) + " iterations");
    }
  } catch (const std::invalid_argument& e) {
    if (code == sp::kConverged) code = sp::kBadInput;
    sp::detail::report(std::string("FLSH_PFLASH-F-") + e.what());
  } catch (const std::exception& e) {
    // Any other exception, such as lost K-values, ends as kFailed.
    code = sp::kFailed;
    sp::detail::report(std::string("FLSH_PFLASH-F-") + e.what());
  }
  // The return code is optional, but the messages are reported either way.
  if (rc != nullptr) *rc = code;
}
