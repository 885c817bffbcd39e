/*
 * Parameter procedures and electrolyte helpers of liblocalprops.
 *
 * Parameter procedures sample the host's rigorous property system at a
 * stream's state, fit local models and keep their coefficients in a parameter
 * set whose number they return (negated when a refit moved the model beyond
 * the host's tolerances).  ICALL: 1 create a set, 2 release all sets, any
 * other value refit the set named by W(2).  T and P are on the host's
 * scale; every argument is passed by reference.  A missing argument, a
 * temperature that is not finite or at or below absolute zero, or a pressure
 * that is not finite is refused (STATUS 4 and a message naming the value)
 * before anything is sampled or stored.
 *
 * STATUS: 4 is failure, with a message, the outputs left as they were; 2 a
 * sampler warning (print level above 0: solid components; above 1: a
 * pressure below 10 Pa, a clamped K-value slope); on success without a
 * warning STATUS is left as it was.  Unlike the flash procedures (flash.h),
 * which set 1 on success, these never set 1: test STATUS == 4 for failure.
 */
#ifndef LOCALPROPS_PARAMS_H
#define LOCALPROPS_PARAMS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Single-phase procedures over a stream of nc components. */
void GPLLPR(const double* t, const double* p, const double* z, const int64_t* nc, double* setno,
            int64_t* status, const int64_t* stream, double* w, const void* unused,
            const int64_t* icall);
void GPLVPR(const double* t, const double* p, const double* z, const int64_t* nc, double* setno,
            int64_t* status, const int64_t* stream, double* w, const void* unused,
            const int64_t* icall);
void GPLLSP(const double* t, const double* p, const double* z, const int64_t* nc, double* setno,
            int64_t* status, const int64_t* stream, double* w, const void* unused,
            const int64_t* icall);
void GPLVSP(const double* t, const double* p, const double* z, const int64_t* nc, double* setno,
            int64_t* status, const int64_t* stream, double* w, const void* unused,
            const int64_t* icall);

/* Free-water procedures: the host's water component alone. */
void GPLWPR(const double* t, const double* p, double* setno, int64_t* status, const int64_t* stream,
            double* w, const void* unused, const int64_t* icall);
void GPLWSP(const double* t, const double* p, double* setno, int64_t* status, const int64_t* stream,
            double* w, const void* unused, const int64_t* icall);

/* Electrolyte helpers.  Logicals are 4-byte and true when bit 0 of their first
 * byte is set.
 * SACHMVRY: full(1..n) from reduced(1..m) at positions pos(1..m), zeros
 * elsewhere, when *mapped; a plain copy of n values otherwise.
 * SACHMBPX: reduces x and the component numbers to the components the
 * rigorous routines take; *mapped tells whether any was left out.  xr,
 * componentsr and pos need room for n entries.
 * Neither has a STATUS: a missing argument, a negative count, or (SACHMBPX) a
 * component number outside the flowsheet prints "<name>-F-..." and writes
 * nothing. */
void SACHMVRY(const int32_t* mapped, const int64_t* n, const int64_t* m, const int64_t* pos,
              const double* reduced, double* full);
void SACHMBPX(const int64_t* n, const double* x, const int64_t* components, int64_t* record,
              int64_t* m, double* xr, int64_t* componentsr, int64_t* pos, int32_t* mapped);

#ifdef __cplusplus
}
#endif

#endif
