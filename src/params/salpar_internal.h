// The sampler's parts share one call context; this header is private to the
// sampler's sources.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frame/plex.h"
#include "localprops/host_services.h"
#include "params/electrolyte.h"
#include "params/salpar.h"

namespace lp::sampler {

// Work space in the host's work array for every vector handed to the host's
// routines; taken on entry, returned by the destructor on every exit.
class HostWorkspace {
 public:
  enum RealSlot : int64_t {
    kVapourY,  // vapour composition over list A
    kVapourPhiPlus,
    kVapourPhi,
    kVapourDphi,
    kLiquidX,  // liquid composition over list B
    kLiquidY,  // vapour composition over list B, non-A entries zeroed
    kLiquidPhiPlus,
    kLiquidPhi,
    kLiquidDphi,
    kWaterLiquidPhi,  // free-water monitor's liquid fugacity coefficients
    kWaterLiquidDphi,
    kIdealGas,  // twelve slots of the ideal-gas routine follow
    kRealSlots = kIdealGas + 12
  };
  enum IntSlot : int64_t { kListA, kListB, kWater, kIntSlots };

  explicit HostWorkspace(std::size_t nc);
  ~HostWorkspace();
  HostWorkspace(const HostWorkspace&) = delete;
  HostWorkspace& operator=(const HostWorkspace&) = delete;

  bool ok() const { return ok_; }
  double* real(int64_t slot) const { return plex::real_ptr(real_index_ + slot * stride_); }
  int64_t* integer(int64_t slot) const { return plex::integer_ptr(int_index_ + slot * stride_); }

 private:
  int64_t stride_;
  int64_t real_handle_[2] = {0, 0};
  int64_t int_handle_[2] = {0, 0};
  int64_t real_index_ = 0;
  int64_t int_index_ = 0;
  bool ok_ = false;
};

enum class Phase { vapour, liquid };

// What one monitor call asked for and returned (slots 2, 3, 5 and derivatives).
struct MonitorRequest {
  int64_t phi = 0, h = 0, s = 0, v = 0;
};
struct MonitorValues {
  double h = 0.0, s = 0.0, slot4 = 0.0, v = 0.0;
  double dh = 0.0, ds = 0.0, dslot4 = 0.0, dv = 0.0;
  int64_t rc = 0;
};

// Per-component ideal-gas values at T over the caller's list.
struct IdealGas {
  std::vector<double> h, s, cp, ds;
};

// Fugacity coefficients of one phase over the caller's list: at (T, P), their
// T-derivatives and at (T, P+).
struct Fugacities {
  std::vector<double> phi, dphi, phi_plus;
};

// A mixture departure and its T-derivative.
struct Departure {
  double value = 0.0;
  double slope = 0.0;
};

struct Context {
  const SalparInput& in;
  SampledCoefficients& out;
  int64_t& status;
  HostWorkspace& work;
  std::size_t nc;
  double t, p, dp, p_plus, t_plus;
  int64_t diag;
  int64_t* record;
  int64_t entry_word6;
  // Per-call vectors; their storage is kept from call to call.
  ComponentClasses& classes;
  IdealGas& ideal;
  Fugacities& vapour;
  Fugacities& liquid1;
  Fugacities& liquid2;
  std::vector<double>& weights;

  bool vapour_sampled() const { return in.flags[3] != 0; }
};

// Presets the cells a monitor call of `phase` may fill to the missing mark.
void preset_cells(Phase phase);
// Enthalpy (entropy = false) or entropy departure after a monitor call, by the
// first of: the phase's departure cell, the mixture cell less the ideal-gas
// mixture cell, the mixture less the ideal-gas values weighted by z.
Departure departure(Phase phase, bool entropy, const MonitorValues& monitor,
                    std::span<const double> z, const IdealGas& ideal);
// The T-derivative of the ideal-gas mixture enthalpy as the last monitor left
// it, or from the components' values.
double ideal_gas_enthalpy_slope(std::span<const double> z, const IdealGas& ideal);

// w_i = MW_i / sum z_j MW_j: the share of a departure each component carries.
std::span<const double> departure_weights(std::span<const double> z, std::span<const double> mw,
                                          std::vector<double>& w);

MonitorValues vapour_monitor(Context& c, double t, double p, MonitorRequest request, double* phi,
                             double* dphi);
MonitorValues liquid_monitor(Context& c, double t, double p, const double* x, const double* y,
                             int64_t n, const int64_t* components, MonitorRequest request,
                             double* phi, double* dphi);

// ln(K P) = A + B/T + C P from the fugacity coefficients of a liquid and the
// vapour, with the clamps of the sampler. b_sampled is B before its clamp.
struct KValueFit {
  double a, b, c;
  double b_sampled;
  bool b_clamped() const { return b != b_sampled; }
};
KValueFit vle_k_value(double phi_l, double dphi_l, double phi_l_plus, double phi_v, double dphi_v,
                      double phi_v_plus, double t, double p, double dp);
KValueFit inert_k_value(double p);

// Liquid-liquid style K = a + b T from two fugacity coefficients.
struct LinearK {
  double a, b;
};
LinearK linear_k_value(double phi_num, double dphi_num, double phi_den, double dphi_den, double t);

// Gathers a liquid composition and the vapour composition over list B into
// the work space.
void gather_liquid(Context& c, std::span<const double> x);

// One line of the solid-components warning: ten blanks and the identifier.
void print_identifier_line(std::span<const char, 8> id);

// Above print level 1, a K fit whose 1/T coefficient the clamp changed
// prints a warning naming the component (position i of the caller's list)
// and sets STATUS 2; the clamped fit is kept either way.
// The test is inline, since it runs for every component of every liquid.
void warn_k_slope_clamped(Context& c, std::size_t i, const KValueFit& k);
inline void warn_if_k_slope_clamped(Context& c, std::size_t i, const KValueFit& k) {
  if (k.b_clamped() && GPIOUT > 1) warn_k_slope_clamped(c, i, k);
}

void sample_vapour(Context& c);
void sample_liquid(Context& c, int liquid);
// false when the free-water section could not run (message printed, status 4).
bool sample_free_water(Context& c);

}  // namespace lp::sampler
