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
 * "not given": the bubble pressure replaces it.  T in degrees Celsius, P in
 * bar.  Every argument by reference.
 *
 * STATUS, as the host's interface has it: every procedure here sets STATUS
 * to 1 when it begins its work, so 1 is success; 2 is success with a warning
 * (a sampler warning, a renaming of the liquids, equal liquid densities); 4
 * is failure, with a message, the outputs left as they were.  Test
 * STATUS == 4 for failure: a test of STATUS != 0 takes every success for one.
 */
#ifndef LOCALPROPS_FLASH_H
#define LOCALPROPS_FLASH_H

#include <stddef.h>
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

/*
 * GPL3PF: the vapour-liquid-liquid model.  Rows 1 and 2 of the set's K-value,
 * enthalpy and volume coefficients belong to liquid 1 and liquid 2.  When the
 * host's values show one liquid (or two of one composition) the host's
 * liquid-liquid split check decides whether it splits.  The liquids keep
 * their names from call to call by their mass densities, with a memory in
 * w[1..6] committed in w[9..14] whenever host option 31 has grown; when the
 * liquids are found exchanged every liquid-1 quantity is exchanged with its
 * liquid-2 counterpart (x1, x2, beta1, beta2 included) and STATUS is 2.
 * absent1/absent2 mark a missing liquid with 0.1.  w holds twenty reals: the
 * set number in w[16], the relaxation history in w[17..19].  nx2 and ny must
 * equal nx1; nk1 and nk2 are not read.  ICALL = 2 releases every set and
 * needs no argument but icall (and status, which it leaves alone, when given).
 */
void GPL3PF(const double* t, double* p, double* x1, const int64_t* nx1, double* x2,
            const int64_t* nx2, double* y, const int64_t* ny, double* beta1, double* beta2,
            double* k1, const int64_t* nk1, double* k2, const int64_t* nk2, double* h1, double* h2,
            double* hv, double* rho1, double* rho2, double* rhom1, double* rhom2, double* rhomv,
            double* mw1, double* mw2, double* mwv, const int64_t* relaxation, double* setno,
            double* absent1, double* absent2, int64_t* status, const int64_t* stream, double* w,
            const void* unused33, const int64_t* icall);

/*
 * GPL3PFKC: GPL3PF with a choice of how the liquids are told apart.  method
 * (method_len characters) "Density" in its first seven characters: by mass
 * density, as GPL3PF; anything else: by key components, liquid 2 being the
 * liquid richer in the nkeys components named in keys (keys_len characters
 * each, 40 by the host's convention, compared blank-padded with the
 * components' 8-character identifiers).  A failed split check (return code 3
 * or more) is a warning (STATUS 2) and the liquid stays one phase.  The
 * sampler's per-component results pass through the GPLAWS block, which the
 * call takes first (mode 1, N = nx1); coefficients are converted through the
 * unit-conversion family with the metric set; the vapour molar weight counts
 * what y leaves out with 75 kg/kmol.  method, keys and nkeys are required
 * whatever the method; nkeys above 1000, or nkeys names of keys_len
 * characters beyond the address space, are refused (STATUS 4 and a message)
 * rather than read.  ICALL = 2 releases every set and the GPLAWS block
 * (mode 2), taking none.  Otherwise as GPL3PF.
 */
void GPL3PFKC(const double* t, double* p, double* x1, const int64_t* nx1, double* x2,
              const int64_t* nx2, double* y, const int64_t* ny, double* beta1, double* beta2,
              double* k1, const int64_t* nk1, double* k2, const int64_t* nk2, double* h1,
              double* h2, double* hv, double* rho1, double* rho2, double* rhom1, double* rhom2,
              double* rhomv, double* mw1, double* mw2, double* mwv, const int64_t* relaxation,
              const char* method, const char* keys, const int64_t* nkeys, double* setno,
              double* absent1, double* absent2, int64_t* status, const int64_t* stream, double* w,
              const void* unused36, const int64_t* icall, size_t method_len, size_t keys_len);

/*
 * GPLLLE: the liquid-liquid model of a stream without vapour: distribution
 * coefficients kll[i] = a_i + b_i T of liquid 1 against liquid 2, both
 * liquids' enthalpies and volumes.  The split check and the identification
 * are GPL3PF's; after a flip the distribution coefficients are inverted.
 * nk is the length of kll (at most nx1 values are written), and the change
 * measure compares the distribution coefficients of those nk values; nx2 must
 * equal nx1; w holds seventeen reals, the set number in w[16].
 */
void GPLLLE(const double* t, const double* p, double* x1, const int64_t* nx1, double* x2,
            const int64_t* nx2, double* beta1, double* beta2, double* kll, const int64_t* nk,
            double* h1, double* h2, double* rho1, double* rho2, double* rhom1, double* rhom2,
            double* mw1, double* mw2, double* setno, const void* unused20, const void* unused21,
            int64_t* status, const int64_t* stream, double* w, const void* unused25,
            const int64_t* icall);

/*
 * GPLLLEKC: GPLLLE with GPL3PFKC's choice of identification (method, keys,
 * nkeys, as there), its split-check warning, GPLAWS block and unit path;
 * absent1/absent2 mark a missing liquid with 0.1; the liquid molar weights
 * count what x1, x2 leave out with 75 kg/kmol.  kll holds nx1 values (unused10
 * is not read); w holds seventeen reals, the set number in w[16].  By density,
 * two liquids are alike (liquid 2 to be the denser once they split) by the
 * compositions handed in, as in GPL3PF, not by those after the split check.
 */
void GPLLLEKC(const double* t, const double* p, double* x1, const int64_t* nx1, double* x2,
              const int64_t* nx2, double* beta1, double* beta2, double* kll,
              const int64_t* unused10, double* h1, double* h2, double* rho1, double* rho2,
              double* rhom1, double* rhom2, double* mw1, double* mw2, const char* method,
              const char* keys, const int64_t* nkeys, double* setno, double* absent1,
              double* absent2, int64_t* status, const int64_t* stream, double* w,
              const void* unused28, const int64_t* icall, size_t method_len, size_t keys_len);

#ifdef __cplusplus
}
#endif

#endif
