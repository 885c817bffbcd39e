// Set-up and direct API of the stand-in host's rigorous property system: the
// Peng-Robinson and ideal property methods behind XRMON_*, XRBASE_IDLGAS,
// FLSH_PFLASH, FLSH_LLSHYB and the chemistry look-ups of
// include/localprops/host_properties.h.
//
// Units: T in K, P in Pa, enthalpy in J/kmol, entropy in J/kmol/K, molar
// volume in m3/kmol, mass density in kg/m3.
//
// Conventions (chosen so that the library's local models, evaluated at the
// state they were fitted at, reproduce these rigorous mixture properties):
//
// - Enthalpy reference: every component's ideal-gas enthalpy at 298.15 K is
//   its ideal-gas enthalpy of formation (0 for the elements and for the ionic
//   pseudo-components). h0_i(T) = Hf_i + integral of cp0_i from 298.15 K.
// - Entropy reference: s0_i(T) is the ideal-gas entropy at T and the
//   reference pressure kReferencePressure, zero at 298.15 K.  XRBASE_IDLGAS
//   returns h0_i, s0_i and their T-derivatives; it takes no pressure.
// - The ideal-gas part (cp polynomials, or the ideal method's constant cp)
//   is chosen by the base flag (s1 of the stream: 2 = constant cp), because
//   XRBASE_IDLGAS receives the base flag but no method record; make_stream
//   sets it to match the method.
// - Mixture entropy in the monitors (slot 3 and the MP cells) EXCLUDES the
//   ideal mixing term -R sum z ln z and INCLUDES -R ln(P/P0):
//     S_monitor = sum z_i s0_i(T) - R ln(P/P0) + S_residual(T, P, z).
//   The full mixture entropy is S_monitor - R sum z ln z (full_entropy()).
// - Mixture enthalpy: H = sum z_i h0_i(T) + H_residual(T, P, z).
// - Cells: XRMON_IGMX holds sum z_i h0_i, its T-derivative, sum z_i s0_i and
//   its T-derivative for the composition of the latest monitor call (no
//   mixing term, at P0), so that MP - IGMX = SP = sum-form departure, and all
//   three departure paths of the sampler agree.  SP cells hold H_residual and
//   S_residual - R ln(P/P0).
// - The missing-value mark XREXEC_USER[0] is kMissing, set at load.
// - Method ids (record word 1, and word 5 for free water): 1 Peng-Robinson,
//   2 ideal, 3 water (pure water only); 0 means Peng-Robinson.  Any other id
//   makes the monitors return rc 2 and write nothing.  Word 6 (phase mode) is
//   ignored.
// - Free water (XRMON_WATMON, record word 5): pure liquid water by the method
//   of word 5.  Its slots 11, 12 are the fugacity coefficient of pure water
//   vapour (the largest cubic root) at T, P and its T-derivative.
// - FLSH_LLSHYB's eighth argument is the stream's property-method record (the
//   slice the sampler receives); its word 1 chooses the method.
// - Per-component host datum: the ionic charge for the ionic
//   pseudo-components, 0 otherwise.  XRUTL_ISSOL is true for the salts.
//
// Peng-Robinson: Tc, Pc and acentric factor from the component table, the
// 1978 kappa for acentric factors above 0.491, van der Waals one-fluid mixing
// with k_ij; the liquid takes the smallest cubic root above B, the vapour the
// largest.
//
// Ideal: vapour ideal gas (phi = 1, V = RT/P); liquid by Raoult's law with
// ln Psat_i = A_i + B_i/T exactly (phi_i = Psat_i/P), ideal-gas cp constant
// at its 298.15 K value, heat of vaporisation -R B_i, liquid molar volume
// sum x_i MW_i (va_i + vb_i T) (a mass volume linear in T per component).  The
// liquid volume does not enter phi (no Poynting term).
//
// Water: pure water (the component WATER alone) by IAPWS-IF97, region 1 for
// the liquid and region 2 for the vapour, evaluated at the T, P asked for
// whichever phase is stable there; refused outside 200 K to 1073.15 K.  Per
// kmol of the table's water (18.01528 kg/kmol): ln phi is the formulation's
// against its own ideal gas; enthalpy, entropy and volume are the
// formulation's in full, enthalpy and entropy moved by one constant each so
// that the references above hold for water as for every other component.
// H_res and S_res are what remains after this system's ideal-gas part.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace standin::props {

inline constexpr double kGasConstant = 8314.462618;      // J/kmol/K
inline constexpr double kReferenceTemperature = 298.15;  // K
inline constexpr double kReferencePressure = 101325.0;   // Pa, P0 of s0_i(T)
inline constexpr double kMissing = -1.0e35;              // XREXEC_USER[0]

// Water: pure water by IAPWS-IF97 (see "Water" above); meant for the
// free-water record word (free_water_by below).
enum class Method : int64_t { PengRobinson = 1, Ideal = 2, Water = 3 };
enum class Phase { Liquid, Vapour };

// Which cells the monitors fill, so that each departure path of the sampler
// can be exercised.
enum class CellMode {
  Departure,           // SP, MP and IGMX cells
  MixtureAndIdealGas,  // MP and IGMX only; SP left as the caller preset it
  MixtureOnly,         // MP only
};
void set_cell_mode(CellMode mode);
CellMode cell_mode();

// ---- component table -----------------------------------------------------------

struct ComponentData {
  const char* id;    // host identifier, at most 8 characters
  const char* name;  // long name, also accepted by find_component
  double mw;         // kg/kmol
  double tc;         // K
  double pc;         // Pa
  double omega;      // acentric factor
  double cp[4];      // ideal-gas cp = c0 + c1 T + c2 T^2 + c3 T^3, J/kmol/K
  double hf;         // ideal-gas enthalpy of formation at 298.15 K, J/kmol
  double tb;         // measured normal boiling point, K (0 if none)
  bool nonvolatile;  // the ionic and salt pseudo-components
  bool solid;        // XRUTL_ISSOL
  double datum;      // per-component host datum (ionic charge)
};

std::span<const ComponentData> component_table();
// By identifier or long name, case-insensitive; nullptr when unknown.
const ComponentData* find_component(std::string_view name);
// Binary interaction parameter of Peng-Robinson, symmetric, 0 when not listed.
double kij(const ComponentData& a, const ComponentData& b);

// Constants of the ideal method, derived from the table: ln Psat = A + B/T
// through the critical point and the acentric-factor point at Tr = 0.7; the
// liquid mass volume va + vb T (m3/kg) from the Rackett volume at 298.15 K and
// a fixed expansion of 1e-3 per K.
struct IdealConstants {
  double a, b;    // ln(Psat/Pa) = a + b/T
  double cp;      // J/kmol/K
  double va, vb;  // m3/kg, m3/kg/K
};
IdealConstants ideal_constants(const ComponentData& c);

// ---- set-up ------------------------------------------------------------------

struct StreamOptions {
  std::optional<Method> water_method;  // record word 5; unset: the stream's method
  int64_t chemistry = 0;               // record word 3
  int64_t chem_h_flag = 1;             // record word 4
  // Base flag handed to the monitors; it chooses the ideal-gas part (2: the
  // ideal method's constant cp, otherwise the cp polynomials).  Unset: 2 for
  // the ideal method, 0 for Peng-Robinson.
  std::optional<int64_t> s1;
  double s2 = 0.0;
  int64_t s3 = 8;  // flash tolerance 10^-s3
};

// Options with the free-water method (record word 5) set, e.g.
// make_stream(names, Method::PengRobinson, free_water_by(Method::Water)) for a
// Peng-Robinson stream whose free water is IAPWS-IF97 water.
inline StreamOptions free_water_by(Method method) {
  StreamOptions options;
  options.water_method = method;
  return options;
}

// Replaces the flowsheet's components by these (looked up in the table;
// throws std::invalid_argument for an unknown name) through
// standin::set_components, sets the water component when WATER is among them,
// and returns their host numbers (1..n).
std::vector<int64_t> register_components(const std::vector<std::string>& names);
// A stream over the given host component numbers (empty: all), registered
// through standin::define_stream; returns its descriptor.
int64_t add_stream(Method method, const StreamOptions& options = {},
                   const std::vector<int64_t>& components = {});
// register_components + add_stream over all of them.
int64_t make_stream(const std::vector<std::string>& names, Method method = Method::PengRobinson,
                    const StreamOptions& options = {});

// Chemistry: two species lists of host component numbers and a stoichiometry
// table, one row of DMS_NCOMP[0] coefficients per reaction.  Returns the
// chemistry identifier to put in record word 3.  Stored in DMS_PLEX blocks
// allocated at definition; FLSH_CHMINF reports their current indices.
struct Chemistry {
  std::vector<int64_t> species1;
  std::vector<int64_t> species2;
  std::vector<std::vector<double>> reactions;  // reactions[r][c - 1]
};
int64_t define_chemistry(const Chemistry& chemistry);
// Forgets every chemistry and releases its blocks.
void clear_chemistries();

// ---- rigorous properties, direct ------------------------------------------------
// Components are host component numbers; compositions are normalised here,
// as in the monitors.  The ideal-gas part follows the method (polynomial cp
// for Peng-Robinson, constant cp for the ideal method).  Throw std::invalid_argument
// on unknown components or non-positive T or P.

struct PhaseProperties {
  double z = 0;                 // compressibility factor
  double h = 0, dh_dt = 0;      // mixture enthalpy
  double s = 0, ds_dt = 0;      // monitor entropy (no mixing term)
  double v = 0, dv_dt = 0;      // molar volume
  double h_res = 0, s_res = 0;  // H_residual, S_residual (at T, P)
  double h_ig = 0, s_ig = 0;    // sum z h0_i, sum z s0_i
  std::vector<double> ln_phi, dln_phi_dt, dln_phi_dp;
};

PhaseProperties phase_properties(Method method, Phase phase, double t, double p,
                                 std::span<const int64_t> components, std::span<const double> x);
// Full mixture entropy, with the ideal mixing term.
double full_entropy(Method method, Phase phase, double t, double p,
                    std::span<const int64_t> components, std::span<const double> x);
// kg/m3.
double mass_density(Method method, Phase phase, double t, double p,
                    std::span<const int64_t> components, std::span<const double> x);

struct IdealGas {
  std::vector<double> h, cp, s, ds_dt;  // per component
};
IdealGas ideal_gas(Method method, double t, std::span<const int64_t> components);

// K_i = phi_L,i(x) / phi_V,i(y) with derivatives at fixed compositions.
struct KValues {
  std::vector<double> k, dk_dt, dk_dp;
};
KValues rigorous_k_values(Method method, double t, double p, std::span<const int64_t> components,
                          std::span<const double> x, std::span<const double> y);

// Bubble pressure and incipient vapour at T and liquid x.  rc 0 converged;
// 1 not converged; 2 trivial solution (y = x, e.g. above the mixture's
// critical point).  y is set only with rc 0.  Throws std::invalid_argument on
// bad input.
struct BubblePoint {
  int64_t rc = 0;
  double p = 0;
  std::vector<double> y;
  int iterations = 0;
};
BubblePoint bubble_pressure(Method method, double t, std::span<const int64_t> components,
                            std::span<const double> x, double tolerance = 1e-8);

// Liquid-liquid split of a liquid z at T, P.  rc 1: split, x1 the larger
// liquid with share beta; rc 2: stays one liquid; rc 0: undecided; rc -1: bad
// input.
struct LiquidSplit {
  int64_t rc = 0;
  double beta = 1.0;
  std::vector<double> x1, x2;
  double tangent_plane_min = 0;  // smallest tangent-plane distance found
};
LiquidSplit liquid_split(Method method, double t, double p, std::span<const int64_t> components,
                         std::span<const double> z);

// Vapour-liquid-liquid flash of a feed z at T, P: the phase fractions and
// compositions at equal fugacities in every phase present.  Started from
// Wilson's K-values and the split check of the Wilson liquid, so that it
// finds a second liquid only where that liquid splits.  Liquid 1 is the
// larger liquid (as the split check names them); an absent phase has
// fraction 0 and keeps the composition of its trial phase (x2 all zero when
// no second liquid was started).  rc 0 converged, 1 not converged.  Throws
// std::invalid_argument on bad input.
struct ThreePhaseFlash {
  int64_t rc = 0;
  double beta_vapour = 0, beta1 = 0, beta2 = 0;  // mole fractions of the feed
  std::vector<double> y, x1, x2;
  int iterations = 0;
};
ThreePhaseFlash three_phase_flash(Method method, double t, double p,
                                  std::span<const int64_t> components, std::span<const double> z);

// Failure messages of the property system ("FLSH_PFLASH-F-..."), also
// written to standard error.
const std::vector<std::string>& messages();
void clear_messages();

}  // namespace standin::props
