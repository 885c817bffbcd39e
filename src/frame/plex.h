// Views of the host's work array DMS_PLEX. Host indices are 1-based and the
// same 8-byte words hold reals or integers, so integer words are read and
// written through their bit pattern.
#pragma once

#include <bit>
#include <cstdint>

#include "localprops/host_services.h"

namespace lp::plex {

inline double* real_ptr(int64_t index) { return &DMS_PLEX[index - 1]; }

inline double real(int64_t index) { return DMS_PLEX[index - 1]; }

inline int64_t integer(int64_t index) { return std::bit_cast<int64_t>(DMS_PLEX[index - 1]); }

inline void set_integer(int64_t index, int64_t value) {
  DMS_PLEX[index - 1] = std::bit_cast<double>(value);
}

// The host's routines take integer slices of the work array by address, as
// integer arrays; the work array is compiled without strict aliasing for that.
inline int64_t* integer_ptr(int64_t index) {
  return reinterpret_cast<int64_t*>(&DMS_PLEX[index - 1]);
}

}  // namespace lp::plex
