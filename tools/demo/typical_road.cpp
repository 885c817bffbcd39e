#include "sections.h"

namespace demo {

int run_typical_road() { return 0; }

}  // namespace demo
