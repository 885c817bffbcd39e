// The exported procedures with two liquid phases: check the host's counts,
// hand spans to the core and keep every C++ exception inside the library.
#include <cstdint>
#include <span>
#include <string>

#include "exports/export.h"
#include "localprops/flash.h"
#include "params/flash_liquid_pair.h"
#include "params/flash_steps.h"

namespace {

constexpr std::size_t kThreePhaseHistory = 20;
constexpr std::size_t kLiquidLiquidHistory = 17;

// The sampler, the split check and the exchange of the liquids take NX1
// elements of every composition.
bool same_counts(std::string_view model, int64_t nx1, int64_t other, const char* name,
                 int64_t* status) {
  if (other == nx1) return true;
  lp::report_flash_failure(model, status,
                           "Every composition needs NX1 = " + std::to_string(nx1) +
                               " components; got " + name + " = " + std::to_string(other));
  return false;
}

}  // namespace

LP_EXPORT void GPL3PF(const double* t, double* p, double* x1, const int64_t* nx1, double* x2,
                      const int64_t* nx2, double* y, const int64_t* ny, double* beta1,
                      double* beta2, double* k1, const int64_t* /*nk1*/, double* k2,
                      const int64_t* /*nk2*/, double* h1, double* h2, double* hv, double* rho1,
                      double* rho2, double* rhom1, double* rhom2, double* rhomv, double* mw1,
                      double* mw2, double* mwv, const int64_t* relaxation, double* setno,
                      double* absent1, double* absent2, int64_t* status, const int64_t* stream,
                      double* w, const void* /*unused*/, const int64_t* icall) {
  lp::guarded_flash_call(lp::kFlash3Model, status, [&] {
    std::span<double> history(w, kThreePhaseHistory);
    if (*icall == 2) {
      lp::release_gpl3pf(history);
      return;
    }
    if (!lp::component_count_ok(lp::kFlash3Model, *nx1, status) ||
        !same_counts(lp::kFlash3Model, *nx1, *nx2, "NX2", status) ||
        !same_counts(lp::kFlash3Model, *nx1, *ny, "NY", status)) {
      return;
    }
    const auto n = static_cast<std::size_t>(*nx1);
    lp::Gpl3pfCall call{*t,      *p,       {x1, n},  {x2, n}, {y, n}, *beta1,  *beta2,
                        {k1, n}, {k2, n},  *h1,      *h2,     *hv,    *rho1,   *rho2,
                        *rhom1,  *rhom2,   *rhomv,   *mw1,    *mw2,   *mwv,    *relaxation,
                        *setno,  *absent1, *absent2, *status, stream, history, *icall};
    lp::run_gpl3pf(call);
  });
}

namespace {

constexpr char kFlash3KcModel[] = "pFlash3kc_par";
constexpr lp::KeyComponentVariant kFlash3Kc{
    "flash3_par",
    "GPL3PFKC",
    "pFlash3kc_par: Warning LL phase split check failed (Return code from FLSH_LLSHYB is "
    "%d).\\nAssuming only one liquid phase.\\n",
    "pFlash3_par-W-Liquid phases have flipped around\\n",
    "pFlash3_par",
    "Allocation failure in gpl3pfkc, system error code = %d"};

// The method and the key names of one call on top of a variant's texts.
lp::KeyComponentVariant with_identification(const lp::KeyComponentVariant& texts,
                                            const char* method, std::size_t method_len,
                                            const char* keys, const int64_t* nkeys,
                                            std::size_t keys_len) {
  lp::KeyComponentVariant v = texts;
  v.by_density = lp::identifies_by_density(method, method_len);
  v.key_names = keys;
  v.key_count = keys != nullptr && keys_len > 0 ? *nkeys : 0;
  v.key_width = keys_len;
  return v;
}

}  // namespace

LP_EXPORT void GPL3PFKC(const double* t, double* p, double* x1, const int64_t* nx1, double* x2,
                        const int64_t* nx2, double* y, const int64_t* ny, double* beta1,
                        double* beta2, double* k1, const int64_t* /*nk1*/, double* k2,
                        const int64_t* /*nk2*/, double* h1, double* h2, double* hv, double* rho1,
                        double* rho2, double* rhom1, double* rhom2, double* rhomv, double* mw1,
                        double* mw2, double* mwv, const int64_t* relaxation, const char* method,
                        const char* keys, const int64_t* nkeys, double* setno, double* absent1,
                        double* absent2, int64_t* status, const int64_t* stream, double* w,
                        const void* /*unused*/, const int64_t* icall, size_t method_len,
                        size_t keys_len) {
  lp::guarded_flash_call(kFlash3KcModel, status, [&] {
    if (!lp::take_workspace(*nx1, kFlash3Kc.allocation_text, *status)) return;
    std::span<double> history(w, kThreePhaseHistory);
    if (*icall == 2) {
      lp::release_gpl3pf(history);
      return;
    }
    if (!lp::component_count_ok(lp::kFlash3Model, *nx1, status) ||
        !same_counts(lp::kFlash3Model, *nx1, *nx2, "NX2", status) ||
        !same_counts(lp::kFlash3Model, *nx1, *ny, "NY", status)) {
      return;
    }
    const lp::KeyComponentVariant variant =
        with_identification(kFlash3Kc, method, method_len, keys, nkeys, keys_len);
    const auto n = static_cast<std::size_t>(*nx1);
    lp::Gpl3pfCall call{*t,      *p,     {x1, n}, {x2, n}, {y, n},      *beta1, *beta2,   {k1, n},
                        {k2, n}, *h1,    *h2,     *hv,     *rho1,       *rho2,  *rhom1,   *rhom2,
                        *rhomv,  *mw1,   *mw2,    *mwv,    *relaxation, *setno, *absent1, *absent2,
                        *status, stream, history, *icall,  &variant};
    lp::run_gpl3pf(call);
  });
}

LP_EXPORT void GPLLLE(const double* t, const double* p, double* x1, const int64_t* nx1, double* x2,
                      const int64_t* nx2, double* beta1, double* beta2, double* kll,
                      const int64_t* nk, double* h1, double* h2, double* rho1, double* rho2,
                      double* rhom1, double* rhom2, double* mw1, double* mw2, double* setno,
                      const void* /*unused*/, const void* /*unused*/, int64_t* status,
                      const int64_t* stream, double* w, const void* /*unused*/,
                      const int64_t* icall) {
  lp::guarded_flash_call(lp::kLleTag, status, [&] {
    std::span<double> history(w, kLiquidLiquidHistory);
    if (*icall == 2) {
      lp::release_gpllle(history);
      return;
    }
    if (!lp::component_count_ok(lp::kLleTag, *nx1, status) ||
        !same_counts(lp::kLleTag, *nx1, *nx2, "NX2", status)) {
      return;
    }
    const auto n = static_cast<std::size_t>(*nx1);
    const auto shown = static_cast<std::size_t>(*nk > 0 ? *nk : 0);
    lp::GpllleCall call{*t,   *p,     {x1, n}, {x2, n}, *beta1,  *beta2, {kll, shown},
                        *h1,  *h2,    *rho1,   *rho2,   *rhom1,  *rhom2, *mw1,
                        *mw2, *setno, *status, stream,  history, *icall};
    lp::run_gpllle(call);
  });
}
