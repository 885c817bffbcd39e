#include "params/flash_relaxation.h"

#include <algorithm>

namespace lp {

void reset_relaxation(std::span<double> w, double t) {
  w[2] = t;
  w[3] = t;
  w[4] = 0.0;
}

double advance_relaxation(std::span<double> w, double t) {
  const double latest = w[2];
  const double before = w[3];
  const bool reversed = (before - latest) * (latest - t) < 0.0;
  const double d = reversed ? std::min(w[4] + 0.2, kMaxRelaxation) : std::max(w[4] - 0.05, 0.0);
  w[4] = d;
  w[3] = latest;
  w[2] = t;
  return d;
}

}  // namespace lp
