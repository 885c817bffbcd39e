// Liquid property parameters: per-component enthalpies and the mass volume,
// both linear in T, and the molar weights.
#include "exports/export.h"
#include "localprops/params.h"
#include "params/single_phase.h"

namespace lp {
namespace {

// Samples the liquid's per-component enthalpy and mass-volume coefficients, along with the molar
// weights, and turns them into host-order coefficient slots. run_stream_procedure drives the
// shared single-phase steps with kProcedure. Its fit receives the sampled coefficients and appends
// one slot per coefficient in the shape order that shapes declares.
constexpr std::string_view kTag = "pLiquid_par/GPLLPR";

ShapeList shapes(int64_t nc) {
  // There are three shapes: AHL as nc components by two coefficients, one AVL pair, and one molar
  // weight per component.
  return {{{{Component::AHL, 1, nc, 2}, {Component::AVL, 1, 1, 2}, {Component::AMW, 1, nc, 1}}}, 3};
}

void fit(std::string_view tag, const SampledCoefficients& s, std::vector<CoefficientSlot>& slots) {
  // Static buffers back both the host-order spans and the results, so each call resizes and
  // overwrites them.
  static std::vector<double> buffers[5];
  const std::span<const double> a = to_host_order(s.hl1_a, buffers[0]);
  const std::span<const double> b = to_host_order(s.hl1_b, buffers[1]);
  const std::span<const double> mw = to_host_order(s.mw, buffers[2]);
  const std::size_t nc = a.size();
  std::vector<double>& ahl1 = buffers[3];
  std::vector<double>& ahl2 = buffers[4];
  ahl1.resize(nc);
  ahl2.resize(nc);
  for (std::size_t i = 0; i < nc; ++i) {
    // celsius_intercept moves the intercept using the slope, while the slope itself only passes
    // through host_enthalpy; the volume pair below is handled the same way without the enthalpy
    // conversion.
    ahl1[i] = host_enthalpy(celsius_intercept(a[i], b[i]));
    ahl2[i] = host_enthalpy(b[i]);
  }
  const double avl1 = celsius_intercept(s.vl1_a, s.vl1_b);
  const double avl2 = s.vl1_b;
  if (GPIOUT > 1) {
    print_vector(tag, "AHL(,1)", ahl1);
    print_vector(tag, "AHL(,2)", ahl2);
    print_scalar(tag, "AVL(1)", avl1);
    print_scalar(tag, "AVL(2)", avl2);
    print_vector(tag, "Molar Weights", mw);
  }
  for (std::size_t i = 0; i < nc; ++i) {
    const int64_t ci = static_cast<int64_t>(i) + 1;
    slots.push_back({Component::AHL, 1, ci, 1, ahl1[i]});
    slots.push_back({Component::AHL, 1, ci, 2, ahl2[i]});
  }
  slots.push_back({Component::AVL, 1, 1, 1, avl1});
  slots.push_back({Component::AVL, 1, 1, 2, avl2});
  // A change of molar weights alone does not move the model.
  for (std::size_t i = 0; i < nc; ++i) {
    slots.push_back({Component::AMW, 1, static_cast<int64_t>(i) + 1, 1, mw[i], false});
  }
}

constexpr SinglePhaseProcedure kProcedure{kTag, {1, 0, 0, 0}, shapes, fit};

}  // namespace
}  // namespace lp

LP_EXPORT void GPLLPR(const double* t, const double* p, const double* z, const int64_t* nc,
                      double* setno, int64_t* status, const int64_t* stream, double* w,
                      const void* /*unused*/, const int64_t* icall) {
  lp::run_stream_procedure(lp::kProcedure, t, p, z, nc, setno, status, stream, w, icall);
}
