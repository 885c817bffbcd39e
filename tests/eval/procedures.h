// The fourteen evaluation procedures behind one calling shape, so that the
// frame tests and the derivative checks can run over all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "store/parameter_set.h"

namespace lptest {

// The inputs a procedure may read.
struct State {
  // These defaults (T 25, P 1, an equal two-component x) are what a test gets unless it sets a
  // field.
  double t = 25.0;
  double p = 1.0;
  std::vector<double> x = {0.5, 0.5};
  // Passed by address only to the procedures whose layout contains 'L' (GPP0KX, GPPLEX, GPPLDX).
  int64_t liquid = 1;
  // The component count is taken from x, so resizing x changes both rows() and the 'X' width in
  // columns(); the default gives 2.
  int64_t n() const { return static_cast<int64_t>(x.size()); }
};

// One table row per procedure; the braced entries in all_procedures() fill these fields in
// declaration order, so reordering fields breaks every entry.
struct ProcedureCase {
  std::string name;
  std::string missing;  // the "data not present" message
  lp::Component component;
  int64_t phases;        // of the component the tests allocate
  bool per_component;    // the component has n components (else 1)
  int64_t coefficients;  // of the component
  bool vector_output;    // K(n) rather than one value
  // Input columns in order: T, P, X (n columns), S (SETID), L.
  std::string layout;
  // Each lambda adapts this one shape to its procedure's own argument list, reading from State
  // exactly the inputs its layout names, in the same order.
  std::function<void(const State&, double setid, int64_t icall, double* out, double* deriv,
                     int64_t nderiv, int64_t* status)>
      call;

  // With the default two-component State, GPP0KX and GPPKLL give 2 rows and every other entry
  // gives 1.
  int64_t rows(const State& s) const { return vector_output ? s.n() : 1; }
  // Each layout letter counts one column except 'X', which counts n: "TPXS" with n = 2 gives T, P,
  // X, X, S = 5 columns, and "XS" gives 3.
  int64_t columns(const State& s) const {
    int64_t c = 0;
    for (char ch : layout) c += ch == 'X' ? s.n() : 1;
    return c;
  }
};

inline const std::vector<ProcedureCase>& all_procedures() {
  using lp::Component;
  // A function-local static, built once on first call; later calls return a reference to the same
  // fourteen entries.
  static const std::vector<ProcedureCase> all = {
      {"GPP0KX", "pKValuesl-F-VLE K value data not present in data set", Component::AKVL, 2, true,
       3, true, "TPSL",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         // The procedure takes the component count by pointer, so it is copied into a local first;
         // across the table, exactly the entries with per_component true (GPP0KX, GPPKLL, GPPLEX,
         // GPPVEX, GPPLSX, GPPVSX, GPP0WX) pass n, and the others take none.
         const int64_t n = s.n();
         // setid and icall are the lambda's own by-value parameters, passed by address, so the
         // procedure sees copies and not the caller's variables.
         GPP0KX(&s.t, &s.p, &id, &s.liquid, out, &n, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPP0KW", "pKValues_Watl-F-VLE K value data not present in data set", Component::AKVW, 1,
       false, 3, false, "TPS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         // Single-value entry: no n, because per_component and vector_output are both false.
         GPP0KW(&s.t, &s.p, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPKLL", "pKllValuesl-F-LLE K value data not present in data set", Component::AKLL, 1, true,
       2, true, "TS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         const int64_t n = s.n();
         GPPKLL(&s.t, &id, out, &n, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPKLW", "pKlwValuesl-F-LWE K value data not present in data set", Component::AKLW, 1,
       false, 2, false, "TS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         GPPKLW(&s.t, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPLEX", "pEnth_Mol_Liql-F-Liquid enthalpy data not present in data set", Component::AHL, 2,
       true, 2, false, "TXSL",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         const int64_t n = s.n();
         // x is passed as a raw pointer to its n elements; the vector must not be resized while
         // the call runs.
         GPPLEX(&s.t, s.x.data(), &n, &id, &s.liquid, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPVEX", "pEnth_Mol_Vapl-F-Vapor enthalpy data not present in data set", Component::AHV, 1,
       true, 3, false, "TPXS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         const int64_t n = s.n();
         // Unlike the liquid entry above, this one also reads P and takes no liquid flag, matching
         // its layout "TPXS".
         GPPVEX(&s.t, &s.p, s.x.data(), &n, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPWEX", "pEnth_Mol_Watl-F-Water enthalpy data not present in data set", Component::AHW, 1,
       false, 2, false, "TS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         GPPWEX(&s.t, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPLDX", "pDens_Mass_Liql-F-Liquid density data not present in data set", Component::AVL, 2,
       false, 2, false, "TSL",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         GPPLDX(&s.t, &id, &s.liquid, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPVMX", "pDens_mole_vapl-F-Vapor density data not present in data set", Component::AVV, 1,
       false, 3, false, "TPS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         GPPVMX(&s.t, &s.p, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPWDX", "pDens_Mass_Watl-F-Liquid density data not present in data set", Component::AVL, 2,
       false, 2, false, "TS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         GPPWDX(&s.t, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPLSX", "pEntr_Mol_Liql-F-Liquid entropy data not present in data set", Component::ASL, 1,
       true, 2, false, "TXS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         const int64_t n = s.n();
         GPPLSX(&s.t, s.x.data(), &n, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPVSX", "pEntr_Mol_Vapl-F-Vapor entropy data not present in data set", Component::ASV, 1,
       true, 3, false, "TPXS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         const int64_t n = s.n();
         GPPVSX(&s.t, &s.p, s.x.data(), &n, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPPWSX", "pEntr_Mol_Watl-F-Liquid entropy data not present in data set", Component::ASW, 1,
       false, 2, false, "TS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         GPPWSX(&s.t, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
      {"GPP0WX", "pMolweightl-F-Molar weight data not present in data set", Component::AMW, 1, true,
       1, false, "XS",
       [](const State& s, double id, int64_t ic, double* out, double* d, int64_t nd, int64_t* st) {
         const int64_t n = s.n();
         // The only entry that reads no temperature: its layout "XS" gives n + 1 columns.
         GPP0WX(s.x.data(), &n, &id, out, st, nullptr, d, &nd, nullptr, &ic);
       }},
  };
  // The reference stays valid for the rest of the program because it refers to the static.
  return all;
}

}  // namespace lptest
