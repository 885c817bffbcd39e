// The water method: pure water by the IAPWS Industrial Formulation 1997.
// Region 1 is the liquid, region 2 the vapour, and region 2's ideal-gas part
// the reference of the fugacity coefficient, ln phi = (g - g_ig) / (R T) with
// the formulation's R.
//
// Enthalpy, entropy and volume are the formulation's own, per kmol of water's
// molar weight in the component table, each moved by one constant so that
// the formulation's ideal gas at 298.15 K and P0 has this system's reference
// values there (the enthalpy of formation, zero entropy).  The departures the
// monitors add to the system's ideal-gas part are therefore taken against
// that ideal gas, not the formulation's: the system's total is the
// formulation's total, and enthalpy and entropy differences of free water are
// exactly the formulation's (its ideal-gas part and the table's cp
// polynomial differ by up to 0.6 %).
//
// Every equation is a Gibbs free energy g(p, T) in reduced form
// gamma = g / (R T) of pi = p / p* and tau = T* / T.  The quantities below are
// kept as the scale-free products pi gamma_pi, tau gamma_tau, ..., so that the
// regions, each with its own p* and T*, combine directly.
#include <cmath>
#include <span>
#include <stdexcept>
#include <string_view>

#include "props/props_internal.h"

namespace standin::props::detail::if97 {
namespace {

// n * a^I * b^J
struct Term {
  int i, j;
  double n;
};

// Region 1, the liquid: a = 7.1 - pi, b = tau - 1.222; p* = 16.53 MPa, T* = 1386 K.
constexpr Term kRegion1[] = {
    {0, -2, 1.4632971213167e-01},    {0, -1, -8.4548187169114e-01},
    {0, 0, -3.7563603672040e+00},    {0, 1, 3.3855169168385e+00},
    {0, 2, -9.5791963387872e-01},    {0, 3, 1.5772038513228e-01},
    {0, 4, -1.6616417199501e-02},    {0, 5, 8.1214629983568e-04},
    {1, -9, 2.8319080123804e-04},    {1, -7, -6.0706301565874e-04},
    {1, -1, -1.8990068218419e-02},   {1, 0, -3.2529748770505e-02},
    {1, 1, -2.1841717175414e-02},    {1, 3, -5.2838357969930e-05},
    {2, -3, -4.7184321073267e-04},   {2, 0, -3.0001780793026e-04},
    {2, 1, 4.7661393906987e-05},     {2, 3, -4.4141845330846e-06},
    {2, 17, -7.2694996297594e-16},   {3, -4, -3.1679644845054e-05},
    {3, 0, -2.8270797985312e-06},    {3, 6, -8.5205128120103e-10},
    {4, -5, -2.2425281908000e-06},   {4, -2, -6.5171222895601e-07},
    {4, 10, -1.4341729937924e-13},   {5, -8, -4.0516996860117e-07},
    {8, -11, -1.2734301741641e-09},  {8, -6, -1.7424871230634e-10},
    {21, -29, -6.8762131295531e-19}, {23, -31, 1.4478307828521e-20},
    {29, -38, 2.6335781662795e-23},  {30, -39, -1.1947622640071e-23},
    {31, -40, 1.8228094581404e-24},  {32, -41, -9.3537087292458e-26},
};

// Region 2, ideal-gas part: ln pi + sum n tau^J; p* = 1 MPa, T* = 540 K.
constexpr Term kRegion2Ideal[] = {
    {0, 0, -9.6927686500217e+00},  {0, 1, 1.0086655968018e+01},   {0, -5, -5.6087911283020e-03},
    {0, -4, 7.1452738081455e-02},  {0, -3, -4.0710498223928e-01}, {0, -2, 1.4240819171444e+00},
    {0, -1, -4.3839511319450e+00}, {0, 2, -2.8408632460772e-01},  {0, 3, 2.1268463753307e-02},
};

// Region 2, residual part: a = pi, b = tau - 0.5.
constexpr Term kRegion2Residual[] = {
    {1, 0, -1.7731742473213e-03},   {1, 1, -1.7834862292358e-02},   {1, 2, -4.5996013696365e-02},
    {1, 3, -5.7581259083432e-02},   {1, 6, -5.0325278727930e-02},   {2, 1, -3.3032641670203e-05},
    {2, 2, -1.8948987516315e-04},   {2, 4, -3.9392777243355e-03},   {2, 7, -4.3797295650573e-02},
    {2, 36, -2.6674547914087e-05},  {3, 0, 2.0481737692309e-08},    {3, 1, 4.3870667284435e-07},
    {3, 3, -3.2277677238570e-05},   {3, 6, -1.5033924542148e-03},   {3, 35, -4.0668253562649e-02},
    {4, 1, -7.8847309559367e-10},   {4, 2, 1.2790717852285e-08},    {4, 3, 4.8225372718507e-07},
    {5, 7, 2.2922076337661e-06},    {6, 3, -1.6714766451061e-11},   {6, 16, -2.1171472321355e-03},
    {6, 35, -2.3895741934104e+01},  {7, 0, -5.9059564324270e-18},   {7, 11, -1.2621808899101e-06},
    {7, 25, -3.8946842435739e-02},  {8, 8, 1.1256211360459e-11},    {8, 36, -8.2311340897998e+00},
    {9, 13, 1.9809712802088e-08},   {10, 4, 1.0406965210174e-19},   {10, 10, -1.0234747095929e-13},
    {10, 14, -1.0018179379511e-09}, {16, 29, -8.0882908646985e-11}, {16, 50, 1.0693031879409e-01},
    {18, 57, -3.3662250574171e-01}, {20, 20, 8.9185845355421e-25},  {20, 35, 3.0629316876232e-13},
    {20, 48, -4.2002467698208e-06}, {21, 21, -5.9056029685639e-26}, {22, 53, 3.7826947613457e-06},
    {23, 39, -1.2768608934681e-15}, {24, 26, 7.3087610595061e-29},  {24, 40, 5.5414715350778e-17},
    {24, 58, -9.4369707241210e-07},
};

double ipow(double x, int k) {
  if (k < 0) return 1.0 / ipow(x, -k);
  double r = 1.0;
  for (; k > 0; k >>= 1, x *= x)
    if (k & 1) r *= x;
  return r;
}

// sum n a^I b^J and its derivatives with respect to pi and tau, where
// da/dpi = a_slope and db/dtau = 1.
struct Partials {
  double g = 0, gp = 0, gpp = 0, gt = 0, gtt = 0, gpt = 0;
};

Partials power_sum(std::span<const Term> terms, double a, double a_slope, double b) {
  Partials d;
  for (const Term& k : terms) {
    const double ai = ipow(a, k.i), bj = ipow(b, k.j);
    // Terms whose exponent is zero contribute no derivative; testing the
    // exponent also keeps a^(I-1) from being formed at a = 0.
    const double ai1 = k.i != 0 ? k.i * a_slope * ipow(a, k.i - 1) : 0.0;
    const double ai2 = k.i > 1 ? k.i * (k.i - 1) * ipow(a, k.i - 2) : 0.0;
    const double bj1 = k.j != 0 ? k.j * ipow(b, k.j - 1) : 0.0;
    const double bj2 = k.j != 0 && k.j != 1 ? k.j * (k.j - 1) * ipow(b, k.j - 2) : 0.0;
    d.g += k.n * ai * bj;
    d.gp += k.n * ai1 * bj;
    d.gpp += k.n * ai2 * bj;
    d.gt += k.n * ai * bj1;
    d.gtt += k.n * ai * bj2;
    d.gpt += k.n * ai1 * bj1;
  }
  return d;
}

Reduced scale_free(const Partials& d, double pi, double tau) {
  return {d.g, pi * d.gp, pi * pi * d.gpp, tau * d.gt, tau * tau * d.gtt, pi * tau * d.gpt};
}

Reduced operator+(const Reduced& a, const Reduced& b) {
  return {a.g + b.g,           a.pi_gp + b.pi_gp,       a.pi2_gpp + b.pi2_gpp,
          a.tau_gt + b.tau_gt, a.tau2_gtt + b.tau2_gtt, a.pitau_gpt + b.pitau_gpt};
}

Reduced region2_ideal(double pi, double tau) {
  Partials d = power_sum(kRegion2Ideal, 1.0, 0.0, tau);
  d.g += std::log(pi);
  d.gp += 1.0 / pi;
  d.gpp -= 1.0 / (pi * pi);
  return scale_free(d, pi, tau);
}

}  // namespace

Reduced reduced_gibbs(Equation equation, double t, double p) {
  if (!(t > 0) || !(p > 0))
    throw std::invalid_argument("temperature and pressure must be positive");
  if (equation == Equation::Region1) {
    const double pi = p / 16.53e6, tau = 1386.0 / t;
    return scale_free(power_sum(kRegion1, 7.1 - pi, -1.0, tau - 1.222), pi, tau);
  }
  const double pi = p / 1.0e6, tau = 540.0 / t;
  const Reduced ideal = region2_ideal(pi, tau);
  if (equation == Equation::Region2IdealGas) return ideal;
  return ideal + scale_free(power_sum(kRegion2Residual, pi, 1.0, tau - 0.5), pi, tau);
}

SpecificProperties specific_properties(Equation equation, double t, double p) {
  const Reduced g = reduced_gibbs(equation, t, p);
  const double r = kSpecificGasConstant;
  SpecificProperties out;
  out.v = r * t / p * g.pi_gp;
  out.h = r * t * g.tau_gt;
  out.u = r * t * (g.tau_gt - g.pi_gp);
  out.s = r * (g.tau_gt - g.g);
  out.cp = -r * g.tau2_gtt;
  const double c = g.pi_gp - g.pitau_gpt;
  out.w = std::sqrt(r * t * g.pi_gp * g.pi_gp / (c * c / g.tau2_gtt - g.pi2_gpp));
  return out;
}

}  // namespace standin::props::detail::if97

namespace standin::props::detail {

void water_method(Phase phase, double t, double p, std::span<const Species* const> species,
                  std::span<const double> x, PhaseState& out, IdealGasBasis basis) {
  if (species.size() != 1 || std::string_view(species[0]->data->id) != "WATER")
    throw std::invalid_argument("the water method takes water alone");
  normalised(x);  // refuses a composition that does not sum to a positive value
  // Region 1 has a pole at T = 1134 K (tau = 1.222) and both equations grow
  // without bound far below their range; outside these limits the values
  // would be meaningless rather than merely extrapolated.
  if (!(t >= if97::kLowestTemperature && t <= if97::kHighestTemperature))
    throw std::invalid_argument("the water method is defined from 200 K to 1073.15 K");
  using if97::Equation;
  const if97::Reduced real =
      if97::reduced_gibbs(phase == Phase::Liquid ? Equation::Region1 : Equation::Region2, t, p);
  const if97::Reduced ideal = if97::reduced_gibbs(Equation::Region2IdealGas, t, p);
  // The formulation's R per kmol of the table's water: one molar weight for
  // every molar quantity here and for the host's molar weights.
  const double r = species[0]->data->mw * if97::kSpecificGasConstant;
  // The fugacity coefficient against the formulation's own ideal gas; its
  // derivatives follow from h - h_ig and v - v_ig with the same R.
  out.ln_phi.assign(1, real.g - ideal.g);
  out.dln_phi_dt.assign(1, -(real.tau_gt - ideal.tau_gt) / t);
  out.dln_phi_dp.assign(1, (real.pi_gp - 1.0) / p);
  out.v = real.pi_gp * r * t / p;
  out.dv_dt = r * (real.pi_gp - real.pitau_gpt) / p;
  out.z = p * out.v / (kGasConstant * t);

  // The formulation's ideal gas at the reference state fixes the two
  // constants that move its enthalpy and entropy onto this system's scale.
  const double t0 = kReferenceTemperature;
  const if97::Reduced ideal0 =
      if97::reduced_gibbs(Equation::Region2IdealGas, t0, kReferencePressure);
  const IdealGasValues system0 = ideal_gas_values(basis, *species[0], t0);
  const double h_shift = system0.h - r * t0 * ideal0.tau_gt;
  const double s_shift = system0.s - r * (ideal0.tau_gt - ideal0.g);
  const double h = r * t * real.tau_gt + h_shift;
  const double cp = -r * real.tau2_gtt;
  const double s = r * (real.tau_gt - real.g) + s_shift;
  // The monitors add the system's ideal-gas part and, for the entropy, the
  // term -R ln(P/P0); what remains is this.
  const IdealGasValues system = ideal_gas_values(basis, *species[0], t);
  out.h_res = h - system.h;
  out.dh_res_dt = cp - system.cp;
  out.s_res = s - system.s + kGasConstant * std::log(p / kReferencePressure);
  out.ds_res_dt = cp / t - system.ds_dt;
}

}  // namespace standin::props::detail
