// The local model of every flash procedure: the coefficients of the phases a
// procedure fits (liquid 1, liquid 2, free water, vapour) in host units, its
// values at a point, its place in a parameter set, and the change measure.
//
// What differs between the procedures is data: which coefficient groups they
// store and in what order they allocate them (FlashLayout), and which groups
// they compare, in which order, given which phases (MeasuredGroup lists).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "params/procedure_frame.h"
#include "params/salpar.h"
#include "store/parameter_set.h"

namespace lp {

// One liquid row L of AKVL, AHL and AVL.
struct LiquidCoefficients {
  explicit LiquidCoefficients(std::size_t n);
  // n zeros in every vector, keeping their storage.
  void clear(std::size_t n);
  std::vector<double> k_a, k_b, k_c;  // AKVL(L,i,k): ln(K P) = a + b/T_K + c P
  std::vector<double> h_a, h_b;       // AHL(L,i,k): h = a + b T
  double v_a = 0.0, v_b = 0.0;        // AVL(L,k): m3/kg = a + b T
};

struct FreeWaterCoefficients {
  double h_a = 0.0, h_b = 0.0;             // AHW: h = a + b T
  double v_a = 0.0, v_b = 0.0;             // AVL(2,k): m3/kg = a + b T
  double k_a = 0.0, k_b = 0.0, k_c = 0.0;  // AKVW: ln(K P) = a + b/T_K + c P
  double klw_a = 0.0, klw_b = 0.0;         // AKLW: K = a + b T
};

struct VapourCoefficients {
  explicit VapourCoefficients(std::size_t n);
  void clear(std::size_t n);
  std::vector<double> h_a, h_b, h_c;       // AHV(i,k): h = a + b T + c P
  double v_a = 0.0, v_b = 0.0, v_c = 0.0;  // AVV(k): P/(T_K rho) = a + b T + c P
};

// Host scale: T in degrees Celsius (T_K the absolute temperature), P in bar,
// enthalpies in the host's unit. Volumes keep the sampler's SI units.
struct FlashModel {
  explicit FlashModel(std::size_t n);
  std::size_t size() const { return mw.size(); }
  // Every coefficient 0 for n components, keeping the vectors' storage: a
  // refit reuses one model without touching the heap.
  void clear(std::size_t n);

  std::array<LiquidCoefficients, 2> liquid;  // rows L = 1, 2
  FreeWaterCoefficients water;
  VapourCoefficients vapour;
  std::vector<double> kll_a, kll_b;  // AKLL(i,k): K = a + b T
  std::vector<double> mw;            // AMW(i), kg/kmol
};

// Converts to host units what the sampler returned for the phases `flags`
// requested. Per-component vectors must already be in the host's component
// order; the free-water values the sampler leaves in element 1 of the
// liquid-2 vectors are read from there. `j2g` converts an enthalpy from
// J/kmol to the host's unit.
using EnthalpyToHost = double (*)(const double*);
FlashModel flash_model_from_sample(const SampledCoefficients& si, const PhaseFlags& flags,
                                   EnthalpyToHost j2g);

// The host's scale as factors: T_K = T0 + s T, P_Pa = p P, enthalpies times h
// (or through `j2g` when it is given), mass densities times r. The defaults
// are the fixed constants of the metric set.
struct HostScale {
  double t0 = 273.15;
  double s = 1.0;
  double p = 100000.0;
  double ln_p = 11.512925464970229;
  double h = 1e-9;
  double r = 1.0;
  EnthalpyToHost j2g = nullptr;
  double enthalpy(double v) const { return j2g != nullptr ? j2g(&v) : v * h; }
};
FlashModel flash_model_from_sample(const SampledCoefficients& si, const PhaseFlags& flags,
                                   const HostScale& scale);
// The same into an existing model, reusing its storage.
void fill_flash_model(const SampledCoefficients& si, const PhaseFlags& flags,
                      const HostScale& scale, FlashModel& m);
// The factors of the metric unit set, as the unit-conversion family gives them.
HostScale metric_scale();

// The sampler's per-component outputs of the phases `flags` requested, moved
// to the host's component order (SAIASO). The free-water element 1 of the
// liquid-2 vectors is not a component's and stays where it is.
void sample_to_host_order(SampledCoefficients& si, const PhaseFlags& flags);

// The first coefficient of the model, whatever a procedure stores of it, that
// is not a number; none when every one is. `flags` are those fill_flash_model
// filled the model for: it left every other coefficient zero.
std::optional<double> first_non_finite(const FlashModel& m, const PhaseFlags& flags);

// ---- the model at a point (host scale) ---------------------------------------

// K-values of liquid row `liquid` (0 or 1) against the vapour, through the
// kernel GPP0KX uses, so that both give the same bits.
void flash_k_values(const FlashModel& m, int liquid, double t_k, double p, std::span<double> k);
// The water K-value between vapour and free water, as GPP0KW gives it.
double free_water_k_value(const FlashModel& m, double t_k, double p);

// Sums z_i h_i over the phase's per-component enthalpies (not normalised).
double liquid_enthalpy_sum(const FlashModel& m, int liquid, std::span<const double> x, double t);
double vapour_enthalpy_sum(const FlashModel& m, std::span<const double> y, double t, double p);

double composition_sum(std::span<const double> z);
// total / sum(z), as a phase enthalpy from liquid_enthalpy_sum; empty when the
// fractions sum to 1e-15 or less.
std::optional<double> per_mole(double total, std::span<const double> z);

// The part of the phase that z does not account for counts with 75 kg/kmol.
double molar_weight(const FlashModel& m, std::span<const double> z);
// Sum z_i MW_i alone.
double component_molar_weight(const FlashModel& m, std::span<const double> z);
double liquid_mass_density(const FlashModel& m, int liquid, double t);
double free_water_mass_density(const FlashModel& m, double t);
double vapour_molar_density(const FlashModel& m, double t, double t_k, double p);

// Phase completion from the other phase: x_i = y_i / (factor K_i) and
// y_i = K_i x_i, each capped at 1 when `cap` is set (before the host
// renormalises them).
void liquid_from_vapour(std::span<const double> y, std::span<const double> k, std::span<double> x,
                        double factor = 1.0, bool cap = true);
void vapour_from_liquid(std::span<const double> x, std::span<const double> k, std::span<double> y,
                        bool cap = true);

// ---- the model in a parameter set ---------------------------------------------

// A group of coefficients kept together in one set component.
enum class Group {
  Akvl1,  // AKVL row 1: liquid-1 K-values against the vapour
  Akvl2,  // AKVL row 2: liquid-2 K-values
  Ahl1,   // AHL row 1
  Ahl2,   // AHL row 2
  Avl1,   // AVL row 1: liquid-1 volume
  Avl2,   // AVL row 2: liquid-2 volume
  Avw,    // AVL row 2: free-water volume
  Ahv,    // AHV
  Avv,    // AVV
  Akvw,   // AKVW: water between vapour and free water
  Ahw,    // AHW
  Aklw,   // AKLW: water between liquid 1 and free water
  Akll,   // AKLL: liquid-1 against liquid 2
  Amw,    // AMW
};

// The phases a procedure finds present, as a set of bits.
using PhaseSet = unsigned;
inline constexpr PhaseSet kLiquid1 = 1, kLiquid2 = 2, kFreeWater = 4, kVapour = 8;

// A flash procedure's set: the components in the order a new set allocates
// them, and every group it stores.
struct FlashLayout {
  std::span<const Component> allocation;
  std::span<const Group> groups;
};

// The component shapes of a layout for n components, in allocation order:
// at most one per set component, so they need no heap.
struct ComponentShapes {
  std::array<ComponentShape, kComponentCount> shapes{};
  std::size_t count = 0;
  operator std::span<const ComponentShape>() const { return {shapes.data(), count}; }
};
ComponentShapes flash_component_shapes(const FlashLayout& layout, int64_t n);
FlashModel load_flash_model(const LocalParameterSet& set, const FlashLayout& layout, int64_t n);
void load_flash_model(const LocalParameterSet& set, const FlashLayout& layout, int64_t n,
                      FlashModel& m);
void store_flash_model(LocalParameterSet& set, const FlashModel& m, const FlashLayout& layout);

// One line of a procedure's coefficient print-out: coefficient k (from 1) of a
// group under its label, one value per component or one for the phase.
struct PrintedCoefficient {
  std::string_view label;
  Group group;
  int k = 1;
};
void print_flash_model(std::string_view tag, const FlashModel& m,
                       std::span<const PrintedCoefficient> lines);

// One step of a procedure's change measure: the group is compared only when
// every phase in `needs` is present. Groups marked `with_previous` are walked
// component by component together with the groups before them, so that a
// procedure that compares AHV(i), then AKVL(1,i), then AHL(1,i) for each i in
// turn says so.
// A `limited` group is compared over the first `limit` components only, a
// count the call gives (GPLLLE compares the distribution coefficients of the
// NK values it returns).
struct MeasuredGroup {
  Group group;
  PhaseSet needs;
  bool with_previous = false;
  bool limited = false;
};

// Feeds the change measure with the groups in order. When `relaxation` holds
// a factor d, each compared K-value coefficient is first relaxed toward the
// stored one, fresh := (1 - d) fresh + d stored.
void measure_flash_model(const FlashModel& stored, FlashModel& fresh,
                         std::span<const MeasuredGroup> groups, PhaseSet present,
                         std::optional<double> relaxation, ChangeMeasure& measure,
                         std::size_t limit = SIZE_MAX);

// The same against the set a layout stored, read in place: a group the layout
// does not store compares against `zeros`, a cleared model of at least the
// fresh model's size.
void measure_flash_set(const LocalParameterSet& set, const FlashLayout& layout,
                       const FlashModel& zeros, FlashModel& fresh,
                       std::span<const MeasuredGroup> groups, PhaseSet present,
                       std::optional<double> relaxation, ChangeMeasure& measure,
                       std::size_t limit = SIZE_MAX);

}  // namespace lp
