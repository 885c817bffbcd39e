// Free-water entropy parameters: the entropy of pure water linear in ln T_K.
#include "exports/export.h"
#include "localprops/params.h"
#include "params/single_phase.h"

namespace lp {
namespace {

constexpr std::string_view kTag = "pWat_Entr_par/GPLWSP";

// The fitted set holds only ASW, whose coefficients (1,1,1) and (1,1,2) are filled by the two
// slots pushed in fit.
ShapeList shapes(int64_t /*nc*/) { return {{{{Component::ASW, 1, 1, 2}}}, 1}; }

void fit(std::string_view tag, const SampledCoefficients& s, std::vector<CoefficientSlot>& slots) {
  // Both coefficients pass only through host_entropy; no celsius_intercept shift is applied,
  // unlike the free-water enthalpy fit.
  const double asw1 = host_entropy(s.sw_a);
  const double asw2 = host_entropy(s.sw_b);
  if (GPIOUT > 1) {
    print_scalar(tag, "ASW(1)", asw1);
    print_scalar(tag, "ASW(2)", asw2);
  }
  slots.push_back({Component::ASW, 1, 1, 1, asw1});
  slots.push_back({Component::ASW, 1, 1, 2, asw2});
}

constexpr SinglePhaseProcedure kProcedure{kTag, {0, 0, 2, 0}, shapes, fit};

}  // namespace
}  // namespace lp

LP_EXPORT void GPLWSP(const double* t, const double* p, double* setno, int64_t* status,
                      const int64_t* stream, double* w, const void* /*unused*/,
                      const int64_t* icall) {
  // Only forwards its arguments together with this file's procedure description.
  lp::run_water_procedure(lp::kProcedure, t, p, setno, status, stream, w, icall);
}
