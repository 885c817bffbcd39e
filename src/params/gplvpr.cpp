// Vapour property parameters: per-component enthalpies linear in T and P, and
// the group P V / T linear in T and P.
#include "exports/export.h"
#include "localprops/params.h"
#include "params/single_phase.h"

namespace lp {
namespace {

// Samples per-component vapour enthalpy coefficients and the P V / T group, and moves them into
// host order and units. It then appends one slot per coefficient through the single-phase steps
// that run_stream_procedure drives. The enthalpy pressure slopes and the group's first two
// coefficients are rescaled by the pascal-per-bar factor.
constexpr std::string_view kTag = "pVapor_par/GPLVPR";

// The host's pressure is in bar.
constexpr double kPascalPerBar = 100000.0;

ShapeList shapes(int64_t nc) {
  // AHV is nc components by three coefficients and AVV is one row of three, two shapes in all.
  return {{{{Component::AHV, 1, nc, 3}, {Component::AVV, 1, 1, 3}}}, 2};
}

void fit(std::string_view tag, const SampledCoefficients& s, std::vector<CoefficientSlot>& slots) {
  static std::vector<double> buffers[6];
  const std::span<const double> c0 = to_host_order(s.hv_c0, buffers[0]);
  const std::span<const double> c1 = to_host_order(s.hv_c1, buffers[1]);
  const std::span<const double> c2 = to_host_order(s.hv_c2, buffers[2]);
  const std::size_t nc = c0.size();
  std::vector<double>& ahv1 = buffers[3];
  std::vector<double>& ahv2 = buffers[4];
  std::vector<double>& ahv3 = buffers[5];
  ahv1.resize(nc);
  ahv2.resize(nc);
  ahv3.resize(nc);
  for (std::size_t i = 0; i < nc; ++i) {
    ahv1[i] = host_enthalpy(celsius_intercept(c0[i], c1[i]));
    ahv2[i] = host_enthalpy(c1[i]);
    // Per Pa to per bar: the slope grows by the factor.
    ahv3[i] = host_enthalpy(c2[i]) * kPascalPerBar;
  }
  // The group's intercept and temperature slope are divided by 1e5 while its third coefficient is
  // kept; for example, a slope of 8.314e5 is stored as 8.314.
  const double avv[3] = {celsius_intercept(s.vv_a, s.vv_b) / kPascalPerBar, s.vv_b / kPascalPerBar,
                         s.vv_c};
  if (GPIOUT > 1) {
    print_vector(tag, "AHV(,1)", ahv1);
    print_vector(tag, "AHV(,2)", ahv2);
    print_vector(tag, "AHV(,3)", ahv3);
    print_scalar(tag, "AVV(1)", avv[0]);
    print_scalar(tag, "AVV(2)", avv[1]);
    print_scalar(tag, "AVV(3)", avv[2]);
  }
  for (std::size_t i = 0; i < nc; ++i) {
    const int64_t ci = static_cast<int64_t>(i) + 1;
    slots.push_back({Component::AHV, 1, ci, 1, ahv1[i]});
    slots.push_back({Component::AHV, 1, ci, 2, ahv2[i]});
    slots.push_back({Component::AHV, 1, ci, 3, ahv3[i]});
  }
  // AVV slots run k = 1 to 3 over avv in order.
  for (int64_t k = 1; k <= 3; ++k) slots.push_back({Component::AVV, 1, 1, k, avv[k - 1]});
}

constexpr SinglePhaseProcedure kProcedure{kTag, {0, 0, 0, 1}, shapes, fit};

}  // namespace
}  // namespace lp

LP_EXPORT void GPLVPR(const double* t, const double* p, const double* z, const int64_t* nc,
                      double* setno, int64_t* status, const int64_t* stream, double* w,
                      const void* /*unused*/, const int64_t* icall) {
  lp::run_stream_procedure(lp::kProcedure, t, p, z, nc, setno, status, stream, w, icall);
}
