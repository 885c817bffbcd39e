// Rigorous mode: every evaluation goes to the stand-in's Peng-Robinson system.
//
// Derivatives it gives: ln(phi) of each phase with its T and P derivatives
// (hence dK/dT and dK/dP at fixed compositions), the phase enthalpy and its T
// derivative, and the ideal-gas enthalpy of each component. The composition
// derivatives of the phase enthalpies follow exactly from those: the partial
// molar enthalpy is h0_i - R T^2 dln(phi_i)/dT. It gives no composition
// derivative of ln(phi), so K enters the Jacobian through dK/dT alone.
#pragma once

#include <cstdint>
#include <vector>

#include "properties.h"

namespace column {

class RigorousProperties final : public PropertySource {
 public:
  explicit RigorousProperties(std::vector<int64_t> components);

  bool evaluate(int stage, const StageState& state, bool derivatives,
                StageProperties& out) override;

 private:
  std::vector<int64_t> components_;
};

// The molar enthalpy (GJ/kmol) of a liquid at T (C), P (bar), from the
// rigorous system: what a host knows of a feed stream.
double rigorous_liquid_enthalpy(const std::vector<int64_t>& components, double t, double p,
                                const std::vector<double>& z);

}  // namespace column
