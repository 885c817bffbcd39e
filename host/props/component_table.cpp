// Component data of the stand-in property system.
//
// Molecular components: molar weight, critical temperature and pressure,
// acentric factor, ideal-gas heat-capacity polynomial
// cp = A + B T + C T^2 + D T^3 (J/mol/K, T in K), ideal-gas enthalpy of
// formation at 298.15 K and the normal boiling point, all from
//   R. C. Reid, J. M. Prausnitz, B. E. Poling, "The Properties of Gases and
//   Liquids", 4th ed., McGraw-Hill 1987, Appendix A (property data bank).
// The values are entered in the units of that table and converted below.
//
// Binary interaction parameters k_ij of Peng-Robinson: rounded values of the
// size commonly used with this equation for the pairs that matter here
// (water-hydrocarbon, CO2-, N2- and H2S-hydrocarbon); they are not fitted by
// this system.  The water-hydrocarbon values are what makes the equation
// reproduce the near-immiscibility of water and hydrocarbon liquids.
//
// Two liquids and a vapour: with these data water / methane / toluene at a few
// bar forms a methane-rich vapour over a water-rich and a toluene-rich liquid
// (water-toluene k_ij 0.30, water-methane 0.48), and the two liquids' mass
// densities cross as the temperature rises: under Peng-Robinson pure toluene
// is the denser below about 70 C (832.6 against 830.0 kg/m3 at 60 C, 20 bar)
// and water above (815.7 against 817.0 at 80 C); the toluene-rich liquid,
// with its dissolved water and methane, crosses the water-rich one near 60 C.
// The three-phase and liquid-liquid tests and the demo use this system.
//
// The pairs of the ready-made two-liquid systems (standin/systems.h) carry
// values with a stated origin:
// - water-propane 0.50 and water-n-heptane 0.50: the constant k_ij that
//   I. Soreide and C. H. Whitson, "Peng-Robinson predictions for
//   hydrocarbons, CO2, N2, and H2S with pure water and NaCl brine", Fluid
//   Phase Equilibria 77 (1992) 217-240, give for water-hydrocarbon pairs in
//   the non-aqueous phases (fitted to the water content of hydrocarbon
//   phases; with it the equation leaves practically no hydrocarbon in the
//   water-rich liquid, which is what that paper's separate aqueous-phase
//   k_ij corrects and this system does not need).
// - propane-n-heptane 0: not listed, as for every pair of paraffins here
//   (the usual Peng-Robinson practice for paraffins of similar size).
// - water-toluene 0.30: a rounded value, kept because it reproduces the
//   measured solubility of water in toluene: 2.1e-3 mole fraction at
//   25 degC and 1 atm against about 2.5e-3 measured (some 0.05 % by mass,
//   as the IUPAC-NIST Solubility Data Series for hydrocarbons with water
//   tabulates it).
//
// Petroleum cuts (NBP070 ... NBP218) follow the table above; their constants
// come from correlations in boiling point and specific gravity, whose sources
// standin/petroleum.h gives (petroleum.cpp).
//
// Ionic species and salts are pseudo-components of this system, not data of
// the table above: real molar weights, a fictitious critical point that makes
// them practically nonvolatile (vapour pressure below 1e-6 Pa up to 450 K), a
// constant cp, the ionic charge as host datum, and the salts flagged solid.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "props/props_internal.h"

namespace standin::props {
namespace {

constexpr ComponentData molecule(const char* id, const char* name, double mw, double tc,
                                 double pc_bar, double omega, double a, double b, double c,
                                 double d, double hf_kj_mol, double tb) {
  return ComponentData{id,
                       name,
                       mw,
                       tc,
                       pc_bar * 1e5,
                       omega,
                       {a * 1e3, b * 1e3, c * 1e3, d * 1e3},
                       hf_kj_mol * 1e6,
                       tb,
                       false,
                       false,
                       0.0};
}

constexpr ComponentData pseudo(const char* id, const char* name, double mw, bool solid,
                               double charge) {
  return ComponentData{id,  name, mw,   1500.0, 150.0e5, 1.5, {40.0e3, 0.0, 0.0, 0.0},
                       0.0, 0.0,  true, solid,  charge};
}

// clang-format off
constexpr std::array kTable = {
  //        id          name                  MW       Tc     Pc bar  omega   A        B          C           D           Hf kJ/mol  Tb
  molecule("WATER",    "WATER",             18.015, 647.3, 221.2, 0.344,  32.24,  1.924e-3,  1.055e-5,  -3.596e-9,  -241.8,  373.2),
  molecule("N2",       "NITROGEN",          28.013, 126.2,  33.9, 0.039,  31.15, -1.357e-2,  2.680e-5,  -1.168e-8,     0.0,   77.4),
  molecule("CO2",      "CARBON DIOXIDE",    44.010, 304.1,  73.8, 0.239,  19.80,  7.344e-2, -5.602e-5,   1.715e-8,  -393.8,    0.0),
  molecule("H2S",      "HYDROGEN SULPHIDE", 34.080, 373.2,  89.4, 0.081,  31.94,  1.436e-3,  2.432e-5,  -1.176e-8,   -20.18, 212.8),
  molecule("H2",       "HYDROGEN",           2.016,  33.2,  13.0,-0.218,  27.14,  9.274e-3, -1.381e-5,   7.645e-9,     0.0,   20.3),
  molecule("METHANE",  "METHANE",           16.043, 190.4,  46.0, 0.011,  19.25,  5.213e-2,  1.197e-5,  -1.132e-8,   -74.86, 111.6),
  molecule("ETHANE",   "ETHANE",            30.070, 305.4,  48.8, 0.099,   5.409, 1.781e-1, -6.938e-5,   8.713e-9,   -84.74, 184.6),
  molecule("PROPANE",  "PROPANE",           44.094, 369.8,  42.5, 0.153,  -4.224, 3.063e-1, -1.586e-4,   3.215e-8,  -103.9,  231.1),
  molecule("N-BUTANE", "N-BUTANE",          58.124, 425.2,  38.0, 0.199,   9.487, 3.313e-1, -1.108e-4,  -2.822e-9,  -126.2,  272.7),
  molecule("N-PENTAN", "N-PENTANE",         72.151, 469.7,  33.7, 0.251,  -3.626, 4.873e-1, -2.580e-4,   5.305e-8,  -146.5,  309.2),
  molecule("N-HEXANE", "N-HEXANE",          86.178, 507.5,  30.1, 0.299,  -4.413, 5.820e-1, -3.119e-4,   6.494e-8,  -167.3,  341.9),
  molecule("N-HEPTAN", "N-HEPTANE",        100.205, 540.3,  27.4, 0.349,  -5.146, 6.762e-1, -3.651e-4,   7.658e-8,  -187.9,  371.6),
  molecule("N-OCTANE", "N-OCTANE",         114.232, 568.8,  24.9, 0.398,  -6.096, 7.712e-1, -4.195e-4,   8.855e-8,  -208.6,  398.8),
  molecule("N-NONANE", "N-NONANE",         128.259, 594.6,  22.9, 0.445,  -8.374, 8.729e-1, -4.823e-4,   1.031e-7,  -229.2,  424.0),
  molecule("N-DECANE", "N-DECANE",         142.286, 617.7,  21.2, 0.489,  -7.913, 9.609e-1, -5.288e-4,   1.131e-7,  -249.8,  447.3),
  molecule("BENZENE",  "BENZENE",           78.114, 562.2,  48.9, 0.212, -33.92,  4.739e-1, -3.017e-4,   7.130e-8,    82.98, 353.2),
  molecule("TOLUENE",  "TOLUENE",           92.141, 591.8,  41.0, 0.263, -24.35,  5.125e-1, -2.765e-4,   4.911e-8,    50.03, 383.8),
  molecule("METHANOL", "METHANOL",          32.042, 512.6,  80.9, 0.556,  21.15,  7.092e-2,  2.587e-5,  -2.852e-8,  -201.3,  337.7),
  molecule("ETHANOL",  "ETHANOL",           46.069, 513.9,  61.4, 0.644,   9.014, 2.141e-1, -8.390e-5,   1.373e-9,  -234.96, 351.4),
  molecule("ACETONE",  "ACETONE",           58.080, 508.1,  47.0, 0.304,   6.301, 2.606e-1, -1.253e-4,   2.038e-8,  -217.7,  329.2),
  molecule("BUTANOL",  "1-BUTANOL",         74.123, 563.1,  44.2, 0.593,   3.266, 4.180e-1, -2.242e-4,   4.685e-8,  -274.8,  390.9),
  molecule("I-BUTANE", "ISOBUTANE",         58.124, 408.2,  36.5, 0.183,  -1.390, 3.847e-1, -1.846e-4,   2.895e-8,  -134.6,  261.4),
  molecule("I-PENTAN", "ISOPENTANE",        72.151, 460.4,  33.9, 0.227,  -9.525, 5.066e-1, -2.729e-4,   5.723e-8,  -154.6,  301.0),
  molecule("ETHYLENE", "ETHYLENE",          28.054, 282.4,  50.4, 0.089,   3.806, 1.566e-1, -8.348e-5,   1.755e-8,    52.30, 169.3),
  molecule("PROPENE",  "PROPYLENE",         42.081, 364.9,  46.0, 0.144,   3.710, 2.345e-1, -1.160e-4,   2.205e-8,    20.43, 225.5),
  molecule("O2",       "OXYGEN",            31.999, 154.6,  50.4, 0.025,  28.11, -3.680e-6,  1.746e-5,  -1.065e-8,     0.0,   90.2),
  molecule("AR",       "ARGON",             39.948, 150.8,  48.7, 0.001,  20.80,  0.0,       0.0,        0.0,        0.0,   87.3),
  molecule("CO",       "CARBON MONOXIDE",   28.010, 132.9,  35.0, 0.066,  30.87, -1.285e-2,  2.789e-5,  -1.272e-8,  -110.6,   81.7),
  molecule("NH3",      "AMMONIA",           17.031, 405.5, 113.5, 0.250,  27.31,  2.383e-2,  1.707e-5,  -1.185e-8,   -45.72, 239.8),
  molecule("CYC-C6",   "CYCLOHEXANE",       84.162, 553.5,  40.7, 0.212, -54.54,  6.113e-1, -2.523e-4,   1.321e-8,  -123.2,  353.8),
  molecule("P-XYLENE", "P-XYLENE",         106.168, 616.2,  35.1, 0.320, -25.09,  6.042e-1, -3.374e-4,   6.820e-8,    17.96, 411.5),
  molecule("ETHYLBNZ", "ETHYLBENZENE",     106.168, 617.2,  36.0, 0.302, -43.10,  7.072e-1, -4.811e-4,   1.301e-7,    29.81, 409.3),
  //      id        name                     MW       solid  charge
  pseudo("NA+",     "SODIUM ION",           22.990,  false,  1.0),
  pseudo("CL-",     "CHLORIDE ION",         35.453,  false, -1.0),
  pseudo("H3O+",    "HYDRONIUM ION",        19.023,  false,  1.0),
  pseudo("OH-",     "HYDROXIDE ION",        17.007,  false, -1.0),
  pseudo("NACL",    "SODIUM CHLORIDE",      58.443,  true,   0.0),
  pseudo("CACO3",   "CALCIUM CARBONATE",   100.087,  true,   0.0),
};

struct PairValue {
  std::string_view a, b;
  double k;
};

constexpr std::array kPairs = {
  PairValue{"WATER", "METHANE", 0.48},  PairValue{"WATER", "ETHANE", 0.49},
  PairValue{"WATER", "PROPANE", 0.50},  PairValue{"WATER", "N-BUTANE", 0.50},
  PairValue{"WATER", "I-BUTANE", 0.50}, PairValue{"WATER", "N-PENTAN", 0.48},
  PairValue{"WATER", "I-PENTAN", 0.48}, PairValue{"WATER", "N-HEXANE", 0.48},
  PairValue{"WATER", "N-HEPTAN", 0.50}, PairValue{"WATER", "N-OCTANE", 0.48},
  PairValue{"WATER", "N-NONANE", 0.48}, PairValue{"WATER", "N-DECANE", 0.48},
  PairValue{"WATER", "CYC-C6", 0.48},   PairValue{"WATER", "BENZENE", 0.30},
  PairValue{"WATER", "TOLUENE", 0.30},  PairValue{"WATER", "P-XYLENE", 0.30},
  PairValue{"WATER", "ETHYLBNZ", 0.30}, PairValue{"WATER", "ETHYLENE", 0.45},
  PairValue{"WATER", "PROPENE", 0.45},  PairValue{"WATER", "CO2", 0.19},
  PairValue{"WATER", "H2S", 0.08},      PairValue{"WATER", "N2", 0.32},
  PairValue{"WATER", "METHANOL", -0.08}, PairValue{"WATER", "ETHANOL", -0.09},
  PairValue{"WATER", "ACETONE", -0.10}, PairValue{"WATER", "BUTANOL", -0.05},
  PairValue{"CO2", "METHANE", 0.10},    PairValue{"CO2", "ETHANE", 0.13},
  PairValue{"CO2", "PROPANE", 0.135},   PairValue{"CO2", "N-BUTANE", 0.13},
  PairValue{"CO2", "I-BUTANE", 0.13},   PairValue{"CO2", "N-PENTAN", 0.125},
  PairValue{"CO2", "I-PENTAN", 0.125},  PairValue{"CO2", "N-HEXANE", 0.125},
  PairValue{"CO2", "N-HEPTAN", 0.10},   PairValue{"CO2", "N-OCTANE", 0.11},
  PairValue{"CO2", "N-NONANE", 0.11},   PairValue{"CO2", "N-DECANE", 0.11},
  PairValue{"CO2", "BENZENE", 0.08},    PairValue{"CO2", "TOLUENE", 0.10},
  PairValue{"CO2", "CYC-C6", 0.13},     PairValue{"CO2", "ETHYLENE", 0.055},
  PairValue{"CO2", "PROPENE", 0.09},    PairValue{"CO2", "H2S", 0.10},
  PairValue{"CO2", "N2", -0.02},        PairValue{"N2", "METHANE", 0.03},
  PairValue{"N2", "ETHANE", 0.05},      PairValue{"N2", "PROPANE", 0.085},
  PairValue{"N2", "N-BUTANE", 0.08},    PairValue{"N2", "N-PENTAN", 0.10},
  PairValue{"N2", "N-HEXANE", 0.10},    PairValue{"N2", "N-HEPTAN", 0.10},
  PairValue{"N2", "N-OCTANE", 0.10},    PairValue{"N2", "N-DECANE", 0.10},
  PairValue{"N2", "H2S", 0.17},         PairValue{"H2S", "METHANE", 0.08},
  PairValue{"H2S", "ETHANE", 0.085},    PairValue{"H2S", "PROPANE", 0.09},
  PairValue{"H2S", "N-BUTANE", 0.05},   PairValue{"H2S", "N-PENTAN", 0.06},
  PairValue{"H2S", "N-HEXANE", 0.06},   PairValue{"H2S", "N-HEPTAN", 0.06},
};
// clang-format on

bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

const std::vector<ComponentData>& full_table() {
  static const std::vector<ComponentData> table = [] {
    std::vector<ComponentData> out(kTable.begin(), kTable.end());
    const std::vector<ComponentData> cuts = detail::petroleum_cuts();
    out.insert(out.end(), cuts.begin(), cuts.end());
    return out;
  }();
  return table;
}

}  // namespace

std::span<const ComponentData> component_table() { return full_table(); }

std::span<const ComponentData> detail::naphtha_cuts() {
  return std::span<const ComponentData>(full_table()).subspan(kTable.size());
}

const ComponentData* find_component(std::string_view name) {
  // Host identifiers may arrive blank-padded to their fixed width.
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (const ComponentData& c : full_table()) {
    if (same_text(name, c.id) || same_text(name, c.name)) return &c;
  }
  return nullptr;
}

double kij(const ComponentData& a, const ComponentData& b) {
  const std::string_view ia = a.id, ib = b.id;
  for (const PairValue& pair : kPairs) {
    if ((pair.a == ia && pair.b == ib) || (pair.a == ib && pair.b == ia)) return pair.k;
  }
  return 0.0;
}

}  // namespace standin::props
