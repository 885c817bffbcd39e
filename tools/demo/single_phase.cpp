#include "sections.h"

namespace demo {

int run_single_phase() { return 0; }

}  // namespace demo
