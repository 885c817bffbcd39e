// GPL2PW, the vapour / organic liquid / free-water parameter procedure, and
// GPLLWE, the organic liquid / free-water one, as their exported shims hand
// them over: arrays as spans (already checked against their counts), scalars
// by reference where the host gets them back.
#pragma once

#include <cstdint>
#include <span>

namespace lp {

struct Gpl2pwCall {
  double t;              // host temperature, degrees Celsius
  double& p;             // host pressure, bar; the bubble pressure when not given
  std::span<double> x;   // liquid-1 mole fractions (NX)
  std::span<double> y;   // vapour mole fractions, the first min(NX, NY) of the host's
  double lf1;            // liquid-1 fraction of the stream
  double fw;             // free-water fraction
  std::span<double> k1;  // liquid-1 K-values out (NX)
  std::span<double> kw;  // element 1 receives the free-water K-value (NX shown)
  double& h_liquid;
  double& h_water;
  double& h_vapour;
  double& rho_liquid;  // mass densities
  double& rho_water;
  double& rhom_liquid;  // molar densities
  double& rhom_water;
  double& rhom_vapour;
  double& mw_liquid;
  double& mw_vapour;
  double& set_number;
  int64_t& status;
  const int64_t* stream;  // handed to SAISST
  std::span<double> w;    // the call site's history W(1..2)
  int64_t icall;
};

inline constexpr char kFlash2wModel[] = "pFlash2w_par";

void run_gpl2pw(Gpl2pwCall& call);
void release_gpl2pw(std::span<double> w);

struct GpllweCall {
  double t;                   // host temperature, degrees Celsius
  double p;                   // host pressure, bar
  std::span<const double> x;  // liquid-1 mole fractions (NX)
  double lf1;                 // liquid-1 fraction
  double fw;                  // free-water fraction
  std::span<double> klw;      // element 1 receives the liquid/free-water K (NX shown)
  double& h_liquid;
  double& h_water;
  double& rho_liquid;
  double& rho_water;
  double& rhom_liquid;
  double& rhom_water;
  double& mw_liquid;
  double& set_number;
  int64_t& status;
  const int64_t* stream;
  std::span<double> w;  // W(1..2)
  int64_t icall;
};

inline constexpr char kLweModel[] = "pLWE_par";
inline constexpr char kLweTag[] = "pLWE_par/GPLLWE";

void run_gpllwe(GpllweCall& call);
void release_gpllwe(std::span<double> w);

// Test access: the module-level flags of GPL2PW's latest initialising call.
namespace testing {
bool gpl2pw_x_defaulted();
bool gpl2pw_y_defaulted();
}  // namespace testing

}  // namespace lp
