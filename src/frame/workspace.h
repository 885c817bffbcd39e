// The workspace allocator behind GPLAWS: one block of 25 n reals in the
// host's work array, kept from call to call, out of which 23 vectors of n
// reals are handed out as 1-based DMS_PLEX indices.
#pragma once

#include <array>
#include <cstdint>

namespace lp {

inline constexpr int64_t kWorkspaceVectors = 23;       // handed out
inline constexpr int64_t kWorkspaceBlockVectors = 25;  // held: two spare vectors of n
inline constexpr int64_t kWorkspaceRelease = 2;

using WorkspaceIndices = std::array<int64_t, kWorkspaceVectors>;

// Mode 2 releases the block; indices[0] is then the caller's and the others
// follow from it.  Any other mode returns the block's 23 vectors of n reals,
// allocating or growing the block so that it always holds 25 n reals; when
// the host refuses the block, every index is 0 and an allocation failure is
// printed.  Indices are valid until the next call: the host may move its
// blocks between calls.  Returns false, with an error printed and nothing
// done, for n < 0: the indices are then not to be handed out.
// A caller with a message of its own for a refused block asks for `quiet`, so
// that one failure prints one error.
enum class WorkspaceFailure { reported, quiet };
bool workspace_vectors(int64_t n, int64_t mode, WorkspaceIndices& indices,
                       WorkspaceFailure failure = WorkspaceFailure::reported);

namespace workspace_testing {
struct State {
  int64_t size = 0;      // 25 n of the latest call
  int64_t capacity = 0;  // the n the block was last allocated for
  bool allocated = false;
};
State state();
// The state at load; the block is not released (for a data manager that has
// itself been reset).
void forget();
}  // namespace workspace_testing

}  // namespace lp
