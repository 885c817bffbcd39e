// Returns the whole stand-in support library and data manager to its state
// at load.
#include "standin/support.h"
#include "support/internal.h"

namespace standin {

void reset() {
  detail::reset_components();
  detail::reset_options();
  detail::reset_reports();
  detail::reset_data_manager();
}

}  // namespace standin
