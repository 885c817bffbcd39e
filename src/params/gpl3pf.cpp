// The exported procedures with two liquid phases: check the host's counts,
// hand spans to the core and keep every C++ exception inside the library.
// The key-component variants take their GPLAWS block first and then run as
// their base procedures do, with their own texts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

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

constexpr lp::KeyComponentVariant kFlash3Kc{
    "flash3_par",
    "GPL3PFKC",
    "pFlash3kc_par: Warning LL phase split check failed (Return code from FLSH_LLSHYB is "
    "%d).\\nAssuming only one liquid phase.\\n",
    "pFlash3_par-W-Liquid phases have flipped around\\n",
    "pFlash3_par",
    "Allocation failure in gpl3pfkc, system error code = %d"};

constexpr lp::KeyComponentVariant kLleKc{
    "llekc_par",
    "GPLLLEKC",
    "pLLEkc_par: Warning LL phase split check failed (Return code from FLSH_LLSHYB is "
    "%d).\\nAssuming only one liquid phase.\\n",
    " pLLEkc_par-W-Liquid phases have flipped around\\n",
    "pLLEkc_par",
    "Allocation failure in gplllekc, system error code = %d"};

// The method and the key names of one call on top of a variant's texts.
lp::KeyComponentVariant with_identification(const lp::KeyComponentVariant& texts,
                                            const char* method, std::size_t method_len,
                                            const char* keys, const int64_t* nkeys,
                                            std::size_t keys_len) {
  lp::KeyComponentVariant v = texts;
  v.by_density = lp::identifies_by_density(method, method_len);
  v.key_names = keys;
  v.key_count = keys != nullptr && keys_len > 0 && nkeys != nullptr ? *nkeys : 0;
  v.key_width = keys_len;
  return v;
}

// Prints "<model>-F-<what>" and sets STATUS 4 where there is a STATUS.
bool refuse(std::string_view model, int64_t* status, std::string_view what) {
  int64_t ignored = 0;
  lp::report_flash_failure(model, status != nullptr ? status : &ignored, what);
  return false;
}

// The host's arguments of one call, as far as the entry can judge them.
struct EntryArguments {
  std::span<const void* const> required;
  const double* t;
  const double* p;
  const int64_t* nx1;
  std::span<const std::pair<const int64_t*, const char*>> others;       // must equal NX1
  std::span<const std::pair<const double*, const char*>> compositions;  // NX1 fractions each
  const int64_t* nkeys = nullptr;
  int64_t* status;
  double* w;
  std::size_t history_length;
  const int64_t* icall;
};

// What every two-liquid entry does around its procedure: nothing is touched
// when an argument is missing; a variant's GPLAWS block comes next; ICALL = 2
// releases; a temperature or pressure that is no state and counts that do
// not fit are refused; then `run(history)`.
template <class Release, class Run>
void two_liquid_call(std::string_view model, const lp::KeyComponentVariant* variant,
                     const EntryArguments& a, Release release, Run run) {
  for (const void* required : a.required)
    if (required == nullptr) {
      refuse(model, a.status, "An argument is missing; nothing done.");
      return;
    }
  if (a.status == nullptr) return;
  int64_t* status = a.status;
  lp::guarded_flash_call(model, status, [&] {
    // A variant takes its work space for NX1 first, so NX1 must be a count
    // it can be had for, on a release call too.
    if (variant != nullptr && (!lp::component_count_ok(model, *a.nx1, status) ||
                               !lp::take_workspace(*a.nx1, variant->allocation_text, *status)))
      return;
    std::span<double> history(a.w, a.history_length);
    if (*a.icall == 2) {
      release(history);
      return;
    }
    constexpr double kAbsoluteZero = -273.15;
    if (!std::isfinite(*a.t) || *a.t <= kAbsoluteZero) {
      refuse(model, status, "Temperature " + std::to_string(*a.t) + " is no temperature");
      return;
    }
    if (!std::isfinite(*a.p)) {
      refuse(model, status, "Pressure " + std::to_string(*a.p) + " is no pressure");
      return;
    }
    if (a.nkeys != nullptr && *a.nkeys < 0) {
      refuse(model, status, "Negative number of key components " + std::to_string(*a.nkeys));
      return;
    }
    if (!lp::component_count_ok(model, *a.nx1, status)) return;
    for (const auto& [count, name] : a.others)
      if (!same_counts(model, *a.nx1, *count, name, status)) return;
    // A fraction that is not a number would reach the host's normalisation,
    // which gives up without saying why.
    for (const auto& [z, name] : a.compositions) {
      const std::span<const double> fractions(z, static_cast<std::size_t>(*a.nx1));
      if (!std::all_of(fractions.begin(), fractions.end(),
                       [](double v) { return std::isfinite(v); })) {
        refuse(model, status,
               std::string("Composition ") + name + " holds a value that is not a number");
        return;
      }
    }
    run(history);
  });
}

// GPL3PF and GPL3PFKC: `variant` null for the base procedure.
void three_phase(const lp::KeyComponentVariant* variant, const int64_t* nkeys, const double* t,
                 double* p, double* x1, const int64_t* nx1, double* x2, const int64_t* nx2,
                 double* y, const int64_t* ny, double* beta1, double* beta2, double* k1, double* k2,
                 double* h1, double* h2, double* hv, double* rho1, double* rho2, double* rhom1,
                 double* rhom2, double* rhomv, double* mw1, double* mw2, double* mwv,
                 const int64_t* relaxation, double* setno, double* absent1, double* absent2,
                 int64_t* status, const int64_t* stream, double* w, const int64_t* icall) {
  const void* const required[] = {t,
                                  p,
                                  x1,
                                  nx1,
                                  x2,
                                  nx2,
                                  y,
                                  ny,
                                  beta1,
                                  beta2,
                                  k1,
                                  k2,
                                  h1,
                                  h2,
                                  hv,
                                  rho1,
                                  rho2,
                                  rhom1,
                                  rhom2,
                                  rhomv,
                                  mw1,
                                  mw2,
                                  mwv,
                                  relaxation,
                                  setno,
                                  absent1,
                                  absent2,
                                  stream,
                                  w,
                                  icall,
                                  variant != nullptr ? nkeys : nx1};
  const std::pair<const int64_t*, const char*> others[] = {{nx2, "NX2"}, {ny, "NY"}};
  const std::pair<const double*, const char*> compositions[] = {{x1, "X1"}, {x2, "X2"}, {y, "Y"}};
  const EntryArguments a{required,
                         t,
                         p,
                         nx1,
                         others,
                         compositions,
                         variant != nullptr ? nkeys : nullptr,
                         status,
                         w,
                         kThreePhaseHistory,
                         icall};
  two_liquid_call(lp::kFlash3Model, variant, a, lp::release_gpl3pf, [&](std::span<double> history) {
    const auto n = static_cast<std::size_t>(*nx1);
    lp::Gpl3pfCall call{*t,      *p,     {x1, n}, {x2, n}, {y, n},      *beta1, *beta2,   {k1, n},
                        {k2, n}, *h1,    *h2,     *hv,     *rho1,       *rho2,  *rhom1,   *rhom2,
                        *rhomv,  *mw1,   *mw2,    *mwv,    *relaxation, *setno, *absent1, *absent2,
                        *status, stream, history, *icall,  variant};
    lp::run_gpl3pf(call);
  });
}

// GPLLLE and GPLLLEKC: `variant` null for the base procedure, which returns
// NK distribution coefficients; the variant returns NX1 and marks an absent
// liquid.
void liquid_liquid(const lp::KeyComponentVariant* variant, const double* t, const double* p,
                   double* x1, const int64_t* nx1, double* x2, const int64_t* nx2, double* beta1,
                   double* beta2, double* kll, const int64_t* nk_in, const int64_t* nkeys,
                   double* h1, double* h2, double* rho1, double* rho2, double* rhom1, double* rhom2,
                   double* mw1, double* mw2, double* setno, double* absent1, double* absent2,
                   int64_t* status, const int64_t* stream, double* w, const int64_t* icall) {
  const void* const required[] = {t,
                                  p,
                                  x1,
                                  nx1,
                                  x2,
                                  nx2,
                                  beta1,
                                  beta2,
                                  kll,
                                  variant != nullptr ? nkeys : nk_in,
                                  h1,
                                  h2,
                                  rho1,
                                  rho2,
                                  rhom1,
                                  rhom2,
                                  mw1,
                                  mw2,
                                  setno,
                                  stream,
                                  w,
                                  icall,
                                  variant != nullptr ? static_cast<const void*>(absent1) : w,
                                  variant != nullptr ? static_cast<const void*>(absent2) : w};
  const std::pair<const int64_t*, const char*> others[] = {{nx2, "NX2"}};
  const std::pair<const double*, const char*> compositions[] = {{x1, "X1"}, {x2, "X2"}};
  const EntryArguments a{required,
                         t,
                         p,
                         nx1,
                         others,
                         compositions,
                         variant != nullptr ? nkeys : nullptr,
                         status,
                         w,
                         kLiquidLiquidHistory,
                         icall};
  two_liquid_call(lp::kLleTag, variant, a, lp::release_gpllle, [&](std::span<double> history) {
    const auto n = static_cast<std::size_t>(*nx1);
    // KLL holds one value per component at most: an NK beyond NX1 names values
    // that do not exist, and is never taken as the length of the host's array.
    const auto nk =
        static_cast<std::size_t>(variant != nullptr ? *nx1 : std::clamp<int64_t>(*nk_in, 0, *nx1));
    lp::GpllleCall call{*t,      *p,     {x1, n}, {x2, n}, *beta1,  *beta2,  {kll, nk}, *h1,
                        *h2,     *rho1,  *rho2,   *rhom1,  *rhom2,  *mw1,    *mw2,      *setno,
                        *status, stream, history, *icall,  variant, absent1, absent2};
    lp::run_gpllle(call);
  });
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
  three_phase(nullptr, nullptr, t, p, x1, nx1, x2, nx2, y, ny, beta1, beta2, k1, k2, h1, h2, hv,
              rho1, rho2, rhom1, rhom2, rhomv, mw1, mw2, mwv, relaxation, setno, absent1, absent2,
              status, stream, w, icall);
}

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
  const lp::KeyComponentVariant variant =
      with_identification(kFlash3Kc, method, method_len, keys, nkeys, keys_len);
  three_phase(&variant, nkeys, t, p, x1, nx1, x2, nx2, y, ny, beta1, beta2, k1, k2, h1, h2, hv,
              rho1, rho2, rhom1, rhom2, rhomv, mw1, mw2, mwv, relaxation, setno, absent1, absent2,
              status, stream, w, icall);
}

LP_EXPORT void GPLLLE(const double* t, const double* p, double* x1, const int64_t* nx1, double* x2,
                      const int64_t* nx2, double* beta1, double* beta2, double* kll,
                      const int64_t* nk, double* h1, double* h2, double* rho1, double* rho2,
                      double* rhom1, double* rhom2, double* mw1, double* mw2, double* setno,
                      const void* /*unused*/, const void* /*unused*/, int64_t* status,
                      const int64_t* stream, double* w, const void* /*unused*/,
                      const int64_t* icall) {
  liquid_liquid(nullptr, t, p, x1, nx1, x2, nx2, beta1, beta2, kll, nk, nullptr, h1, h2, rho1, rho2,
                rhom1, rhom2, mw1, mw2, setno, nullptr, nullptr, status, stream, w, icall);
}

LP_EXPORT void GPLLLEKC(const double* t, const double* p, double* x1, const int64_t* nx1,
                        double* x2, const int64_t* nx2, double* beta1, double* beta2, double* kll,
                        const int64_t* /*unused*/, double* h1, double* h2, double* rho1,
                        double* rho2, double* rhom1, double* rhom2, double* mw1, double* mw2,
                        const char* method, const char* keys, const int64_t* nkeys, double* setno,
                        double* absent1, double* absent2, int64_t* status, const int64_t* stream,
                        double* w, const void* /*unused*/, const int64_t* icall, size_t method_len,
                        size_t keys_len) {
  const lp::KeyComponentVariant variant =
      with_identification(kLleKc, method, method_len, keys, nkeys, keys_len);
  liquid_liquid(&variant, t, p, x1, nx1, x2, nx2, beta1, beta2, kll, nullptr, nkeys, h1, h2, rho1,
                rho2, rhom1, rhom2, mw1, mw2, setno, absent1, absent2, status, stream, w, icall);
}
