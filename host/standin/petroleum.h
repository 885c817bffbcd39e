// Petroleum pseudo-components of the stand-in property system, and the feeds
// built from them.
//
// A refinery column's feed is a few light ends that are real components and
// a continuum of heavier molecules that nobody separates. The continuum is
// cut into narrow boiling ranges, and each cut is treated as one component
// whose constants are estimated from its normal boiling point Tb and its
// specific gravity SG (60 F / 60 F) by published correlations:
//
// - molar weight, critical temperature and critical pressure:
//   M. R. Riazi and T. E. Daubert, "Simplify property predictions",
//   Hydrocarbon Processing 59(3) (1980) 115-116, theta = a Tb^b SG^c in
//   field units (Tb and Tc in degrees Rankine, Pc in psia, Vc in ft3/lb);
// - acentric factor: B. I. Lee and M. G. Kesler, AIChE Journal 21(3) (1975)
//   510-527, the vapour-pressure form for Tb/Tc up to 0.8, and M. G. Kesler
//   and B. I. Lee, "Improve prediction of enthalpy of fractions", Hydrocarbon
//   Processing 55(3) (1976) 153-158, the Watson-factor form above it;
// - ideal-gas heat capacity: Kesler and Lee (1976), in the SI form given by
//   M. R. Riazi, "Characterization and Properties of Petroleum Fractions",
//   ASTM MNL50 (2005), chapter 7 (cp in kJ/kg/K, T in K), with its
//   correction term for Watson factors between 10 and 12.8;
// - Watson characterisation factor K = (Tb in degrees Rankine)^(1/3) / SG.
//
// The cuts of the component table ("NBP070" ... "NBP218", every 4 degC of
// normal boiling point from 70 to 218 degC) take SG from a constant Watson
// factor of 12.0, that of a paraffinic straight-run naphtha; their ideal-gas
// enthalpy of formation is taken as 0 (no correlation gives it, and without
// reactions a per-component constant cancels from every balance). Their
// Peng-Robinson k_ij with every other component are 0.
//
// Units: K, Pa, kg/kmol, J/kmol/K unless a name says otherwise.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace standin::props {

double watson_k(double tb, double sg);
// SG of a cut of boiling point tb whose Watson factor is kw.
double specific_gravity_for_watson_k(double tb, double kw);

struct RiaziDaubert {
  double mw;  // kg/kmol
  double tc;  // K
  double pc;  // Pa
  double vc;  // m3/kg
};
RiaziDaubert riazi_daubert_1980(double tb, double sg);

// Lee-Kesler below Tb/Tc = 0.8, Kesler-Lee's Watson-factor form above.
double lee_kesler_acentric_factor(double tb, double tc, double pc, double kw);

// Kesler-Lee ideal-gas cp per unit mass: cp = c[0] + c[1] T + c[2] T^2 in
// kJ/kg/K with T in K.
std::array<double, 3> kesler_lee_cp_per_mass(double kw, double omega);

// Everything the component table keeps for a cut of boiling point tb and
// specific gravity sg.
struct CutConstants {
  double mw, tc, pc, omega;
  double cp[4];  // ideal-gas cp = c0 + c1 T + c2 T^2 (+ 0 T^3), J/kmol/K
};
CutConstants characterise_cut(double tb, double sg);

// A feed for a column host: identifiers of the component table, mole
// fractions (summing to one) and, per component, whether the column it is
// meant for sends it to the overhead product.
struct Feed {
  std::string name;
  std::vector<std::string> ids;
  std::vector<double> z;
  std::vector<bool> light;
};

// Fifty components: the light ends of a hydrotreated full-range naphtha
// (H2S, CO2, methane to n-hexane, cyclohexane, benzene) and the 38 naphtha
// cuts, NBP 70 to 218 degC, each cut carrying an equal liquid volume (a
// straight true-boiling-point curve). The column it is meant for is a
// naphtha stabiliser: C4 and lighter (LPG and off-gas) leave overhead, with
// n-butane the light key and isopentane the heavy key; the stabilised
// naphtha leaves at the bottom. Ordered by volatility.
Feed naphtha_stabiliser_feed();

}  // namespace standin::props
