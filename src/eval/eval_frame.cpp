#include "eval/eval_frame.h"

#include <string>

#include "frame/message.h"
#include "frame/option_check.h"

namespace lp::eval {

const CoefficientArray* fail(const Procedure& procedure, int64_t* status, std::string_view what) {
  std::string text;
  text.reserve(procedure.model.size() + 3 + what.size());
  text.append(procedure.model).append("-F-").append(what);
  print_message(-1, text);
  if (status != nullptr) *status = 4;
  return nullptr;
}

void fail_options(int64_t* status) {
  if (status != nullptr) *status = 4;
}

void fail_missing(const Procedure& procedure, int64_t* status) {
  print_message(-1, procedure.missing);
  if (status != nullptr) *status = 4;
}

}  // namespace lp::eval
