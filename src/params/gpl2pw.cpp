// The exported free-water flash procedures: check the host's counts, hand
// spans to the core and keep every C++ exception inside the library.
#include <algorithm>
#include <cstdint>
#include <span>

#include "exports/export.h"
#include "localprops/flash.h"
#include "params/flash_gpl2pw.h"
#include "params/flash_steps.h"

namespace {

constexpr std::size_t kHistoryLength = 2;

std::size_t count(int64_t n) { return static_cast<std::size_t>(std::max<int64_t>(n, 0)); }

}  // namespace

LP_EXPORT void GPL2PW(const double* t, double* p, double* x, const int64_t* nx, double* y,
                      const int64_t* ny, const double* lf1, const double* fw, double* k1,
                      const void* /*unused*/, double* kw, double* h_liquid, double* h_water,
                      double* h_vapour, double* rho_liquid, double* rho_water, double* rhom_liquid,
                      double* rhom_water, double* rhom_vapour, double* mw_liquid, double* mw_vapour,
                      double* setno, int64_t* status, const int64_t* stream, double* w,
                      const void* /*unused*/, const int64_t* icall) {
  lp::guarded_flash_call(lp::kFlash2wModel, status, [&] {
    // A release needs ICALL alone; W only tells whether to clear its mark.
    if (!lp::arguments_present(lp::kFlash2wModel, status, {icall})) return;
    if (*icall == 2) {
      lp::release_gpl2pw(w != nullptr ? std::span<double>(w, kHistoryLength) : std::span<double>());
      return;
    }
    if (!lp::arguments_present(lp::kFlash2wModel, status, {w})) return;
    std::span<double> history(w, kHistoryLength);
    if (!lp::accept_parameter_call(
            lp::kFlash2wModel, status,
            {x,          nx,          y,         ny,        lf1,        fw,        k1,
             kw,         h_liquid,    h_water,   h_vapour,  rho_liquid, rho_water, rhom_liquid,
             rhom_water, rhom_vapour, mw_liquid, mw_vapour, setno,      stream},
            t, p)) {
      return;
    }
    if (!lp::component_count_ok(lp::kFlash2wModel, *nx, status)) return;
    const std::size_t n = count(*nx);
    // Only min(NX, NY) elements of y are ever read or written: NY may promise
    // more than the host's array holds, and a huge NY must not be trusted.
    const std::size_t ny_used = std::min(n, count(*ny));
    lp::Gpl2pwCall call{*t,           *p,          {x, n},     {y, ny_used}, *lf1,
                        *fw,          {k1, n},     {kw, n},    *h_liquid,    *h_water,
                        *h_vapour,    *rho_liquid, *rho_water, *rhom_liquid, *rhom_water,
                        *rhom_vapour, *mw_liquid,  *mw_vapour, *setno,       *status,
                        stream,       history,     *icall};
    lp::run_gpl2pw(call);
  });
}

// Argument 6 is the free-water fraction, as argument 8 of GPL2PW: it decides
// whether the free-water groups take part in the change measure.
LP_EXPORT void GPLLWE(const double* t, const double* p, const double* x, const int64_t* nx,
                      const double* lf1, const double* fw, double* klw, double* h_liquid,
                      double* h_water, double* rho_liquid, double* rho_water, double* rhom_liquid,
                      double* rhom_water, double* mw_liquid, double* setno, int64_t* status,
                      const int64_t* stream, double* w, const void* /*unused*/,
                      const int64_t* icall) {
  lp::guarded_flash_call(lp::kLweModel, status, [&] {
    // A release needs ICALL alone; W only tells whether to clear its mark.
    if (!lp::arguments_present(lp::kLweModel, status, {icall})) return;
    if (*icall == 2) {
      lp::release_gpllwe(w != nullptr ? std::span<double>(w, kHistoryLength) : std::span<double>());
      return;
    }
    if (!lp::arguments_present(lp::kLweModel, status, {w})) return;
    std::span<double> history(w, kHistoryLength);
    if (!lp::accept_parameter_call(lp::kLweModel, status,
                                   {x, nx, lf1, fw, klw, h_liquid, h_water, rho_liquid, rho_water,
                                    rhom_liquid, rhom_water, mw_liquid, setno, stream},
                                   t, p)) {
      return;
    }
    if (!lp::component_count_ok(lp::kLweModel, *nx, status)) return;
    const std::size_t n = count(*nx);
    lp::GpllweCall call{*t,         *p,       {x, n},      *lf1,       *fw,          {klw, n},
                        *h_liquid,  *h_water, *rho_liquid, *rho_water, *rhom_liquid, *rhom_water,
                        *mw_liquid, *setno,   *status,     stream,     history,      *icall};
    lp::run_gpllwe(call);
  });
}
