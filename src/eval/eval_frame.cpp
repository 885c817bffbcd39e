#include "eval/eval_frame.h"

#include "frame/message.h"
#include "frame/option_check.h"

namespace lp::eval {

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
