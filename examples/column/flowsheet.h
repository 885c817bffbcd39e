// The host's side of the set-up: the components and the Peng-Robinson stream
// in the stand-in host, the library's print handler, and the tolerances of
// the change measure that decides whether a refit moved a model.
#pragma once

#include <cstdint>
#include <vector>

#include "design.h"

namespace column {

struct Flowsheet {
  int64_t stream = 0;               // the stand-in's stream descriptor
  std::vector<int64_t> components;  // host component numbers, 1..n
};

// Relative and absolute tolerance of the change measure. The steady local
// solution is the rigorous one only as far as "no set moved" pins the models
// down, so the host asks for the precision its Newton tolerance stands for.
struct ChangeTolerance {
  double relative = 1e-10;
  double absolute = 1e-12;
};

// Sets the host options the change measure reads.
void set_change_tolerance(ChangeTolerance tolerance);

// Replaces the stand-in's flowsheet by the design's components. Throws
// std::invalid_argument for a component the stand-in does not know.
Flowsheet set_up_flowsheet(const Design& design, ChangeTolerance tolerance = {});

}  // namespace column
