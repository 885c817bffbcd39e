/*
 * The vapour-liquid parameter procedure of liblocalprops.
 *
 * GPL2PF samples the host's rigorous property system at a two-phase stream's
 * state, fits the local vapour-liquid model (K-values with ln(K P) linear in
 * 1/T and P, phase enthalpies, liquid volume, vapour compressibility, molar
 * weights), keeps it in a parameter set and returns the set's number with the
 * model's K-values, phase enthalpies, densities and molar weights at the point.
 *
 * ICALL 1 creates a set and marks w[0] = 999 so that the next call initialises
 * (phase-presence flags, repair of empty compositions, the bubble point of an
 * all-liquid stream, relaxation history); ICALL 2 releases every set; any other
 * ICALL refits the set named by w[1], returning its number negated when the
 * model moved beyond the host's tolerances.  w holds five reals kept by the
 * host per call site.  A pressure of 0.001234 on an all-liquid stream means
 * "not given": the bubble pressure replaces it.  STATUS 4 means the call
 * failed; T in degrees Celsius, P in bar.  Every argument by reference.
 */
#ifndef LOCALPROPS_FLASH_H
#define LOCALPROPS_FLASH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void GPL2PF(const double* t, double* p, double* x, const int64_t* nx, double* y, const int64_t* ny,
            const double* lf, double* k, const int64_t* nk, double* h_liquid, double* h_vapour,
            double* rho_liquid, double* rho_vapour, double* mw_liquid, double* mw_vapour,
            const int64_t* relaxation, double* setno, int64_t* status, const int64_t* stream,
            double* w, const void* unused, const int64_t* icall);

#ifdef __cplusplus
}
#endif

#endif
