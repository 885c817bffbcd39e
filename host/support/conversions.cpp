// Conversions between SI and the host's metric unit set (degrees Celsius,
// bar, GJ/kmol, kJ/kmol/K), and composition normalisation.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "localprops/host_services.h"
#include "support/internal.h"

extern "C" {

double SAIT2K(const double* t) { return *t + 273.15; }

double SAIP2N(const double* p) { return *p * 1e5; }

double SAIJ2G(const double* h) { return *h * 1e-9; }

double SAIJ2S(const double* s) { return *s * 1e-3; }

void SAIF2X(const int64_t* n, const double* z, double* x, int64_t* status) {
  if (n == nullptr || z == nullptr || x == nullptr) {
    standin::detail::fail(status, "SAIF2X-F-Null argument");
    return;
  }
  if (*n < 1) {
    standin::detail::fail(status, "SAIF2X-F-No components (n = " + std::to_string(*n) + ")");
    return;
  }
  double sum = 0.0;
  for (int64_t i = 0; i < *n; ++i) sum += z[i];
  // A NaN or infinite entry makes the sum non-finite, so one test covers both.
  if (!(sum > 0.0) || !std::isfinite(sum)) {
    char value[32];
    std::snprintf(value, sizeof value, "%.10g", sum);
    standin::detail::fail(
        status, std::string("SAIF2X-F-Composition sums to ") + value + ", cannot normalise");
    return;
  }
  const int64_t count = *n;  // x may hold n itself, as far as the compiler knows
  for (int64_t i = 0; i < count; ++i) x[i] = z[i] / sum;
}

}  // extern "C"
