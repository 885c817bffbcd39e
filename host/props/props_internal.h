// What the property system's sources share among themselves; nothing outside
// host/props includes this.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "standin/props.h"

namespace standin::props::detail {

// Per-component constants derived once from the table.
struct Species {
  const ComponentData* data = nullptr;
  int table_index = 0;
  double sqrt_ac = 0;  // sqrt of the Peng-Robinson a at the critical point
  double b = 0;        // Peng-Robinson co-volume, m3/kmol
  double kappa = 0;
  IdealConstants ideal{};
};

// The ideal-gas part: polynomial cp (the usual basis) or the constant cp of
// the ideal method.  Chosen by the base flag, so that XRBASE_IDLGAS, which
// takes no method record, agrees with the monitors' XRMON_IGMX cell.
enum class IdealGasBasis { Polynomial, ConstantCp };
IdealGasBasis basis_of_base_flag(int64_t base_flag);
int64_t base_flag_of(Method method);
IdealGasBasis basis_of(Method method);

// Resolves host component numbers through the support library's identifiers.
// Throws std::invalid_argument for an unknown number or identifier.
std::vector<const Species*> resolve(std::span<const int64_t> components);
const Species& species_of(const ComponentData& c);
double kij(const Species& a, const Species& b);

// Method id of a record word; throws std::invalid_argument for an unknown id.
Method method_of_id(int64_t id);

// One phase at (T, P, x) with analytic T- and P-derivatives.  x is
// normalised here; its sum must be positive.
struct PhaseState {
  double z = 0;
  double h_res = 0, dh_res_dt = 0;
  double s_res = 0, ds_res_dt = 0;  // at T, P, relative to the ideal gas at T, P
  double v = 0, dv_dt = 0;
  std::vector<double> ln_phi, dln_phi_dt, dln_phi_dp;
};
void evaluate_phase(Method method, Phase phase, double t, double p,
                    std::span<const Species* const> species, std::span<const double> x,
                    PhaseState& out);

void peng_robinson(Phase phase, double t, double p, std::span<const Species* const> species,
                   std::span<const double> x, PhaseState& out);
void ideal_method(Phase phase, double t, double p, std::span<const Species* const> species,
                  std::span<const double> x, PhaseState& out);
// Pure water only (one species, WATER); refuses T outside the limits of if97.
void water_method(Phase phase, double t, double p, std::span<const Species* const> species,
                  std::span<const double> x, PhaseState& out);

// The equations of the IAPWS Industrial Formulation 1997 that the water
// method uses, in SI units (K, Pa, J/kg).
namespace if97 {

inline constexpr double kSpecificGasConstant = 461.526;  // J/kg/K, the formulation's R
inline constexpr double kLowestTemperature = 200.0;      // K, the water method's limits
inline constexpr double kHighestTemperature = 1073.15;

enum class Equation { Region1, Region2, Region2IdealGas };

// The reduced Gibbs energy gamma = g / (R T) of pi = p / p*, tau = T* / T and
// its derivatives as scale-free products.
struct Reduced {
  double g;          // gamma
  double pi_gp;      // pi gamma_pi = p v / (R T)
  double pi2_gpp;    // pi^2 gamma_pipi
  double tau_gt;     // tau gamma_tau = h / (R T)
  double tau2_gtt;   // tau^2 gamma_tautau = -cp / R
  double pitau_gpt;  // pi tau gamma_pitau
};
Reduced reduced_gibbs(Equation equation, double t, double p);

// Per kg, as the formulation tabulates them.
struct SpecificProperties {
  double v = 0, h = 0, u = 0, s = 0, cp = 0, w = 0;  // m3/kg, J/kg, J/kg, J/kg/K, J/kg/K, m/s
};
SpecificProperties specific_properties(Equation equation, double t, double p);

}  // namespace if97

// Ideal-gas enthalpy (J/kmol), cp, entropy at P0 and its T-derivative.
struct IdealGasValues {
  double h, cp, s, ds_dt;
};
IdealGasValues ideal_gas_values(IdealGasBasis basis, const Species& s, double t);

// The checks of a direct flash call: T and P positive, one fraction per
// component, at least one component; throws std::invalid_argument.
void require_state(double t, double p, std::span<const int64_t> components,
                   std::span<const double> z);

// Sum of absolute differences of two compositions of one length.
double l1_distance(std::span<const double> a, std::span<const double> b);

// Normalised copy of x; throws std::invalid_argument when the sum is not
// positive and finite.
std::vector<double> normalised(std::span<const double> x);

// The naphtha cuts (petroleum.cpp): their SG follows from this Watson factor.
inline constexpr double kNaphthaWatsonK = 12.0;
// Characterised anew on each call; the component table keeps them.
std::vector<ComponentData> petroleum_cuts();
// The table's own copies, in order of boiling point.
std::span<const ComponentData> naphtha_cuts();

// Records a failure message and writes it to standard error.
void report(std::string message);

}  // namespace standin::props::detail
