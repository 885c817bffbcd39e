// GPL3PF, the vapour-liquid-liquid parameter procedure, and GPLLLE, the
// liquid-liquid one, as their exported shims hand them over: arrays as spans
// (already checked against their counts), scalars by reference where the
// host gets them back.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "params/flash_steps.h"
#include "params/liquid_pair.h"

namespace lp {

// What a key-component variant changes in its base procedure: its texts, how
// it tells the liquids apart, and that it works in the host's work array and
// converts through the unit-conversion family with the metric set.
struct KeyComponentVariant {
  std::string_view input_tag;        // inputs and fitted coefficients
  std::string_view result_tag;       // results
  std::string_view split_failure;    // split check failed (%d: its return code)
  std::string_view flip_text;        // liquids exchanged
  std::string_view equal_densities;  // prefix of the equal-densities warning
  std::string_view allocation_text;  // allocation failed (%d: the code)
  bool by_density = true;            // else by key components
  const char* key_names = nullptr;   // `key_count` names of `key_width` characters
  int64_t key_count = 0;
  std::size_t key_width = 40;
};

// "Density" in the first seven characters of the method text selects
// identification by density; anything else (a shorter text included) selects
// key components.
bool identifies_by_density(const char* method, std::size_t length);

// GPLAWS(n) in the procedures' own mode before anything else: false (STATUS 4,
// the variant's message alone) when no work space could be had.
bool take_workspace(int64_t n, std::string_view allocation_text, int64_t& status);
// GPLAWS in its release mode: the variants' ICALL = 2.
void release_workspace();

// The liquids of one call of a two-liquid procedure (`variant` null) or of
// its key-component variant: the key components the variant's names map to,
// whether they name the liquids, and the liquid state after the split check.
struct LiquidPairCall {
  KeyComponents keys;
  bool by_keys = false;
  LiquidState state = kNoLiquid;
};
// The state, and for a lone liquid the split check with the procedure's texts
// and work space. False when the call failed (STATUS 4, message printed).
bool settle_liquid_pair(std::string_view model, const KeyComponentVariant* variant,
                        const StreamIndices& idx, double t_k, double p_pa, double beta1,
                        double beta2, const LiquidPairRefs& l, LiquidPairCall& pair,
                        int64_t& status);
// The identification of the call's liquids x1, x2 (host order) with mass
// densities rho1, rho2: by density, or by the key sums.
Identification identify_liquid_pair(const LiquidPairCall& pair, std::span<const double> x1,
                                    std::span<const double> x2, double rho1, double rho2,
                                    bool initialising, bool symmetric, std::span<double> w);

// Temperatures, pressures and coefficients to and from the host's scale: the
// base procedures through SAIT2K, SAIP2N, SAIJ2G and fixed constants, the
// variants through the unit-conversion family with the metric set.
class HostUnits {
 public:
  explicit HostUnits(bool unit_family);
  // The lowest working pressure in host units: the base's own, or 1 Pa.
  double pressure_floor(double fixed) const;
  double kelvin(double t) const;
  double pascal(double p) const;
  // T_K of the K-values at the point: T + GPTOFF(1) for the variants.
  double kelvin_for_k_values(double t, double t_k) const;
  FlashSample sample(const PhaseFlags& flags, std::span<const double> x1,
                     std::span<const double> x2, std::span<const double> y,
                     const KeyComponentVariant* variant) const;

 private:
  bool family_;
  HostScale scale_;
};

struct Gpl3pfCall {
  double t;
  double& p;  // bar; the bubble pressure when not given
  std::span<double> x1, x2, y;
  double& beta1;  // liquid fractions, exchanged on a flip
  double& beta2;
  std::span<double> k1, k2;
  double& h1;
  double& h2;
  double& hv;
  double& rho1;  // mass densities
  double& rho2;
  double& rhom1;  // molar densities
  double& rhom2;
  double& rhomv;
  double& mw1;
  double& mw2;
  double& mwv;
  int64_t relaxation;
  double& set_number;
  double& absent1;  // absence markers
  double& absent2;
  int64_t& status;
  const int64_t* stream;
  std::span<double> w;  // W(1..20)
  int64_t icall;
  const KeyComponentVariant* variant = nullptr;  // null: GPL3PF itself
};

inline constexpr char kFlash3Model[] = "pFlash3_par";

void run_gpl3pf(Gpl3pfCall& call);
void release_gpl3pf(std::span<double> w);

struct GpllleCall {
  double t;
  double p;
  std::span<double> x1, x2;
  double& beta1;
  double& beta2;
  std::span<double> kll;  // NK values
  double& h1;
  double& h2;
  double& rho1;
  double& rho2;
  double& rhom1;
  double& rhom2;
  double& mw1;
  double& mw2;
  double& set_number;
  int64_t& status;
  const int64_t* stream;
  std::span<double> w;  // W(1..17)
  int64_t icall;
  const KeyComponentVariant* variant = nullptr;  // null: GPLLLE itself
  double* absent1 = nullptr;                     // absence markers (variant only)
  double* absent2 = nullptr;
};

inline constexpr char kLleTag[] = "pLLE_par/GPLLLE";

void run_gpllle(GpllleCall& call);

struct FlashModel;
// After a flip the distribution coefficients relate the liquids the other way
// round: each value becomes 1/K, each coefficient pair the tangent of 1/K at
// t, with K floored at 1e-15 in both.
void invert_distribution(FlashModel& m, std::span<double> kll, double t);
void release_gpllle(std::span<double> w);

}  // namespace lp
