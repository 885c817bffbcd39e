// K-value evaluation: vapour-liquid over a liquid (GPP0KX), free water's
// vapour-liquid K (GPP0KW), liquid-liquid (GPPKLL) and liquid/free water
// (GPPKLW).
#include <algorithm>
#include <vector>

#include "eval/eval_frame.h"
#include "eval/k_values.h"
#include "eval/models.h"
#include "exports/export.h"
#include "localprops/eval.h"

namespace lp {

namespace {

// The absolute temperature of the vapour-liquid models, kept above 1 K so
// that b/T_K stays finite.
double vle_temperature(double t) { return std::max(t + kTemperatureOffset, 1.0); }

// K-values wanted only as a step to their derivatives (ICALL 3) must not
// reach the caller's K. One buffer per thread: evaluation procedures may run
// on several threads at once.
std::span<double> scratch(std::size_t n) {
  thread_local std::vector<double> buffer;
  if (buffer.size() < n) buffer.resize(n);
  return {buffer.data(), n};
}

// One K-value row block through the shared kernel; inlined into each
// procedure, so that a call at a few components reaches the kernel directly.
[[gnu::always_inline]] inline void k_rows(std::span<const double> a, std::span<const double> b,
                                          std::span<const double> c, double t, double p, int64_t n,
                                          double* k, const DerivView* deriv, int64_t zero_columns) {
  const double t_k = vle_temperature(t);
  const double p_floored = floored_pressure(p);
  const auto count = static_cast<std::size_t>(n);
  if (deriv == nullptr) {
    k_values_from_coefficients(a, b, c, t_k, p_floored, {k, count});
    return;
  }
  // A few components need no buffer from the heap: the few-component road
  // leaves exponents out of range to this one after writing part of the rows,
  // and from there nothing may fail.
  double local[simd::kSmallKValues];
  const std::span<double> values = k != nullptr                   ? std::span<double>(k, count)
                                   : count <= simd::kSmallKValues ? std::span<double>(local, count)
                                                                  : scratch(count);
  // The columns of the inputs K does not depend on are cleared in the same
  // pass as the derivatives are written.
  k_values_with_derivative_columns(a, b, c, t_k, p_floored, values, deriv->column(1, 1, n).data(),
                                   static_cast<std::size_t>(deriv->leading_dimension()),
                                   static_cast<std::size_t>(zero_columns));
}

[[gnu::always_inline]] inline void vle_rows(const CoefficientArray& akvl, int64_t liquid, double t,
                                            double p, int64_t n, double* k,
                                            const DerivView* deriv) {
  if (n < 1) return;
  const auto count = static_cast<std::size_t>(n);
  k_rows(akvl.row(liquid, 1).first(count), akvl.row(liquid, 2).first(count),
         akvl.row(liquid, 3).first(count), t, p, n, k, deriv, 2);
}

// The road of nearly every call from a flowsheet: a few components and
// every argument sound, told by one test of what begin's guards would find,
// and the rows computed by the kernel's small-n entry. False for any other
// call (nothing written, or nothing that begin's road does not write again):
// it takes begin's road, which tells what is wrong.
// NDERIV up to kSmallNderiv is addressable for any N within kSmallKValues.
constexpr int64_t kSmallCount = static_cast<int64_t>(simd::kSmallKValues);
constexpr int64_t kSmallNderiv =
    (PTRDIFF_MAX / static_cast<int64_t>(sizeof(double)) - kSmallCount) / (kSmallCount + 4);
[[gnu::always_inline]] inline bool small_vle_rows(const CoefficientArray& akvl, const double* t,
                                                  const double* p, const int64_t* liquid, double* k,
                                                  const int64_t* count, double* deriv,
                                                  const int64_t* nderiv, int64_t icall) {
  if (t == nullptr || p == nullptr || liquid == nullptr || count == nullptr) return false;
  const int64_t n = *count;
  const int64_t l = *liquid;
  const bool value = eval::wants_value(icall);
  const bool derivatives = eval::wants_derivatives(icall);
  if (n < 1 || n > kSmallCount || n > akvl.components() || l < 1 || l > akvl.phases()) {
    return false;
  }
  if (value && k == nullptr) return false;
  if (derivatives &&
      (deriv == nullptr || nderiv == nullptr || *nderiv < n || *nderiv > kSmallNderiv)) {
    return false;
  }
  const double* a = akvl.row(l, 1).data();
  // An exponent out of the normal range (an extreme T or P) leaves the call
  // to begin's road, whose loop takes such lanes one at a time.
  return simd::k_values_small(
      a, static_cast<std::size_t>(akvl.row(l, 2).data() - a), vle_temperature(*t),
      floored_pressure(*p), value ? k : nullptr, derivatives ? deriv : nullptr,
      derivatives ? static_cast<std::size_t>(*nderiv) : 0, static_cast<std::size_t>(n), 2);
}

}  // namespace

void vle_k_values(const CoefficientArray& akvl, int64_t liquid, double t, double p, int64_t n,
                  double* k, const DerivView* deriv) {
  vle_rows(akvl, liquid, t, p, n, k, deriv);
}

void water_k_value(const CoefficientArray& akvw, double t, double p, double* k,
                   const DerivView* deriv) {
  // The same kernel as the component K-values, so that water's K agrees to
  // the bit with what GPP0KX gives for the same coefficients.
  k_rows(akvw.row(1, 1).first(1), akvw.row(1, 2).first(1), akvw.row(1, 3).first(1), t, p, 1, k,
         deriv, 1);
}

void lle_k_values(const CoefficientArray& akll, double t, int64_t n, double* k,
                  const DerivView* deriv) {
  if (n < 1) return;
  const auto count = static_cast<std::size_t>(n);
  const auto a = akll.row(1, 1).first(count);
  const auto b = akll.row(1, 2).first(count);
  if (k != nullptr) {
    for (std::size_t i = 0; i < count; ++i) k[i] = a[i] + b[i] * t;
  }
  if (deriv != nullptr) {
    std::ranges::copy(b, deriv->column(1, 1, n).begin());
    std::ranges::fill(deriv->column(2, 1, n), 0.0);
  }
}

void water_lle_k_value(const CoefficientArray& aklw, double t, double* k, const DerivView* deriv) {
  if (k != nullptr) *k = aklw(1, 1, 1) + aklw(1, 1, 2) * t;
  if (deriv != nullptr) {
    (*deriv)(1, 1) = aklw(1, 1, 2);
    (*deriv)(1, 2) = 0.0;
  }
}

}  // namespace lp

using lp::eval::array_argument;

LP_EXPORT void GPP0KX(const double* T, const double* P, const double* SETID, const int64_t* L,
                      double* K, const int64_t* N, int64_t* STATUS, void*, double* DERIV,
                      const int64_t* NDERIV, void*, const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pKValuesl",
      "pKValuesl-F-VLE K value data not present in data set",
      lp::Component::AKVL,
      1,
      0,
      3};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const lp::eval::Call call{SETID, STATUS, DERIV, NDERIV, ICALL};
    const lp::CoefficientArray* data = lp::eval::open(kProcedure, call);
    if (data == nullptr) return;
    const int64_t icall = *ICALL;
    if (!lp::eval::wants_value(icall) && !lp::eval::wants_derivatives(icall)) return;
    if (lp::small_vle_rows(*data, T, P, L, K, N, DERIV, NDERIV, icall)) return;
    const lp::eval::Guard guard{L, N, N != nullptr ? std::max<int64_t>(*N, 0) : 0};
    const auto work =
        lp::eval::accept(kProcedure, call, *data, guard, {T, P, L, N}, array_argument(K, N));
    if (!work) return;
    lp::vle_rows(*work->data, *L, *T, *P, *N, work->value ? K : nullptr, work->derivatives());
  });
}

LP_EXPORT void GPP0KW(const double* T, const double* P, const double* SETID, double* K,
                      int64_t* STATUS, void*, double* DERIV, const int64_t* NDERIV, void*,
                      const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pKValues_Watl",
      "pKValues_Watl-F-VLE K value data not present in data set",
      lp::Component::AKVW,
      1,
      1,
      3};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const auto work =
        lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, {}, {T, P}, K);
    if (!work) return;
    lp::water_k_value(*work->data, *T, *P, work->value ? K : nullptr, work->derivatives());
  });
}

LP_EXPORT void GPPKLL(const double* T, const double* SETID, double* K, const int64_t* N,
                      int64_t* STATUS, void*, double* DERIV, const int64_t* NDERIV, void*,
                      const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pKllValuesl",
      "pKllValuesl-F-LLE K value data not present in data set",
      lp::Component::AKLL,
      1,
      0,
      2};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const lp::eval::Guard guard{nullptr, N, N != nullptr ? std::max<int64_t>(*N, 0) : 0};
    const auto work = lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, guard,
                                      {T, N}, array_argument(K, N));
    if (!work) return;
    lp::lle_k_values(*work->data, *T, *N, work->value ? K : nullptr, work->derivatives());
  });
}

LP_EXPORT void GPPKLW(const double* T, const double* SETID, double* K, int64_t* STATUS, void*,
                      double* DERIV, const int64_t* NDERIV, void*, const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pKlwValuesl",
      "pKlwValuesl-F-LWE K value data not present in data set",
      lp::Component::AKLW,
      1,
      1,
      2};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const auto work =
        lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, {}, {T}, K);
    if (!work) return;
    lp::water_lle_k_value(*work->data, *T, work->value ? K : nullptr, work->derivatives());
  });
}
