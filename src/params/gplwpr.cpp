// Free-water property parameters: the enthalpy and the mass volume of pure
// water, both linear in T.
#include "exports/export.h"
#include "localprops/params.h"
#include "params/single_phase.h"

namespace lp {
namespace {

constexpr std::string_view kTag = "pWat_par/GPLWPR";

// Free water is row 2 of AVL; row 1 stays as allocated.
ShapeList shapes(int64_t /*nc*/) {
  return {{{{Component::AHW, 1, 1, 2}, {Component::AVL, 2, 1, 2}}}, 2};
}

void fit(std::string_view tag, const SampledCoefficients& s, std::vector<CoefficientSlot>& slots) {
  const double ahw1 = host_enthalpy(celsius_intercept(s.hl2_a[0], s.hl2_b[0]));
  const double ahw2 = host_enthalpy(s.hl2_b[0]);
  const double avw1 = celsius_intercept(s.vl2_a, s.vl2_b);
  const double avw2 = s.vl2_b;
  if (GPIOUT > 1) {
    print_scalar(tag, "AHW(1)", ahw1);
    print_scalar(tag, "AHW(2)", ahw2);
    print_scalar(tag, "AVW(1)", avw1);
    print_scalar(tag, "AVW(2)", avw2);
  }
  slots.push_back({Component::AHW, 1, 1, 1, ahw1});
  slots.push_back({Component::AVL, 2, 1, 1, avw1});
  slots.push_back({Component::AHW, 1, 1, 2, ahw2});
  slots.push_back({Component::AVL, 2, 1, 2, avw2});
}

constexpr SinglePhaseProcedure kProcedure{kTag, {0, 0, 1, 0}, shapes, fit};

}  // namespace
}  // namespace lp

LP_EXPORT void GPLWPR(const double* t, const double* p, double* setno, int64_t* status,
                      const int64_t* stream, double* w, const void* /*unused*/,
                      const int64_t* icall) {
  lp::run_water_procedure(lp::kProcedure, t, p, setno, status, stream, w, icall);
}
