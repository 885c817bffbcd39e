// GPLAWS: scratch vectors in the host's work array.
//
// Whatever the mode, the indices handed out lie inside the block that is
// allocated at that moment:
// - mode 99 grows the block when 25 n exceeds it and records the n it was
//   allocated for, as mode 1 does (locating a block allocated for a smaller n,
//   or allocating one without recording its n, lets a later call hand out
//   vectors past its end, into the host's other data);
// - a block that is not allocated is allocated, never located, in every mode
//   (after a release the recorded n is that of the released block);
// - the release before a reallocation is skipped when no block is allocated.
// With these, modes other than 2 all follow one rule.
#include "frame/workspace.h"

#include <cerrno>
#include <cstddef>

#include "exports/export.h"
#include "frame/message.h"
#include "localprops/frame.h"
#include "localprops/host_services.h"

namespace lp {
namespace {

struct WorkspaceState {
  int64_t size = 0;  // 25 n of the latest call, the amount asked of the host
  int64_t handle[LP_DMS_HANDLE_WORDS] = {};
  int64_t capacity = 0;  // the n the block was last allocated for
};

WorkspaceState g_workspace;

bool allocated() { return (g_workspace.handle[0] & 1) != 0; }

void release() {
  if (allocated()) DMS_ATFREE(g_workspace.handle);
  g_workspace.handle[0] = 0;
}

// Vector k starts n reals after vector k - 1.  Unsigned, so that whatever a
// caller passes in mode 2 wraps instead of overflowing.
void spread(int64_t first, int64_t n, WorkspaceIndices& indices) {
  for (std::size_t k = 0; k < indices.size(); ++k)
    indices[k] = static_cast<int64_t>(static_cast<uint64_t>(first) +
                                      static_cast<uint64_t>(n) * static_cast<uint64_t>(k));
}

// First index of a block of at least 25 n reals, or 0 when none can be had.
int64_t block_for(int64_t n, WorkspaceFailure failure) {
  if (allocated() && n <= g_workspace.capacity) {
    if (const int64_t first = DMS_LOCATR(g_workspace.handle); first != 0) return first;
    // The host no longer knows the block; releasing it would be refused too.
    g_workspace.handle[0] = 0;
    g_workspace.handle[1] = 0;
    print_message(-1,
                  "GPLAWS-W-The host no longer knows the work space block; "
                  "a new one is allocated.");
  }
  release();
  int64_t first = 0;
  DMS_ALLOCR(&g_workspace.size, g_workspace.handle, &first);
  if (first == 0) {
    if (failure == WorkspaceFailure::reported) report_allocation_failure("GPLAWS", ENOMEM);
    return 0;
  }
  g_workspace.capacity = n;
  return first;
}

}  // namespace

bool workspace_vectors(int64_t n, int64_t mode, WorkspaceIndices& indices,
                       WorkspaceFailure failure) {
  if (n < 0) {
    print_message(-1, "GPLAWS-F-Negative vector length; nothing done.");
    return false;
  }
  int64_t size = 0;
  const bool representable = !__builtin_mul_overflow(n, kWorkspaceBlockVectors, &size);
  if (representable) g_workspace.size = size;
  if (mode == kWorkspaceRelease) {
    release();
    spread(indices[0], n, indices);
    return true;
  }
  // Nothing is handed out until a block is had; the indices are settled
  // before anything is printed, since printing may fail.
  indices.fill(0);
  if (!representable) {
    if (failure == WorkspaceFailure::reported) report_allocation_failure("GPLAWS", ENOMEM);
    return true;
  }
  const int64_t first = block_for(n, failure);
  if (first != 0) spread(first, n, indices);
  return true;
}

namespace workspace_testing {
State state() { return {g_workspace.size, g_workspace.capacity, allocated()}; }
void forget() { g_workspace = WorkspaceState{}; }
}  // namespace workspace_testing

}  // namespace lp

LP_EXPORT void GPLAWS(const int64_t* N, int64_t* I1, int64_t* I2, int64_t* I3, int64_t* I4,
                      int64_t* I5, int64_t* I6, int64_t* I7, int64_t* I8, int64_t* I9, int64_t* I10,
                      int64_t* I11, int64_t* I12, int64_t* I13, int64_t* I14, int64_t* I15,
                      int64_t* I16, int64_t* I17, int64_t* I18, int64_t* I19, int64_t* I20,
                      int64_t* I21, int64_t* I22, int64_t* I23, const int64_t* MODE) {
  int64_t* const out[lp::kWorkspaceVectors] = {I1,  I2,  I3,  I4,  I5,  I6,  I7,  I8,
                                               I9,  I10, I11, I12, I13, I14, I15, I16,
                                               I17, I18, I19, I20, I21, I22, I23};
  bool complete = N != nullptr && MODE != nullptr;
  for (int64_t* p : out) complete = complete && p != nullptr;
  lp::WorkspaceIndices indices{};
  bool settled = false;
  try {
    if (!complete) {
      lp::print_message(-1, "GPLAWS-F-An argument is missing; nothing done.");
      return;
    }
    indices[0] = *I1;  // mode 2 keeps the caller's I1 and spreads from it
    // N < 0 is refused with the caller's indices kept; otherwise the indices
    // are settled before anything is printed, and only printing can throw.
    settled = *N >= 0;
    settled = lp::workspace_vectors(*N, *MODE, indices);
  } catch (...) {
  }
  if (settled)
    for (std::size_t k = 0; k < indices.size(); ++k) *out[k] = indices[k];
}
