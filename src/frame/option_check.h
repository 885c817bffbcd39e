#pragma once

#include <cstdint>

namespace lp {

// -1 (all bits set) when the host's solver options allow local properties,
// 0 when not; callers test bit 0. Prints the refusal message itself.
int64_t CheckLocalPropertyOptions();

}  // namespace lp
