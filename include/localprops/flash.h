/*
 * The flash parameter procedures of liblocalprops.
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

/*
 * GPL2PW: the vapour-liquid model with a free-water phase beside the organic
 * liquid (liquid 1).  Besides what GPL2PF fits for liquid 1 and the vapour it
 * fits water's K-value between vapour and free water (kw[0]), a linear
 * free-water enthalpy and a linear free-water specific volume.  lf1 and fw are
 * the liquid-1 and free-water fractions (the vapour the rest); w holds two
 * reals (the initialisation mark and the set number).  The initialising call
 * (the one after ICALL 1) replaces an empty x or y by a uniform composition
 * and completes it from the other phase with the fitted K-values; that
 * completion repeats on the calls after it until the next initialising call
 * finds both compositions given.  y may list fewer or more components than
 * x (ny); only its first min(nx, ny) elements are read or written.  No
 * relaxation.
 */
void GPL2PW(const double* t, double* p, double* x, const int64_t* nx, double* y, const int64_t* ny,
            const double* lf1, const double* fw, double* k1, const void* unused10, double* kw,
            double* h_liquid, double* h_water, double* h_vapour, double* rho_liquid,
            double* rho_water, double* rhom_liquid, double* rhom_water, double* rhom_vapour,
            double* mw_liquid, double* mw_vapour, double* setno, int64_t* status,
            const int64_t* stream, double* w, const void* unused26, const int64_t* icall);

/*
 * GPLLWE: the organic liquid / free-water model of a stream without vapour:
 * water's distribution between liquid 1 and free water, klw[0] = a + b T, the
 * liquid-1 and free-water enthalpies and specific volumes.  Argument 6 (fw) is
 * the free-water fraction, mirroring argument 8 of GPL2PW: with lf1 it decides
 * which groups take part in the change measure.  Arguments 7 to 14 are
 * written only by the initialising call; w holds two reals.
 */
void GPLLWE(const double* t, const double* p, const double* x, const int64_t* nx, const double* lf1,
            const double* fw, double* klw, double* h_liquid, double* h_water, double* rho_liquid,
            double* rho_water, double* rhom_liquid, double* rhom_water, double* mw_liquid,
            double* setno, int64_t* status, const int64_t* stream, double* w, const void* unused19,
            const int64_t* icall);

#ifdef __cplusplus
}
#endif

#endif
