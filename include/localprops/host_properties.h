/*
 * The host's rigorous property system as liblocalprops imports it: phase
 * property monitors, ideal-gas properties, chemistry information, the
 * bubble-point flash and the liquid-liquid split check.  T in kelvin, P in
 * pascal, enthalpies in J/kmol, entropies in J/kmol/K, volumes in m3/kmol.
 * All arguments by reference.
 *
 * Request flags of the monitors: 0 not wanted, 1 value, 3 value and
 * temperature derivative.  Monitor slots: 1 per-component fugacity
 * coefficients (n values), 2 molar enthalpy, 3 molar entropy, 4 never
 * requested, 5 molar volume.  Return codes are informative only.
 *
 * The "base flag" is the host's integer s1 of the stream (see SAISST).
 * The index list names the host component numbers of the n entries.
 * The property-method record is a slice of integer words of DMS_PLEX: word 1
 * selects the method, word 3 is the chemistry identifier, word 4 the
 * enthalpy-slope flag for chemistry, word 5 the free-water record's method,
 * word 6 a phase-mode word that callers may set to 3.
 */
#ifndef LOCALPROPS_HOST_PROPERTIES_H
#define LOCALPROPS_HOST_PROPERTIES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Vapour monitor. */
void XRMON_VMTHRM(const double* t, const double* p, const double* y, const int64_t* n,
                  const int64_t* components, int64_t* record, const int64_t* diag,
                  const int64_t* base, const int64_t* flags /* [5] */, double* phi /* [n] */,
                  double* h, double* s, double* slot4, double* v, double* dphi /* [n] */,
                  double* dh, double* ds, double* dslot4, double* dv, int64_t* rc);

/* Liquid monitor; y is the vapour composition over the same list. */
void XRMON_LMTHMY(const double* t, const double* p, const double* x, const double* y,
                  const int64_t* n, const int64_t* components, int64_t* record, const int64_t* diag,
                  const int64_t* base, const int64_t* flags /* [5] */, double* phi /* [n] */,
                  double* h, double* s, double* slot4, double* v, double* dphi /* [n] */,
                  double* dh, double* ds, double* dslot4, double* dv, int64_t* rc);

/* Free-water monitor.  Slots: 1 free-water fugacity coefficient of water;
 * 2 fugacity coefficients in the liquid (n values, water's place used);
 * 6, 7 their temperature derivatives; 11, 12 the fugacity coefficient of
 * water in the vapour and its derivative.  Flags 1 and 2 of five are used:
 * flag 1 the free-water and liquid requests (1 or 3), flag 2 the vapour
 * request (0, 1 or 3). */
void XRMON_WATMON(const double* t, const double* p, const double* x, const int64_t* n,
                  const int64_t* components, int64_t* record, const int64_t* diag,
                  const int64_t* flags /* [5] */, double* r1, double* r2 /* [n] */, double* r3,
                  double* r4, double* r5, double* r6, double* r7 /* [n] */, double* r8, double* r9,
                  double* r10, double* r11, double* r12, int64_t* rc);

/* Ideal-gas properties.  Slot 1 per-component h0 (n), 2 per-component s0 (n),
 * 4 and 5 their temperature derivatives (n each); other slots unused by the
 * library but must be writable (each at least n values). */
void XRBASE_IDLGAS(const double* t, const double* y, const int64_t* n, const int64_t* components,
                   const int64_t* diag, const int64_t* base, const int64_t* h_flag,
                   const int64_t* s_flag, const int64_t* z1, const int64_t* z2, const int64_t* z3,
                   const int64_t* z4, double* r1, double* r2, double* r3, double* r4, double* r5,
                   double* r6, double* r7, double* r8, double* r9, double* r10, double* r11,
                   double* r12, int64_t* rc);

/* Cells the monitors leave behind.  A caller presets cells to the missing
 * mark XREXEC_USER[0] and treats a cell still holding it as not delivered.
 * XRMON_IGMX: ideal-gas mixture h, dh/dT, -, s, ds/dT in cells 1, 2, 4, 5.
 * XRBASE_MP*: mixture h, s, dh/dT, ds/dT in cells 1, 2, 7, 8.
 * XRBASE_SP*: departures, same cells. */
extern double XRMON_IGMX[];
extern double XRBASE_MPVAP[];
extern double XRBASE_MPLIQ[];
extern double XRBASE_SPVAP[];
extern double XRBASE_SPLIQ[];
extern double XREXEC_USER[];
extern double XRMON_IGSAVE[];

/* Chemistry lists of a chemistry identifier: counts and DMS_PLEX indices of
 * the first and second species lists (integer component numbers) and of the
 * stoichiometry table (reals, DMS_NCOMP[0] rows by nreac columns, column by
 * column: coefficient of component c in reaction r at idx_stoich + (c-1) +
 * (r-1)*DMS_NCOMP[0]). */
void FLSH_CHMINF(const int64_t* chemistry, int64_t* n1, int64_t* idx1, int64_t* n2, int64_t* idx2,
                 int64_t* nreac, int64_t* idx_stoich);

/* Nonzero when component is in list(1..len); `one` is the constant 1. */
int64_t XRUTL_KIVEC(const int64_t* component, const int64_t* list, const int64_t* one,
                    const int64_t* len);
/* *is_solid (a logical, true when bit 0 is set) tells whether the component is a solid. */
void XRUTL_ISSOL(const int64_t* component, int32_t* is_solid);

/* Rigorous flash, 29 arguments; kind 5 = bubble pressure and incipient
 * vapour at given T and liquid composition.  rc 0 = converged. */
void FLSH_PFLASH(const int64_t* kind, const double* t, const double* vfrac, const double* x,
                 const int64_t* n, const int64_t* components, const int64_t* two,
                 const int64_t* global8, const double* s2, const double* tol, int64_t* record,
                 int64_t* global6, int64_t* global11, const int64_t* s1, double* scratch1,
                 double* p, double* scratch2, double* scratch3, double* scratch4, double* slice4,
                 double* slice1, double* slice2, double* y, double* slice5, double* slice6,
                 double* scratch5, double* slice17, double* slice18, int64_t* rc);

/* Liquid-liquid split check, 47 arguments.  rc 1: the trial liquid splits,
 * x1, x2 and *beta (liquid-1 share) are set; rc 2 or more: one liquid;
 * anything else: undecided.  w01..w34 are scratch arrays of n reals each. */
void FLSH_LLSHYB(const int64_t* n, const double* t, const double* p, double* beta,
                 const double* one_minus_beta, int64_t* rc, const int64_t* components,
                 int64_t* chemistry, const double* trial, double* x1, double* x2, double* w01,
                 double* w02, double* w03, double* w04, double* scratch_a, double* w05, double* w06,
                 double* w07, double* w08, double* w09, double* w10, double* w11, double* w12,
                 double* w13, double* w14, double* w15, double* w16, double* w17, double* w18,
                 double* w19, double* w20, double* w21, double* w22, double* w23, double* w24,
                 double* w25, double* w26, double* w27, double* w28, double* w29, double* w30,
                 double* w31, double* w32, double* w33, double* w34, double* scratch_b);

#ifdef __cplusplus
}
#endif

#endif
