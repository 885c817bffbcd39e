// The host's arguments as every procedure checks them.
#pragma once

#include <cstdint>

namespace lp {

// An array argument of n values: only needed when n > 0 (a host may pass no
// address for an empty array). The count itself stands in for it otherwise,
// so that a check of required addresses passes.
inline const void* array_argument(const void* array, const int64_t* n) {
  return n != nullptr && *n <= 0 ? static_cast<const void*>(n) : array;
}

}  // namespace lp
