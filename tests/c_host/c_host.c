/*
 * A host written in plain C: includes only the library's public C headers,
 * links the shared library and the stand-in host, and calls the exports as
 * a host would.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Every public C header, so that each stays valid C. */
#include "localprops/eval.h"
#include "localprops/flash.h"
#include "localprops/frame.h"
#include "localprops/host_properties.h"
#include "localprops/host_services.h"
#include "localprops/params.h"
#include "localprops/units.h"

static int passed = 0;
static int failed = 0;

static void check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("c_host: FAILED: %s\n", what);
  }
}

static void start_up(void) {
  const LPInitializationBlock* copy = GetDLLInitializationData();
  check(copy != NULL, "GetDLLInitializationData returns the library's copy");
  if (copy == NULL) return;
  check(copy->version == 0 && copy->print_handler == NULL && copy->options_handler == NULL,
        "the copy is all zero before initialisation");

  check(QDInitialize(NULL) == 0, "QDInitialize refuses a null block");

  LPInitializationBlock unknown = {4, NULL, NULL, 0};
  check(QDInitialize(&unknown) == 0, "QDInitialize refuses version 4");
  check(copy->version == 0, "a refused block stores nothing");

  /* A version-1 host may hand over only three words. */
  int64_t three_words[3] = {1, 0, 0};
  check(QDInitialize(three_words) == 1, "QDInitialize accepts version 1 with null handlers");
  check(GetDLLInitializationData() == copy, "the copy stays at one address");
  check((int32_t)copy->version == 1, "the copy holds version 1");
  check(copy->print_handler == NULL && copy->options_handler == NULL,
        "the copy holds the null handlers");

  LPInitializationBlock v2 = {2, NULL, NULL, 12345};
  check(QDInitialize(&v2) == 1, "QDInitialize accepts version 2");
  check(copy->host_word == 12345, "version 2 keeps the host word");

  /* The version is a 32-bit integer in the low half of word 0. */
  LPInitializationBlock padded = {0, NULL, NULL, 0};
  const int32_t version = 3;
  memset(&padded.version, 0xFF, sizeof padded.version);
  memcpy(&padded.version, &version, sizeof version); /* little-endian low half */
  check(QDInitialize(&padded) == 1, "QDInitialize reads the version from the low half");

  check(QDInitialize(three_words) == 1, "a later block replaces the earlier one");
}

/* The workspace allocator as a host calls it: 23 vectors of N reals, one
 * after another in the work array, and the block released again. */
static void workspace(void) {
  int64_t n = 10, mode = 1;
  int64_t i[23];
  int k;
  int spread = 1;
  memset(i, 0, sizeof i);
  GPLAWS(&n, &i[0], &i[1], &i[2], &i[3], &i[4], &i[5], &i[6], &i[7], &i[8], &i[9], &i[10], &i[11],
         &i[12], &i[13], &i[14], &i[15], &i[16], &i[17], &i[18], &i[19], &i[20], &i[21], &i[22],
         &mode);
  check(i[0] > 0, "GPLAWS mode 1 hands out a block");
  for (k = 1; k < 23; ++k) spread = spread && i[k] == i[k - 1] + n;
  check(spread, "GPLAWS vectors follow one another N reals apart");
  for (k = 0; k < 23 * 10; ++k) DMS_PLEX[i[0] - 1 + k] = 1.0;
  mode = 2;
  GPLAWS(&n, &i[0], &i[1], &i[2], &i[3], &i[4], &i[5], &i[6], &i[7], &i[8], &i[9], &i[10], &i[11],
         &i[12], &i[13], &i[14], &i[15], &i[16], &i[17], &i[18], &i[19], &i[20], &i[21], &i[22],
         &mode);
  check(i[22] == i[0] + 22 * n, "GPLAWS mode 2 spreads from the I1 passed in");
}

int main(void) {
  start_up();
  workspace();
  printf("c_host: %d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
