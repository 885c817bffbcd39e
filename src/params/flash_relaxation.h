// The K-value relaxation history that the vapour-liquid procedures keep in the
// host's history vector W: W(3) the temperature of the latest update, W(4) the
// one before, W(5) the relaxation factor d.
#pragma once

#include <span>

namespace lp {

// Relaxation factors stay in [0, kMaxRelaxation]: a factor of 1 would freeze
// the K model for good.
inline constexpr double kMaxRelaxation = 0.99;

// Starts the history at temperature t with no relaxation. w is W(1..5).
void reset_relaxation(std::span<double> w, double t);

// Records an update at temperature t and returns the new factor: a stream
// that reversed its temperature direction is oscillating, so the factor rises
// by 0.2; otherwise it decays by 0.05.
double advance_relaxation(std::span<double> w, double t);

}  // namespace lp
