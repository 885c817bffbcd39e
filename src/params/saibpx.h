// The bubble-point wrapper around the host's rigorous flash, shared by the
// vapour-liquid parameter procedures in the same bubble-point step.
#pragma once

#include <cstdint>

namespace lp {

// Runs the host's kind-5 flash (bubble pressure and incipient vapour at t_k and
// the liquid x) and hands its return code to SAIFEH, which sets status to 4
// when the flash failed. `phase_count` is forwarded to the flash as is (2 for
// one liquid, 3 for two). x, y and the two work slices hold `n` reals each and
// are usually DMS_PLEX slices; y and p receive the flash's vapour composition
// and pressure (Pa).
void SAIBPX(const double& t_k, const int64_t& n, const int64_t* components, int64_t* record,
            const int64_t& s1, const double& s2, const double& tolerance,
            const int64_t& phase_count, const double* x, double& p, double* y, double* work1,
            double* work2, int64_t& status);

}  // namespace lp
