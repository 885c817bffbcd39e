// Ready-made systems of the stand-in property system for tests and the demo
// of the three-phase and liquid-liquid procedures: streams whose rigorous
// (Peng-Robinson) phase behaviour has two liquids for real, not by script.
//
// - The three-phase system: water + propane + n-heptane.  At 80 degC, 10 bar
//   and the feed (0.5, 0.25, 0.25) it forms a vapour (about 12 % of the
//   feed), a water-rich liquid and a hydrocarbon liquid.  With this feed it
//   has the three phases also at 40 degC and 5 bar and at 100 degC and
//   10 bar; at 60 degC and 10 bar only the two liquids, at 120 degC and
//   5 bar only the vapour and the water.
// - The density-crossing pair: water + toluene.  The two liquids stay
//   apart, and under Peng-Robinson the toluene liquid is the denser one
//   below about 61 degC (at 5 bar) and the lighter one above, so a
//   temperature sweep makes the host's liquids exchange their density
//   order.  With the feed (0.6, 0.4) at 5 bar they cross at 334.42 K
//   (61.3 degC): 846.4 against 842.0 kg/m3 at 40 degC, 792.1 against
//   802.5 at 100 degC.  (Measured densities do not cross: Peng-Robinson underestimates
//   the density of liquid water by some 15 %.  What the procedures see is
//   the equation's density, and that is what crosses.)
//
// Each helper replaces the flowsheet's components (register_components), as
// make_stream does, so the host numbers of the returned system are 1..n in
// the order of the names below.  Units as in props.h: K, Pa, kg/m3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/props.h"

namespace standin::props {

// Component names, in host order.
inline const std::vector<std::string> kThreePhaseNames{"WATER", "PROPANE", "N-HEPTAN"};
inline const std::vector<std::string> kCrossingNames{"WATER", "TOLUENE"};

// The states the helpers default to.
inline constexpr double kThreePhaseT = 353.15;  // 80 degC
inline constexpr double kThreePhaseP = 10.0e5;  // 10 bar
inline const std::vector<double> kThreePhaseFeed{0.5, 0.25, 0.25};
inline constexpr double kCrossingP = 5.0e5;  // 5 bar: two liquids without vapour to 130 degC
inline const std::vector<double> kCrossingFeed{0.6, 0.4};

// A stream set up over the system's components and its rigorous phases at
// (t, p, z).  Liquid 1 is the hydrocarbon-rich liquid and liquid 2 the
// water-rich one, whatever their sizes or densities, so that the names
// follow the physical liquids through a sweep; a lone liquid takes the slot
// of its kind (water mole fraction above 0.5: liquid 2) and the other slot
// has fraction 0.
struct ReadySystem {
  int64_t stream = 0;               // descriptor, the STREAM argument of a procedure
  std::vector<int64_t> components;  // host numbers
  double t = 0, p = 0;              // K, Pa
  std::vector<double> z;            // feed, normalised
  ThreePhaseFlash flash;            // x1 hydrocarbon-rich, x2 water-rich
  double rho1 = 0, rho2 = 0;        // liquid mass densities, kg/m3 (0 for an absent liquid)
  double rho_vapour = 0;            // kg/m3 (0 without vapour)
};

// Water + propane + n-heptane by Peng-Robinson at (t, p, z).
ReadySystem three_phase_system(double t = kThreePhaseT, double p = kThreePhaseP,
                               const std::vector<double>& z = kThreePhaseFeed);
// Water + toluene by Peng-Robinson at (t, p, z).
ReadySystem density_crossing_pair(double t, double p = kCrossingP,
                                  const std::vector<double>& z = kCrossingFeed);
// The temperature in [t_low, t_high] at which the pair's two liquids have
// equal mass density at (p, z), to 1e-4 K; throws std::runtime_error when
// the density difference has the same sign at both ends or a liquid is
// missing at either.
double density_crossing_temperature(double p = kCrossingP,
                                    const std::vector<double>& z = kCrossingFeed,
                                    double t_low = 313.15, double t_high = 383.15);

}  // namespace standin::props
