/*
 * Evaluation procedures: local models evaluated from a parameter set, with
 * their analytic derivatives for the host's equation solver.
 *
 * Every argument is by reference. T is in degrees Celsius, P in bar. SETID is
 * the set number a parameter procedure returned (its sign is ignored). ICALL:
 * 0 value, 3 derivatives, 4 both, anything else nothing. DERIV is stored
 * column by column with leading dimension NDERIV: one row per output value,
 * one column per input (an array of n inputs takes n columns, N none; the
 * SETID and L columns are set to 0). The two reserved arguments are not
 * read.
 *
 * STATUS: 4 is failure, with a message, the outputs and DERIV left as they
 * were; on success STATUS is not touched (it may still hold the 1 a flash
 * procedure left in it).  Test STATUS == 4 for failure.
 */
#ifndef LOCALPROPS_EVAL_H
#define LOCALPROPS_EVAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Vapour-liquid K-values of n components over liquid L. */
void GPP0KX(const double* T, const double* P, const double* SETID, const int64_t* L, double* K,
            const int64_t* N, int64_t* STATUS, void* RESERVED1, double* DERIV,
            const int64_t* NDERIV, void* RESERVED2, const int64_t* ICALL);
/* Vapour-liquid K-value of free water. */
void GPP0KW(const double* T, const double* P, const double* SETID, double* K, int64_t* STATUS,
            void* RESERVED1, double* DERIV, const int64_t* NDERIV, void* RESERVED2,
            const int64_t* ICALL);
/* Liquid-liquid distribution ratios of n components. */
void GPPKLL(const double* T, const double* SETID, double* K, const int64_t* N, int64_t* STATUS,
            void* RESERVED1, double* DERIV, const int64_t* NDERIV, void* RESERVED2,
            const int64_t* ICALL);
/* Liquid/free-water distribution ratio. */
void GPPKLW(const double* T, const double* SETID, double* K, int64_t* STATUS, void* RESERVED1,
            double* DERIV, const int64_t* NDERIV, void* RESERVED2, const int64_t* ICALL);

/* Molar enthalpy of liquid L, of the vapour and of free water. */
void GPPLEX(const double* T, const double* X, const int64_t* N, const double* SETID,
            const int64_t* L, double* H, int64_t* STATUS, void* RESERVED1, double* DERIV,
            const int64_t* NDERIV, void* RESERVED2, const int64_t* ICALL);
void GPPVEX(const double* T, const double* P, const double* Y, const int64_t* N,
            const double* SETID, double* H, int64_t* STATUS, void* RESERVED1, double* DERIV,
            const int64_t* NDERIV, void* RESERVED2, const int64_t* ICALL);
void GPPWEX(const double* T, const double* SETID, double* H, int64_t* STATUS, void* RESERVED1,
            double* DERIV, const int64_t* NDERIV, void* RESERVED2, const int64_t* ICALL);

/* Mass density of liquid L, molar density of the vapour, mass density of
 * free water. */
void GPPLDX(const double* T, const double* SETID, const int64_t* L, double* RHO, int64_t* STATUS,
            void* RESERVED1, double* DERIV, const int64_t* NDERIV, void* RESERVED2,
            const int64_t* ICALL);
void GPPVMX(const double* T, const double* P, const double* SETID, double* RHO, int64_t* STATUS,
            void* RESERVED1, double* DERIV, const int64_t* NDERIV, void* RESERVED2,
            const int64_t* ICALL);
void GPPWDX(const double* T, const double* SETID, double* RHO, int64_t* STATUS, void* RESERVED1,
            double* DERIV, const int64_t* NDERIV, void* RESERVED2, const int64_t* ICALL);

/* Molar entropy of the liquid, of the vapour and of free water. */
void GPPLSX(const double* T, const double* X, const int64_t* N, const double* SETID, double* S,
            int64_t* STATUS, void* RESERVED1, double* DERIV, const int64_t* NDERIV, void* RESERVED2,
            const int64_t* ICALL);
void GPPVSX(const double* T, const double* P, const double* Y, const int64_t* N,
            const double* SETID, double* S, int64_t* STATUS, void* RESERVED1, double* DERIV,
            const int64_t* NDERIV, void* RESERVED2, const int64_t* ICALL);
void GPPWSX(const double* T, const double* SETID, double* S, int64_t* STATUS, void* RESERVED1,
            double* DERIV, const int64_t* NDERIV, void* RESERVED2, const int64_t* ICALL);

/* Mixture molar weight; the part of the mixture X does not account for
 * counts with a molar weight of 75. */
void GPP0WX(const double* X, const int64_t* N, const double* SETID, double* MW, int64_t* STATUS,
            void* RESERVED1, double* DERIV, const int64_t* NDERIV, void* RESERVED2,
            const int64_t* ICALL);

#ifdef __cplusplus
}
#endif

#endif
