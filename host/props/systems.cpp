// The ready-made two-liquid systems of standin/systems.h.
#include "standin/systems.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "props/props_internal.h"

namespace standin::props {
namespace {

double water_fraction(const std::vector<double>& x) { return x.empty() ? 0.0 : x[0]; }

// The flash returns an absent second liquid as all zeros, and this test keeps it out of the
// density call.
bool present(const std::vector<double>& x) {
  double s = 0;
  for (const double v : x) s += v;
  return s > 0;
}

// Both systems list water first; the other liquid is named liquid 1.
ReadySystem ready(const std::vector<std::string>& names, double t, double p,
                  const std::vector<double>& z) {
  // This is checked before anything is registered, so a feed of the wrong length leaves the
  // current component list alone.
  if (z.size() != names.size())
    throw std::invalid_argument("standin::props: the feed has " + std::to_string(z.size()) +
                                " fractions for " + std::to_string(names.size()) + " components");
  ReadySystem out;
  out.components = register_components(names);
  out.stream = add_stream(Method::PengRobinson);
  out.t = t;
  out.p = p;
  out.z = detail::normalised(z);
  out.flash = three_phase_flash(Method::PengRobinson, t, p, out.components, out.z);
  ThreePhaseFlash& f = out.flash;
  // A lone liquid takes the slot of its kind.
  const bool exchange =
      f.beta2 > 0 ? water_fraction(f.x1) > water_fraction(f.x2) : water_fraction(f.x1) > 0.5;
  // With two liquids, the one richer in water goes to slot 2. A lone liquid goes there only when
  // it is more than half water: a liquid of 0.9 water with beta2 = 0 moves to x2, leaving x1 all
  // zeros and beta1 at 0.
  if (exchange) {
    std::swap(f.x1, f.x2);
    std::swap(f.beta1, f.beta2);
  }
  // An absent phase or an all-zero composition gets density 0 instead of a property call.
  auto density = [&](Phase phase, const std::vector<double>& x, double beta) {
    return beta > 0 && present(x)
               ? mass_density(Method::PengRobinson, phase, t, p, out.components, x)
               : 0.0;
  };
  out.rho1 = density(Phase::Liquid, f.x1, f.beta1);
  out.rho2 = density(Phase::Liquid, f.x2, f.beta2);
  out.rho_vapour = density(Phase::Vapour, f.y, f.beta_vapour);
  return out;
}

}  // namespace

ReadySystem three_phase_system(double t, double p, const std::vector<double>& z) {
  return ready(kThreePhaseNames, t, p, z);
}

ReadySystem density_crossing_pair(double t, double p, const std::vector<double>& z) {
  return ready(kCrossingNames, t, p, z);
}

double density_crossing_temperature(double p, const std::vector<double>& z, double t_low,
                                    double t_high) {
  // Each evaluation runs a whole flash and registers the pair again; the sign of rho1 - rho2
  // drives the bisection.
  auto difference = [&](double t) {
    const ReadySystem s = density_crossing_pair(t, p, z);
    if (!(s.flash.beta1 > 0 && s.flash.beta2 > 0))
      throw std::runtime_error("standin::props: the pair is not two liquids at " +
                               std::to_string(t) + " K");
    return s.rho1 - s.rho2;
  };
  double lo = t_low, hi = t_high;
  double f_lo = difference(lo);
  // A root at either end gives a zero product and is accepted.
  if (f_lo * difference(hi) > 0)
    throw std::runtime_error("standin::props: the liquid densities do not cross between " +
                             std::to_string(t_low) + " K and " + std::to_string(t_high) + " K");
  // The loop halves the bracket until it is under 1e-4 K: a 100 K bracket takes 20 steps, since
  // 100 / 2^20 is about 9.5e-5.
  while (hi - lo > 1e-4) {
    const double mid = 0.5 * (lo + hi);
    const double f_mid = difference(mid);
    // Only the low end's value is kept, because the sign comparison needs just one side.
    if ((f_mid > 0) == (f_lo > 0)) {
      lo = mid;
      f_lo = f_mid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

}  // namespace standin::props
