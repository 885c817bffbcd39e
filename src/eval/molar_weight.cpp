// Mixture molar weight (GPP0WX).
#include <algorithm>

#include "eval/eval_frame.h"
#include "eval/models.h"
#include "exports/export.h"
#include "localprops/eval.h"

namespace lp {

void mixture_molar_weight(const CoefficientArray& amw, std::span<const double> x, double* mw,
                          const DerivView* deriv) {
  // The weights are read at the same index as x, so they must cover at least x.size() entries.
  const auto weights = amw.row(1, 1);
  // Whatever the composition leaves unaccounted, 1 - Σx, counts at weight 75: x = {0.5, 0.3} with
  // weights {18, 44} gives 9 + 13.2 + 0.2·75 = 37.2.
  if (mw != nullptr) {
    double sum = 0.0;
    double weighted = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      sum += x[i];
      weighted += x[i] * weights[i];
    }
    *mw = weighted + kUnaccountedMolarWeight * (1.0 - sum);
  }
  // Raising x_i also shrinks the unaccounted part, so ∂MW/∂x_i is w_i - 75; the column after the
  // composition gets 0.
  if (deriv != nullptr) {
    const auto n = static_cast<int64_t>(x.size());
    for (int64_t i = 1; i <= n; ++i) {
      (*deriv)(1, i) = weights[static_cast<std::size_t>(i - 1)] - kUnaccountedMolarWeight;
    }
    (*deriv)(1, n + 1) = 0.0;
  }
}

}  // namespace lp

LP_EXPORT void GPP0WX(const double* X, const int64_t* N, const double* SETID, double* MW,
                      int64_t* STATUS, void*, double* DERIV, const int64_t* NDERIV, void*,
                      const int64_t* ICALL) {
  static constexpr lp::eval::Procedure kProcedure{
      "pMolweightl",
      "pMolweightl-F-Molar weight data not present in data set",
      lp::Component::AMW,
      1,
      0,
      1};
  lp::eval::guarded(kProcedure, STATUS, [&] {
    const lp::eval::Guard guard{nullptr, N, 1};
    const auto work = lp::eval::begin(kProcedure, {SETID, STATUS, DERIV, NDERIV, ICALL}, guard,
                                      {N, lp::eval::array_argument(X, N)}, MW);
    if (!work) return;
    // A negative N gives an empty composition: MW is then 75 and the derivative row holds only its
    // zero column.
    const std::span<const double> x(X, static_cast<std::size_t>(std::max<int64_t>(*N, 0)));
    lp::mixture_molar_weight(*work->data, x, work->value ? MW : nullptr, work->derivatives());
  });
}
