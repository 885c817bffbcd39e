// The exported vapour-liquid parameter procedure: checks the host's counts,
// hands spans to the core and keeps every C++ exception inside the library.
#include <cstdint>
#include <span>
#include <string>

#include "exports/export.h"
#include "localprops/flash.h"
#include "localprops/host_services.h"
#include "params/flash_gpl2pf.h"
#include "params/flash_steps.h"

namespace {

constexpr std::size_t kHistoryLength = 5;

void fail(int64_t* status, const std::string& what) {
  lp::report_flash_failure(lp::kFlash2Model, status, what);
}

}  // namespace

LP_EXPORT void GPL2PF(const double* t, double* p, double* x, const int64_t* nx, double* y,
                      const int64_t* ny, const double* lf, double* k, const int64_t* nk,
                      double* h_liquid, double* h_vapour, double* rho_liquid, double* rho_vapour,
                      double* mw_liquid, double* mw_vapour, const int64_t* relaxation,
                      double* setno, int64_t* status, const int64_t* stream, double* w,
                      const void* /*unused*/, const int64_t* icall) {
  lp::guarded_flash_call(lp::kFlash2Model, status, [&] {
    // A release needs ICALL alone; W only tells whether to clear its mark.
    if (!lp::arguments_present(lp::kFlash2Model, status, {icall})) return;
    if (*icall == 2) {
      lp::release_gpl2pf(w != nullptr ? std::span<double>(w, kHistoryLength) : std::span<double>());
      return;
    }
    if (!lp::arguments_present(lp::kFlash2Model, status, {w})) return;
    std::span<double> history(w, kHistoryLength);
    if (!lp::accept_parameter_call(lp::kFlash2Model, status,
                                   {x, nx, y, ny, lf, k, nk, h_liquid, h_vapour, rho_liquid,
                                    rho_vapour, mw_liquid, mw_vapour, relaxation, setno, stream},
                                   t, p)) {
      return;
    }
    // The sampler and the set take NX components from both phases, and the
    // repair of an empty phase copies one composition into the other.
    if (*nx < 1 || *ny != *nx) {
      fail(status, "Liquid and vapour need the same number of components (at least 1); got NX = " +
                       std::to_string(*nx) + ", NY = " + std::to_string(*ny));
      return;
    }
    if (!lp::component_count_ok(lp::kFlash2Model, *nx, status)) return;
    const auto n = static_cast<std::size_t>(*nx);
    lp::Gpl2pfCall call{*t,          *p,         {x, n},     {y, n},      *lf,
                        {k, n},      *nk,        *h_liquid,  *h_vapour,   *rho_liquid,
                        *rho_vapour, *mw_liquid, *mw_vapour, *relaxation, *setno,
                        *status,     stream,     history,    *icall};
    lp::run_gpl2pf(call);
  });
}
