// GPL3PF, the vapour-liquid-liquid parameter procedure, and GPLLLE, the
// liquid-liquid one, as their exported shims hand them over: arrays as spans
// (already checked against their counts), scalars by reference where the
// host gets them back.
#pragma once

#include <cstdint>
#include <span>

namespace lp {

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
