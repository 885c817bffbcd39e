// The K-value relaxation history that the vapour-liquid procedures keep in the
// host's history vector W: three reals from the procedure's offset on, the
// temperature of the latest update, the one before, and the relaxation
// factor d (W(3..5) for the two-phase flash, W(18..20) for three phases).
#pragma once

#include <cstddef>
#include <span>

namespace lp {

// Relaxation factors stay in [0, kMaxRelaxation]: a factor of 1 would freeze
// the K model for good.
inline constexpr double kMaxRelaxation = 0.99;

// Where the two-phase flash keeps its history: W(3), as an index from 0.
inline constexpr std::size_t kTwoPhaseHistory = 2;

// Starts the history at temperature t with no relaxation. w is the whole W;
// the history starts at index `at`.
void reset_relaxation(std::span<double> w, double t, std::size_t at = kTwoPhaseHistory);

// Records an update at temperature t and returns the new factor: a stream
// that reversed its temperature direction is oscillating, so the factor rises
// by 0.2; otherwise it decays by 0.05.
//
// The history is the host's memory, and what it hands back may be anything: a
// factor that is not a number or lies outside [0, 0.99], or a temperature
// that is not finite or not above absolute zero, is treated as no history at
// all. The history restarts at t, as an initialising call starts it, and this
// update is not relaxed. Refusing the call instead would stop the host over a
// damping aid that the fit does not need.
double advance_relaxation(std::span<double> w, double t, std::size_t at = kTwoPhaseHistory);

}  // namespace lp
