#include "flowsheet.h"

#include "messages.h"
#include "standin/props.h"
#include "standin/support.h"

namespace column {
namespace {

// Host options of the change measure (option 31 is 0: the plain pair).
constexpr int64_t kRelativeTolerance = 33, kAbsoluteTolerance = 34;

}  // namespace

Flowsheet set_up_flowsheet(const Design& design, ChangeTolerance tolerance) {
  install_print_handler();
  Flowsheet f;
  f.stream = standin::props::make_stream(design.ids, standin::props::Method::PengRobinson);
  // Host component numbers follow the design's order, starting at 1.
  for (int i = 1; i <= design.components(); ++i) f.components.push_back(i);
  set_change_tolerance(tolerance);
  return f;
}

void set_change_tolerance(ChangeTolerance tolerance) {
  standin::set_option(kRelativeTolerance, 0, tolerance.relative);
  standin::set_option(kAbsoluteTolerance, 0, tolerance.absolute);
}

}  // namespace column
