/*
 * Start-up entries of liblocalprops, and its workspace allocator GPLAWS.
 *
 * The host calls QDInitialize once it has loaded the library, handing over its
 * print handler and options handler; it may also register a fallback options
 * handler with RegisterDummyOptionsHandler, before or after QDInitialize.
 * Unlike the library's procedures, these three entries follow the host's
 * C convention: pointer arguments, integer results.
 *
 * The results are 64-bit integers: a caller that declares them as 32-bit int
 * reads the low half, which holds the whole value (0 or 1), so either
 * declaration on the host's side works.
 *
 * The handler objects are C++ objects of the classes in localprops/handlers.h
 * (QLXPrintHandler, QLXOptionsHandler); a C host sees them only as pointers.
 */
#ifndef LOCALPROPS_FRAME_H
#define LOCALPROPS_FRAME_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The initialisation block: consecutive 8-byte words. A version-1 block may
 * be only three words long; the library reads host_word for versions 2, 3. */
typedef struct LPInitializationBlock {
  int64_t version;       /* low 32 bits: 1, 2 or 3 */
  void* print_handler;   /* QLXPrintHandler*, or null: messages go to stdout */
  void* options_handler; /* QLXOptionsHandler*, or null */
  int64_t host_word;     /* the host's own word; versions 2 and 3 only */
} LPInitializationBlock;

/* Accepts the host's block: returns 1, or 0 (and stores nothing) for a null
 * block or a version other than 1, 2 or 3. A later call replaces the
 * handlers. The library keeps its own copy of the block. */
int64_t QDInitialize(const void* block);

/* The library's copy of the initialisation block (all zero until the first
 * accepted QDInitialize or registration). */
LPInitializationBlock* GetDLLInitializationData(void);

/* Registers `handler` (a QLXOptionsHandler*, may be null) as the fallback
 * behind the current options handler: requests go to the current handler
 * first and to `handler` when it answers -1. Returns 1 when no options
 * handler had been set before, 0 when one had. A registration is accepted
 * once per load; a second one is refused with an error message, changes
 * nothing and returns 0. */
int64_t RegisterDummyOptionsHandler(void* handler);

/* ---- workspace allocator --------------------------------------------------
 * GPLAWS has no STATUS (its failure is indices of 0, below).  In the other
 * procedures STATUS 4 is failure, and the flash procedures set 1 on success
 * (flash.h).
 * GPLAWS follows the procedures' convention: every argument by reference,
 * all 8-byte integers.  It keeps one block of 25*N reals in the host's work
 * array DMS_PLEX and returns in I1..I23 the 1-based indices of 23 vectors of
 * N reals inside it, I(k+1) = I(k) + N.
 *   MODE 2: releases the block; I1 keeps the value passed and I2..I23 follow
 *           from it.
 *   any other MODE (1 set up, 99, 0, ...): allocates the block, or grows it
 *           when N exceeds the N it was allocated for, or locates it.
 * The indices hold until the next call (the host may move its blocks between
 * calls). When the host refuses the block, I1..I23 are all 0 and an
 * allocation failure is printed; N < 0 or a missing argument is refused with
 * an error, nothing done and I1..I23 as they were. */
void GPLAWS(const int64_t* N, int64_t* I1, int64_t* I2, int64_t* I3, int64_t* I4, int64_t* I5,
            int64_t* I6, int64_t* I7, int64_t* I8, int64_t* I9, int64_t* I10, int64_t* I11,
            int64_t* I12, int64_t* I13, int64_t* I14, int64_t* I15, int64_t* I16, int64_t* I17,
            int64_t* I18, int64_t* I19, int64_t* I20, int64_t* I21, int64_t* I22, int64_t* I23,
            const int64_t* MODE);

#ifdef __cplusplus
}
#endif

#endif
