// The vapour-liquid local model that GPL2PF fits and the evaluation procedures
// read back: its coefficients in host units, its values at a point, and its
// place in a parameter set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "params/procedure_frame.h"
#include "params/salpar.h"
#include "store/parameter_set.h"

namespace lp {

// Host scale: T in degrees Celsius (T_K the absolute temperature), P in bar,
// enthalpies in the host's unit. Volumes keep the sampler's SI units.
struct VleModel {
  explicit VleModel(std::size_t n);
  std::size_t size() const { return mw.size(); }

  std::vector<double> k_a, k_b, k_c;          // AKVL(1,i,k): ln(K P) = a + b/T_K + c P
  std::vector<double> hl_a, hl_b;             // AHL(1,i,k): h_L = a + b T
  std::vector<double> hv_a, hv_b, hv_c;       // AHV(i,k):   h_V = a + b T + c P
  double vl_a = 0.0, vl_b = 0.0;              // AVL(1,k):   liquid m3/kg = a + b T
  double vv_a = 0.0, vv_b = 0.0, vv_c = 0.0;  // AVV(k): P/(T_K rho_V) = a + b T + c P
  std::vector<double> mw;                     // AMW(i), kg/kmol
};

// Converts the sampler's SI coefficients (already in host component order) to
// the host scale. `j2g` converts an enthalpy from J/kmol to the host's unit.
using EnthalpyToHost = double (*)(const double*);
VleModel vle_model_from_sample(const SampledCoefficients& si, EnthalpyToHost j2g);

// ---- the model at a point (host scale) ---------------------------------------

// K-values through the kernel GPP0KX uses, so that both give the same bits.
void vle_k_values(const VleModel& m, double t_k, double p, std::span<double> k);

// Sum-normalised phase enthalpies; empty when the fractions sum to 1e-15 or less.
std::optional<double> vle_liquid_enthalpy(const VleModel& m, std::span<const double> x, double t);
std::optional<double> vle_vapour_enthalpy(const VleModel& m, std::span<const double> y, double t,
                                          double p);

// The part of the phase that z does not account for counts with 75 kg/kmol.
double vle_molar_weight(const VleModel& m, std::span<const double> z);
double vle_liquid_mass_density(const VleModel& m, double t);
double vle_vapour_molar_density(const VleModel& m, double t, double t_k, double p);

// Phase completion of a one-phase stream from the other phase: x = y/K or
// y = K x, each fraction capped at 1 (before the host renormalises them).
void liquid_from_vapour(std::span<const double> y, std::span<const double> k, std::span<double> x);
void vapour_from_liquid(std::span<const double> x, std::span<const double> k, std::span<double> y);

// ---- the model in a parameter set ---------------------------------------------

// AKVL, AHL, AVL, AMW, AHV, AVV of a model of n components with one liquid,
// in the order a new set allocates them.
std::array<ComponentShape, 6> vle_component_shapes(int64_t n);
VleModel load_vle_model(const LocalParameterSet& set, int64_t n);
void store_vle_model(LocalParameterSet& set, const VleModel& m);

// Relaxes the fresh K coefficients toward the stored ones by factor d and
// feeds the change measure with the groups that the liquid fraction lf says
// are present: liquid volume and enthalpy when there is liquid, vapour volume
// and enthalpy when there is vapour, K coefficients (relaxed first) when both.
void relax_and_measure(const VleModel& stored, VleModel& fresh, double lf, double d,
                       ChangeMeasure& measure);

}  // namespace lp
