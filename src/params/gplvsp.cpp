// Vapour entropy parameters: per-component entropies linear in ln T_K and
// ln P.
#include "exports/export.h"
#include "localprops/params.h"
#include "params/single_phase.h"

namespace lp {
namespace {

// Samples per-component vapour entropy coefficients and folds the pascal-to-bar change into the
// intercept. It converts each coefficient with host_entropy and appends three slots per component
// through the single-phase steps that run_stream_procedure drives.
constexpr std::string_view kTag = "pVap_Entr_par/GPLVSP";

// ln 100000: moves the ln P term from pascal to the host's bar.
constexpr double kLnPascalPerBar = 11.512925464970229;

ShapeList shapes(int64_t nc) { return {{{{Component::ASV, 1, nc, 3}}}, 1}; }

void fit(std::string_view tag, const SampledCoefficients& s, std::vector<CoefficientSlot>& slots) {
  static std::vector<double> buffers[6];
  const std::span<const double> a = to_host_order(s.sv_a, buffers[0]);
  const std::span<const double> b = to_host_order(s.sv_b, buffers[1]);
  const std::span<const double> c = to_host_order(s.sv_c, buffers[2]);
  const std::size_t nc = a.size();
  std::vector<double>& asv1 = buffers[3];
  std::vector<double>& asv2 = buffers[4];
  std::vector<double>& asv3 = buffers[5];
  asv1.resize(nc);
  asv2.resize(nc);
  asv3.resize(nc);
  for (std::size_t i = 0; i < nc; ++i) {
    // Since c ln P_Pa = c ln P_bar + c ln 100000, the intercept absorbs c times 11.513. For
    // example, a = 10 and c = -1 give 10 - 11.513 = -1.513 before host_entropy.
    asv1[i] = host_entropy(a[i] + kLnPascalPerBar * c[i]);
    asv2[i] = host_entropy(b[i]);
    asv3[i] = host_entropy(c[i]);
  }
  if (GPIOUT > 1) {
    print_vector(tag, "ASV(,1)", asv1);
    print_vector(tag, "ASV(,2)", asv2);
    print_vector(tag, "ASV(,3)", asv3);
  }
  for (std::size_t i = 0; i < nc; ++i) {
    const int64_t ci = static_cast<int64_t>(i) + 1;
    slots.push_back({Component::ASV, 1, ci, 1, asv1[i]});
    slots.push_back({Component::ASV, 1, ci, 2, asv2[i]});
    slots.push_back({Component::ASV, 1, ci, 3, asv3[i]});
  }
}

constexpr SinglePhaseProcedure kProcedure{kTag, {0, 0, 0, 2}, shapes, fit};

}  // namespace
}  // namespace lp

LP_EXPORT void GPLVSP(const double* t, const double* p, const double* z, const int64_t* nc,
                      double* setno, int64_t* status, const int64_t* stream, double* w,
                      const void* /*unused*/, const int64_t* icall) {
  // The unused argument is ignored, and every other pointer goes straight to run_stream_procedure
  // along with this file's kProcedure.
  lp::run_stream_procedure(lp::kProcedure, t, p, z, nc, setno, status, stream, w, icall);
}
