#include "eval/eval_frame.h"

#include "eval/simd.h"
#include "frame/message.h"
#include "frame/option_check.h"

namespace lp::eval {

namespace {
// The vector kernels are chosen on first use; choosing them while the library
// loads means no two threads of a host that evaluates in parallel can race
// to make that first choice.
[[maybe_unused]] const simd::Path kernels_chosen_at_load = simd::active_path();
}  // namespace

// Composed in fixed storage: this is also the path out of an exhausted heap.
const CoefficientArray* fail(const Procedure& procedure, int64_t* status, std::string_view what) {
  if (status != nullptr) *status = 4;
  MessageText text(procedure.model);
  text.append("-F-").append(what);
  print_message(-1, text.view());
  return nullptr;
}

void fail_options(int64_t* status) {
  if (status != nullptr) *status = 4;
}

void fail_missing(const Procedure& procedure, int64_t* status) {
  if (status != nullptr) *status = 4;
  print_message(-1, procedure.missing);
}

}  // namespace lp::eval
