#include "sections.h"

namespace demo {

int run_startup() { return 0; }

}  // namespace demo
