/*
 * Unit-of-measure conversions between SI and the host's unit sets.
 *
 * IUOM selects the host unit set (1 metric, 2 English), IDRCT the direction
 * (1 host set to SI, 2 SI to host set). A bad flag pair returns 0.0 and, at
 * print level GPIOUT above 1, prints an error naming the function and flags.
 * They have no STATUS argument: the 0.0 of a bad flag pair is their only
 * failure.  (Where a procedure has a STATUS, 4 is failure, and the flash
 * procedures set 1 on success; see flash.h.)
 */
#ifndef LOCALPROPS_UNITS_H
#define LOCALPROPS_UNITS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

double GPAREA(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPCP(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPHFLO(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPHTC(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPLEN(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPMASS(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPMFLO(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPMHOL(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPMRHO(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPPRES(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPQHOL(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPRHO(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPSPH(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPSPS(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPCON(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPVOL(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);
double GPVISC(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);

/* Temperature: offsets instead of factors (SI unit K). */
double GPTEMP(const double* VALUE, const int32_t* IDRCT, const int32_t* IUOM);

/* Gas constant of a unit set (8.31433 metric, 1.98584 English). */
double GPGASR(const int32_t* IUOM);

/* Offset from a unit set's temperature scale to its absolute scale. */
double GPTOFF(const int32_t* IUOM);

/* Reports a bad flag pair for the caller NAME (at print level above 1). */
void GPCERR(const char* NAME, const int32_t* IUOM, const int32_t* IDRCT, size_t NAME_len);

#ifdef __cplusplus
}
#endif

#endif
