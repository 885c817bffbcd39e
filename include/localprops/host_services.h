/*
 * Host services that liblocalprops imports by name.
 *
 * The library contains none of these: a host (the stand-in host under host/, a
 * test double, or a production host) must define every function and datum below
 * before the library is loaded.  Every argument is passed by reference; the
 * length of a character argument follows all other arguments as a size_t by
 * value.  Reals are 8-byte, integers 8-byte unless stated otherwise.
 *
 * Work-array indices are 1-based: host index k names DMS_PLEX[k - 1].  The work
 * array holds 8-byte reals and 8-byte integers in the same storage; integer
 * words are read and written through their bit pattern (see
 * src/frame/plex.h on the library side).
 */
#ifndef LOCALPROPS_HOST_SERVICES_H
#define LOCALPROPS_HOST_SERVICES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- support library ---------------------------------------------------- */

/* Option request: option number in, integer, real, flag and text results out. */
void AH_RQST(const int64_t* option, int64_t* int_result, double* real_result, int64_t* flag,
             char* text, size_t text_len);

/* Print level: above 0 sampler warnings, above 1 print-outs and unit-flag errors. */
extern int64_t GPIOUT;

/* Number of entries SAISST writes into its index vector. */
#define LP_SAISST_NIDX 8

/*
 * Describes a stream for a parameter procedure.  `stream` is the host's stream
 * descriptor (opaque to the library).  On success idx[0..LP_SAISST_NIDX-1] hold
 * DMS_PLEX indices:
 *   idx[0]  stream block k: words k+1, k+2, k+3 are s1 (integer base flag),
 *           s2 (real) and s3 (integer, flash tolerance exponent);
 *   idx[1]  word 1 of the stream's property-method record (integer words);
 *   idx[2]  the stream's host component numbers, in the procedure's order
 *           (DMS_NCOMP[0] integer words at most);
 *   idx[3], idx[4], idx[5]  three scratch slices of real words, one per
 *           component, for compositions handed to the host;
 *   idx[6], idx[7]  reserved (0).
 * SAISST also fills the tables SAIJSO and SAIWSO for that stream and makes it
 * the current stream of SAISAO and SAIASO.  *status = 4 means give up.
 */
void SAISST(const int64_t* stream, int64_t* idx, int64_t* status);

/* Host temperature and pressure to kelvin and pascal. */
double SAIT2K(const double* t);
double SAIP2N(const double* p);

/* Flows or fractions z(n) to mole fractions x(n); x may alias z. */
void SAIF2X(const int64_t* n, const double* z, double* x, int64_t* status);

/* Per-component vectors between the host's component order and the order of
 * the stream last described by SAISST.  SAISAO: host -> procedure order;
 * SAIASO: procedure -> host order.  src and dst must not alias. */
void SAISAO(const int64_t* n, const double* host_order, double* procedure_order);
void SAIASO(const int64_t* n, const double* procedure_order, double* host_order);

/* Enthalpy (J/kmol) and entropy (J/kmol/K) from SI into host units. */
double SAIJ2G(const double* h);
double SAIJ2S(const double* s);

/* Report routines (print-outs at print level above 1). */
void SAIPIP(const char* tag, const int64_t* phase_code, const double* t, const double* p,
            const int64_t* idx, const double* z, const int64_t* n, size_t tag_len);
void SAIPOP(const char* tag, const char* label, const double* value, size_t tag_len,
            size_t label_len);
void SAIPOZ(const char* tag, const char* label, const double* values, const int64_t* n,
            size_t tag_len, size_t label_len);

/* A component's 8-character identifier. */
void SAIGCI(const int64_t* component, char* id, size_t id_len);

/* Reports a failed rigorous flash; sets *status to 4 when rc says it failed. */
void SAIFEH(const int64_t* rc, const char* text, int64_t* status, size_t text_len);

/* Integer tables of work-array indices for the stream last described by SAISST.
 * SAIJSO[k-1] is entry k: DMS_PLEX slices of at least DMS_NCOMP[0] reals that
 * the rigorous flash uses as scratch (entries 1, 2, 4, 5, 6, 17, 18 are used).
 * SAIWSO[0] is the index of the stream's order list (integer words), SAIWSO[1]
 * its length: the number of components of the stream, the only count SAISAO
 * and SAIASO take (the library refuses any other; 0 means the host does not
 * say). */
#define LP_SAIJSO_SIZE 20
#define LP_SAIWSO_SIZE 4
extern int64_t SAIJSO[LP_SAIJSO_SIZE];
extern int64_t SAIWSO[LP_SAIWSO_SIZE];

/* ---- data manager -------------------------------------------------------- */

/* The host work array (8-byte words, reals or integers). */
extern double DMS_PLEX[];

/* A handle is two integer words; bit 0 of handle[0] is set while allocated.
 * On failure *index is 0 and the handle stays unallocated. */
#define LP_DMS_HANDLE_WORDS 2
void DMS_ALLOCR(const int64_t* size, int64_t* handle, int64_t* index);
void DMS_ALLOCI(const int64_t* size, int64_t* handle, int64_t* index);
/* Current index of a block; blocks may move between calls. */
int64_t DMS_LOCATR(const int64_t* handle);
void DMS_ATFREE(int64_t* handle);

/* DMS_NCOMP[0]: number of components; DMS_NCOMP[11] (word 12): the water
 * component number (0 when the flowsheet has no free water). */
extern int64_t DMS_NCOMP[];
/* Host globals; words 6, 8 and 11 (DMS_GLOBAL[5], [7], [10]) are used, word 11
 * being the property monitors' diagnostic level. */
extern int64_t DMS_GLOBAL[];
/* Offsets into DMS_PLEX: word 306 (DMS_IPOFF1[305]) + component number is a
 * component's molar weight; word 14 (DMS_IPOFF1[13]) + component number is its
 * per-component datum used by the electrolyte classification. */
extern int64_t DMS_IPOFF1[];

#ifdef __cplusplus
}
#endif

#endif
