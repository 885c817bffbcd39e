#include "params/saibpx.h"

#include "frame/plex.h"
#include "localprops/host_properties.h"
#include "localprops/host_services.h"

namespace lp {

namespace {

// The flash writes into these and nobody reads them; they are module-level so
// that the flash sees stable addresses, as the host's own callers provide.
double scratch_before_p = 0.0;
double scratch_after_p[3] = {0.0, 0.0, 0.0};
double scratch_before_slices17 = 0.0;
// The flash may write through its global-word argument; it gets a copy so that
// the host's own word 8 stays as it is.
int64_t global8_copy = 0;

constexpr char kFlashText[] = "SAIBPX/FLSH_PFLASH";
constexpr int64_t kBubblePointKind = 5;

// Table entries of SAIJSO are counted from 1.
double* jso_slice(int entry) { return plex::real_ptr(SAIJSO[entry - 1]); }

}  // namespace

void SAIBPX(const double& t_k, const int64_t& n, const int64_t* components, int64_t* record,
            const int64_t& s1, const double& s2, const double& tolerance,
            const int64_t& phase_count, const double* x, double& p, double* y, double* work1,
            double* work2, int64_t& status) {
  const double no_vapour = 0.0;
  global8_copy = DMS_GLOBAL[7];
  int64_t rc = 0;
  FLSH_PFLASH(&kBubblePointKind, &t_k, &no_vapour, x, &n, components, &phase_count, &global8_copy,
              &s2, &tolerance, record, &DMS_GLOBAL[5], &DMS_GLOBAL[10], &s1, &scratch_before_p, &p,
              &scratch_after_p[0], &scratch_after_p[1], &scratch_after_p[2], jso_slice(4), work1,
              work2, y, jso_slice(5), jso_slice(6), &scratch_before_slices17, jso_slice(17),
              jso_slice(18), &rc);
  SAIFEH(&rc, kFlashText, &status, sizeof(kFlashText) - 1);
}

}  // namespace lp
