/*
 * C set-up entry of the stand-in host, for hosts written in C or Fortran that
 * cannot call the C++ set-up API in support.h and props.h.
 *
 * STANDIN_MAKE_STREAM replaces the flowsheet's components by the NCOMP named
 * ones (identifiers or long names of the stand-in's component table, any
 * case) and defines a stream over all of them with property method METHOD
 * (1 Peng-Robinson, 2 ideal). NAMES holds NCOMP fields of NAME_LEN characters
 * each, as a Fortran character array passes them; a field ends at its first
 * NUL or at its trailing blanks. On success *STREAM is the stream's
 * descriptor, the value to pass as the STREAM argument of a parameter
 * procedure, and *STATUS is left as it was; on failure (an unknown component,
 * NCOMP below 1, an unknown method) *STATUS becomes 4, a message
 * "STANDIN_MAKE_STREAM-F-..." is reported and *STREAM is not touched.
 * Every argument by reference, NAME_LEN by value after all others.
 */
#ifndef LOCALPROPS_STANDIN_SETUP_H
#define LOCALPROPS_STANDIN_SETUP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void STANDIN_MAKE_STREAM(const char* names, const int64_t* ncomp, const int64_t* method,
                         int64_t* stream, int64_t* status, size_t name_len);

#ifdef __cplusplus
}
#endif

#endif
