/*
 * Keeps the relaxation history at W[at..at+2]: reset starts it flat with no damping, and advance
 * first restarts a history it cannot use, then sets the factor from the last two temperature steps
 * and shifts t in.
 */
#include "params/flash_relaxation.h"

#include <algorithm>
#include <cmath>

namespace lp {

void reset_relaxation(std::span<double> w, double t, std::size_t at) {
  const std::span<double> h = w.subspan(at, 3);
  h[0] = t;
  h[1] = t;
  h[2] = 0.0;
}

namespace {

bool usable_temperature(double t) { return std::isfinite(t) && t > -273.15; }

bool usable_history(std::span<const double> h) {
  return usable_temperature(h[0]) && usable_temperature(h[1]) && h[2] >= 0.0 &&
         h[2] <= kMaxRelaxation;
}

}  // namespace

double advance_relaxation(std::span<double> w, double t, std::size_t at) {
  const std::span<double> h = w.subspan(at, 3);
  if (!usable_history(h)) reset_relaxation(w, t, at);
  const double latest = h[0];
  const double before = h[1];
  // Opposite step signs mean a reversal: temperatures 300, 310, then 305 give (-10)(5) < 0. Right
  // after a reset the two stored temperatures are equal, so the product is 0 and the factor decays
  // to 0.
  const bool reversed = (before - latest) * (latest - t) < 0.0;
  const double d = reversed ? std::min(h[2] + 0.2, kMaxRelaxation) : std::max(h[2] - 0.05, 0.0);
  h[2] = d;
  h[1] = latest;
  h[0] = t;
  return d;
}

}  // namespace lp
