// The sampler: calls the host's property monitors at a state and its
// neighbours and returns the coefficients of every local model in SI units
// (K, Pa, J/kmol, J/kmol/K, m3/kg, m3/kmol).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace lp {

// n zeros in v, keeping its storage: in place, without the general
// assignment's bookkeeping, when v already holds n values (every refit at the
// same component count).
inline void assign_zeros(std::vector<double>& v, std::size_t n) {
  if (v.size() == n) {
    if (n > 0) std::memset(v.data(), 0, n * sizeof(double));
  } else {
    v.assign(n, 0.0);
  }
}

// The molar weight of free water, kg/kmol: the free-water mass volume is per
// this much water and the free-water molar density divides by it, whatever
// the host's component table says.
inline constexpr double kWaterMolarWeight = 18.01528;

// Phase request flags, in the order liquid 1, liquid 2, free water, vapour:
// 0 not sampled, 1 sampled, 2 sampled with entropy.
using PhaseFlags = std::array<int64_t, 4>;

struct SalparInput {
  double t_k = 0.0;
  double p_pa = 0.0;
  PhaseFlags flags{};
  std::span<const int64_t> components;  // host component numbers, NC entries
  std::span<const double> x1;           // liquid-1 mole fractions (NC)
  std::span<const double> x2;           // liquid-2 mole fractions (NC)
  std::span<const double> y;            // vapour mole fractions (NC)
  double f1 = 1.0;                      // molar-weight weight of liquid 1
  double f2 = 1.0;                      // molar-weight weight of liquid 2
  double f3 = 1.0;                      // not read
  int64_t* record = nullptr;            // property-method record (DMS_PLEX integer words)
  int64_t base_flag = 0;                // the stream's s1
};

// Outputs of the sampler, sized for NC components by the constructor. Outputs
// of phases that are not sampled are left as the caller set them.
struct SampledCoefficients {
  explicit SampledCoefficients(std::size_t nc);
  // Sizes every per-component output for nc components, keeping storage.
  void resize(std::size_t nc);
  // Every output 0 for nc components, as a new one would be, keeping storage.
  void clear(std::size_t nc);

  std::vector<double> hl1_a, hl1_b;           // 14, 15 liquid-1 enthalpy a_i + b_i T
  std::vector<double> hl2_a, hl2_b;           // 16, 17 liquid-2 (element 1: free water)
  std::vector<double> hv_c0, hv_c1, hv_c2;    // 18-20 vapour enthalpy c0 + c1 T + c2 P
  double vl1_a = 0.0, vl1_b = 0.0;            // 21, 22 liquid-1 mass volume a + b T
  double vl2_a = 0.0, vl2_b = 0.0;            // 23, 24 liquid-2 or free-water mass volume
  double vv_a = 0.0, vv_b = 0.0, vv_c = 0.0;  // 25-27 vapour P V / T = a + b T + c P
  std::vector<double> k1_A, k1_B, k1_C;       // 28-30 ln(K P) = A + B/T + C P, liquid 1
  std::vector<double> k2_A, k2_B, k2_C;       // 31-33 liquid 2 (element 1: free water)
  std::vector<double> kll_a, kll_b;           // 34, 35 liquid-liquid K = a + b T
  std::vector<double> sl1_a, sl1_b;           // 36, 37 liquid-1 entropy a + b ln T
  double sw_a = 0.0, sw_b = 0.0;              // 38, 39 free-water entropy
  std::vector<double> sv_a, sv_b, sv_c;       // 40-42 vapour entropy a + b ln T + c ln P
  std::vector<double> mw;                     // 43 molar weights, kg/kmol
};

// Status is set to 2 when a warning was printed and otherwise left untouched.
void SALPAR(const SalparInput& in, SampledCoefficients& out, int64_t& status);

}  // namespace lp

namespace lp::testing {
// Forgets that the solid-components warning was given.
void reset_solid_warning();
}  // namespace lp::testing
