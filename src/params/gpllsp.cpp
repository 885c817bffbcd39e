// Liquid entropy parameters: per-component entropies linear in ln T_K.
#include "exports/export.h"
#include "localprops/params.h"
#include "params/single_phase.h"

namespace lp {
namespace {

// Samples per-component liquid entropy coefficients and converts each with host_entropy. It then
// appends an intercept slot and a slope slot per component through the single-phase steps that
// run_stream_procedure drives.
constexpr std::string_view kTag = "pLiq_Entr_par/GPLLSP";

ShapeList shapes(int64_t nc) { return {{{{Component::ASL, 1, nc, 2}}}, 1}; }

void fit(std::string_view tag, const SampledCoefficients& s, std::vector<CoefficientSlot>& slots) {
  // Static buffers hold the host-order inputs and the results between calls; each call resizes and
  // overwrites them.
  static std::vector<double> buffers[4];
  const std::span<const double> a = to_host_order(s.sl1_a, buffers[0]);
  const std::span<const double> b = to_host_order(s.sl1_b, buffers[1]);
  const std::size_t nc = a.size();
  // The model stays in absolute temperature: no shift of the intercept.
  std::vector<double>& asl1 = buffers[2];
  std::vector<double>& asl2 = buffers[3];
  asl1.resize(nc);
  asl2.resize(nc);
  for (std::size_t i = 0; i < nc; ++i) {
    asl1[i] = host_entropy(a[i]);
    asl2[i] = host_entropy(b[i]);
  }
  if (GPIOUT > 1) {
    print_vector(tag, "ASL(,1)", asl1);
    print_vector(tag, "ASL(,2)", asl2);
  }
  for (std::size_t i = 0; i < nc; ++i) {
    const int64_t ci = static_cast<int64_t>(i) + 1;
    // Slot component indices are 1-based, so component i goes to ci = i + 1, with coefficient 1
    // the intercept and coefficient 2 the slope.
    slots.push_back({Component::ASL, 1, ci, 1, asl1[i]});
    slots.push_back({Component::ASL, 1, ci, 2, asl2[i]});
  }
}

constexpr SinglePhaseProcedure kProcedure{kTag, {2, 0, 0, 0}, shapes, fit};

}  // namespace
}  // namespace lp

LP_EXPORT void GPLLSP(const double* t, const double* p, const double* z, const int64_t* nc,
                      double* setno, int64_t* status, const int64_t* stream, double* w,
                      const void* /*unused*/, const int64_t* icall) {
  lp::run_stream_procedure(lp::kProcedure, t, p, z, nc, setno, status, stream, w, icall);
}
