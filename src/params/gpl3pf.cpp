// The exported procedures with two liquid phases: check the host's counts,
// hand spans to the core and keep every C++ exception inside the library.
// The key-component variants take their GPLAWS block first and then run as
// their base procedures do, with their own texts.
#include <algorithm>
#include <array>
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

// What a variant's host passes to name the liquids: the method text and the
// key names, each with its length.
struct KeyArguments {
  const char* method;
  std::size_t method_len;
  const char* keys;
  const int64_t* nkeys;
  std::size_t key_width;
};

// The method and the key names of one call on top of a variant's texts, read
// once the entry has found them there and NKEYS within its bound.
lp::KeyComponentVariant with_identification(const lp::KeyComponentVariant& texts,
                                            const KeyArguments& k) {
  lp::KeyComponentVariant v = texts;
  v.by_density = lp::identifies_by_density(k.method, k.method_len);
  v.key_names = k.keys;
  v.key_count = k.key_width > 0 ? *k.nkeys : 0;
  v.key_width = k.key_width;
  return v;
}

// Prints "<model>-F-<what>" and sets STATUS 4 (STATUS is known to be there).
bool refuse(std::string_view model, int64_t* status, std::string_view what) {
  lp::report_flash_failure(model, status, what);
  return false;
}

// More key names than this is no list a host builds: the count is taken for
// garbage (an integer never set, say) rather than read that many names of
// memory that is not the list. A flowsheet's key components are a few of its
// components; a thousand names of 40 characters is 40 kB of text.
constexpr int64_t kMaxKeyNames = 1000;

// The key names can be read: NKEYS within the bound, and NKEYS names of
// `width` characters a size that does not wrap.
bool key_names_readable(std::string_view model, int64_t nkeys, std::size_t width, int64_t* status) {
  if (nkeys < 0) {
    return refuse(model, status, "Negative number of key components " + std::to_string(nkeys));
  }
  if (nkeys > kMaxKeyNames) {
    return refuse(model, status,
                  "Number of key components " + std::to_string(nkeys) + " is above " +
                      std::to_string(kMaxKeyNames) + "; no list of key components is that long");
  }
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::size_t>(nkeys), width, &bytes)) {
    return refuse(
        model, status,
        "Key component names of length " + std::to_string(width) + " are longer than memory");
  }
  return true;
}

// The host's arguments of one call, as far as the entry can judge them.
struct EntryArguments {
  std::span<const void* const> required;  // besides ICALL and STATUS
  const double* t;
  const double* p;
  const int64_t* nx1;
  std::span<const std::pair<const int64_t*, const char*>> others;       // must equal NX1
  std::span<const std::pair<const double*, const char*>> compositions;  // NX1 fractions each
  const int64_t* nkeys = nullptr;                                       // the variants' NKEYS
  std::size_t key_width = 0;  // and the length of one key name
  int64_t* status;
  double* w;
  std::size_t history_length;
  const int64_t* icall;
};

// What every two-liquid entry does around its procedure. ICALL = 2 releases
// whatever else is passed: every set, the variants' GPLAWS block, and W(1)
// when there is a W. Otherwise nothing is touched when an argument is missing,
// a temperature or pressure is no state or the counts do not fit; a variant
// then takes its GPLAWS block for NX1, and `run(history)` does the work.
template <class Release, class Run>
void two_liquid_call(std::string_view model, const lp::KeyComponentVariant* variant,
                     const EntryArguments& a, Release release, Run run) {
  lp::guarded_flash_call(model, a.status, [&] {
    if (!lp::arguments_present(model, a.status, {a.icall})) return;
    if (*a.icall == 2) {
      release(a.w != nullptr ? std::span<double>(a.w, a.history_length) : std::span<double>());
      if (variant != nullptr) lp::release_workspace();
      return;
    }
    if (!lp::arguments_present(model, a.status, a.required) ||
        !lp::arguments_present(model, a.status, {a.status})) {
      return;
    }
    int64_t* status = a.status;
    constexpr double kAbsoluteZero = -273.15;
    if (!std::isfinite(*a.t) || *a.t <= kAbsoluteZero) {
      refuse(model, status, "Temperature " + std::to_string(*a.t) + " is no temperature");
      return;
    }
    if (!std::isfinite(*a.p)) {
      refuse(model, status, "Pressure " + std::to_string(*a.p) + " is no pressure");
      return;
    }
    if (a.nkeys != nullptr && !key_names_readable(model, *a.nkeys, a.key_width, status)) return;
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
    if (variant != nullptr && !lp::take_workspace(*a.nx1, variant->allocation_text, *status))
      return;
    std::span<double> history(a.w, a.history_length);
    run(history);
  });
}

// The identification arguments a variant must be given (the base procedure
// has none: a placeholder that is there).
std::array<const void*, 3> identification_arguments(const KeyArguments* k, const void* there) {
  if (k == nullptr) return {there, there, there};
  return {k->method, k->keys, k->nkeys};
}

// The variant of one call: its texts with the method and the key names.
struct VariantOfCall {
  VariantOfCall(const lp::KeyComponentVariant* texts, const KeyArguments* k) {
    if (texts == nullptr) return;
    variant = with_identification(*texts, *k);
    at = &variant;
  }
  lp::KeyComponentVariant variant;
  const lp::KeyComponentVariant* at = nullptr;
};

// GPL3PF and GPL3PFKC: `texts` and `k` null for the base procedure.
void three_phase(const lp::KeyComponentVariant* texts, const KeyArguments* k, const double* t,
                 double* p, double* x1, const int64_t* nx1, double* x2, const int64_t* nx2,
                 double* y, const int64_t* ny, double* beta1, double* beta2, double* k1, double* k2,
                 double* h1, double* h2, double* hv, double* rho1, double* rho2, double* rhom1,
                 double* rhom2, double* rhomv, double* mw1, double* mw2, double* mwv,
                 const int64_t* relaxation, double* setno, double* absent1, double* absent2,
                 int64_t* status, const int64_t* stream, double* w, const int64_t* icall) {
  const auto named = identification_arguments(k, t);
  const void* const required[] = {
      t,   p,          x1,    nx1,     x2,      nx2,    y,     ny,       beta1,    beta2,   k1,
      k2,  h1,         h2,    hv,      rho1,    rho2,   rhom1, rhom2,    rhomv,    mw1,     mw2,
      mwv, relaxation, setno, absent1, absent2, stream, w,     named[0], named[1], named[2]};
  const std::pair<const int64_t*, const char*> others[] = {{nx2, "NX2"}, {ny, "NY"}};
  const std::pair<const double*, const char*> compositions[] = {{x1, "X1"}, {x2, "X2"}, {y, "Y"}};
  const EntryArguments a{required,
                         t,
                         p,
                         nx1,
                         others,
                         compositions,
                         k != nullptr ? k->nkeys : nullptr,
                         k != nullptr ? k->key_width : 0,
                         status,
                         w,
                         kThreePhaseHistory,
                         icall};
  two_liquid_call(lp::kFlash3Model, texts, a, lp::release_gpl3pf, [&](std::span<double> history) {
    const VariantOfCall v(texts, k);
    const auto n = static_cast<std::size_t>(*nx1);
    lp::Gpl3pfCall call{*t,      *p,     {x1, n}, {x2, n}, {y, n},      *beta1, *beta2,   {k1, n},
                        {k2, n}, *h1,    *h2,     *hv,     *rho1,       *rho2,  *rhom1,   *rhom2,
                        *rhomv,  *mw1,   *mw2,    *mwv,    *relaxation, *setno, *absent1, *absent2,
                        *status, stream, history, *icall,  v.at};
    lp::run_gpl3pf(call);
  });
}

// GPLLLE and GPLLLEKC: `texts` and `k` null for the base procedure, which
// returns NK distribution coefficients; the variant returns NX1 and marks an
// absent liquid.
void liquid_liquid(const lp::KeyComponentVariant* texts, const KeyArguments* k, const double* t,
                   const double* p, double* x1, const int64_t* nx1, double* x2, const int64_t* nx2,
                   double* beta1, double* beta2, double* kll, const int64_t* nk_in, double* h1,
                   double* h2, double* rho1, double* rho2, double* rhom1, double* rhom2,
                   double* mw1, double* mw2, double* setno, double* absent1, double* absent2,
                   int64_t* status, const int64_t* stream, double* w, const int64_t* icall) {
  const auto named = identification_arguments(k, t);
  const void* const required[] = {t,
                                  p,
                                  x1,
                                  nx1,
                                  x2,
                                  nx2,
                                  beta1,
                                  beta2,
                                  kll,
                                  k != nullptr ? static_cast<const void*>(t) : nk_in,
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
                                  k != nullptr ? static_cast<const void*>(absent1) : w,
                                  k != nullptr ? static_cast<const void*>(absent2) : w,
                                  named[0],
                                  named[1],
                                  named[2]};
  const std::pair<const int64_t*, const char*> others[] = {{nx2, "NX2"}};
  const std::pair<const double*, const char*> compositions[] = {{x1, "X1"}, {x2, "X2"}};
  const EntryArguments a{required,
                         t,
                         p,
                         nx1,
                         others,
                         compositions,
                         k != nullptr ? k->nkeys : nullptr,
                         k != nullptr ? k->key_width : 0,
                         status,
                         w,
                         kLiquidLiquidHistory,
                         icall};
  two_liquid_call(lp::kLleTag, texts, a, lp::release_gpllle, [&](std::span<double> history) {
    const VariantOfCall v(texts, k);
    const auto n = static_cast<std::size_t>(*nx1);
    // KLL holds one value per component at most: an NK beyond NX1 names values
    // that do not exist, and is never taken as the length of the host's array.
    const auto nk =
        static_cast<std::size_t>(k != nullptr ? *nx1 : std::clamp<int64_t>(*nk_in, 0, *nx1));
    lp::GpllleCall call{*t,      *p,     {x1, n}, {x2, n}, *beta1, *beta2,  {kll, nk}, *h1,
                        *h2,     *rho1,  *rho2,   *rhom1,  *rhom2, *mw1,    *mw2,      *setno,
                        *status, stream, history, *icall,  v.at,   absent1, absent2};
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
  const KeyArguments k{method, method_len, keys, nkeys, keys_len};
  three_phase(&kFlash3Kc, &k, t, p, x1, nx1, x2, nx2, y, ny, beta1, beta2, k1, k2, h1, h2, hv, rho1,
              rho2, rhom1, rhom2, rhomv, mw1, mw2, mwv, relaxation, setno, absent1, absent2, status,
              stream, w, icall);
}

LP_EXPORT void GPLLLE(const double* t, const double* p, double* x1, const int64_t* nx1, double* x2,
                      const int64_t* nx2, double* beta1, double* beta2, double* kll,
                      const int64_t* nk, double* h1, double* h2, double* rho1, double* rho2,
                      double* rhom1, double* rhom2, double* mw1, double* mw2, double* setno,
                      const void* /*unused*/, const void* /*unused*/, int64_t* status,
                      const int64_t* stream, double* w, const void* /*unused*/,
                      const int64_t* icall) {
  liquid_liquid(nullptr, nullptr, t, p, x1, nx1, x2, nx2, beta1, beta2, kll, nk, h1, h2, rho1, rho2,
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
  const KeyArguments k{method, method_len, keys, nkeys, keys_len};
  liquid_liquid(&kLleKc, &k, t, p, x1, nx1, x2, nx2, beta1, beta2, kll, nullptr, h1, h2, rho1, rho2,
                rhom1, rhom2, mw1, mw2, setno, absent1, absent2, status, stream, w, icall);
}
