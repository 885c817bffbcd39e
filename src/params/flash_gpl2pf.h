// GPL2PF, the vapour-liquid parameter procedure, as the exported shim hands it
// over: arrays as spans (already checked against their counts), scalars by
// reference where the host gets them back.
#pragma once

#include <cstdint>
#include <span>

#include "params/flash_model.h"

namespace lp {

struct Gpl2pfCall {
  double t;             // host temperature, degrees Celsius
  double& p;            // host pressure, bar; the bubble pressure when not given
  std::span<double> x;  // liquid mole fractions (NX)
  std::span<double> y;  // vapour mole fractions (NY = NX)
  double lf;            // liquid fraction of the stream
  std::span<double> k;  // K-values out (NX)
  int64_t nk;           // K-values shown by the result print
  double& h_liquid;
  double& h_vapour;
  double& rho_liquid;  // mass density
  double& rho_vapour;  // molar density
  double& mw_liquid;
  double& mw_vapour;
  int64_t relaxation;  // K relaxation enabled when at least 1
  double& set_number;
  int64_t& status;
  const int64_t* stream;  // handed to SAISST
  std::span<double> w;    // the call site's history W(1..5)
  int64_t icall;
};

inline constexpr char kFlash2Model[] = "pFlash2_par";

void run_gpl2pf(Gpl2pfCall& call);

// Releases every parameter set (ICALL = 2) and clears the initialisation mark
// when the latest call was an initialising one.
void release_gpl2pf(std::span<double> w);

// The change measure of a refit: liquid volume and enthalpy when there is
// liquid (LF > 1e-5), vapour volume and enthalpy when there is vapour, K
// coefficients, relaxed first by the factor d, when there are both.
void measure_gpl2pf(const FlashModel& stored, FlashModel& fresh, double lf, double d,
                    ChangeMeasure& measure);

}  // namespace lp
