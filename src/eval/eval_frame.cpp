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

const CoefficientArray* open(const Procedure& procedure, const Call& call) {
  if ((CheckLocalPropertyOptions() & 1) == 0) {
    if (call.status != nullptr) *call.status = 4;
    return nullptr;
  }
  if (call.status == nullptr || call.setid == nullptr || call.icall == nullptr) {
    return fail(procedure, call.status, "Required argument missing");
  }
  const LocalParameterSet* set = find_parameter_set(*call.setid);
  if (set == nullptr) return fail(procedure, call.status, "Parameter set number not defined");
  const auto& data = (*set)[procedure.component];
  if (!data || data->phases() < procedure.min_phases ||
      data->components() < procedure.min_components ||
      data->coefficients() < procedure.coefficients) {
    print_message(-1, procedure.missing);
    *call.status = 4;
    return nullptr;
  }
  return &*data;
}

bool present(const Procedure& procedure, int64_t* status, std::initializer_list<const void*> args) {
  for (const void* arg : args) {
    if (arg == nullptr) {
      fail(procedure, status, "Required argument missing");
      return false;
    }
  }
  return true;
}

bool check(const Procedure& procedure, const Call& call, const CoefficientArray& data,
           const Guard& guard) {
  if (guard.liquid != nullptr && (*guard.liquid < 1 || *guard.liquid > data.phases())) {
    fail(procedure, call.status, "Liquid phase number not in data set");
    return false;
  }
  if (guard.count != nullptr) {
    if (*guard.count < 0) {
      fail(procedure, call.status, "Negative number of components");
      return false;
    }
    if (*guard.count > data.components()) {
      fail(procedure, call.status, "More components than in data set");
      return false;
    }
  }
  if (wants_derivatives(*call.icall) && guard.rows > 0) {
    if (call.nderiv == nullptr || call.deriv == nullptr) {
      fail(procedure, call.status, "Required argument missing");
      return false;
    }
    if (*call.nderiv < guard.rows) {
      fail(procedure, call.status, "Derivative array leading dimension too small");
      return false;
    }
  }
  return true;
}

std::optional<Work> begin(const Procedure& procedure, const Call& call, const Guard& guard,
                          std::initializer_list<const void*> inputs, const void* output) {
  const CoefficientArray* data = open(procedure, call);
  if (data == nullptr) return std::nullopt;
  const int64_t icall = *call.icall;
  const bool value = wants_value(icall);
  const bool derivatives = wants_derivatives(icall);
  if (!value && !derivatives) return std::nullopt;
  if (!present(procedure, call.status, inputs)) return std::nullopt;
  if (value && !present(procedure, call.status, {output})) return std::nullopt;
  if (!check(procedure, call, *data, guard)) return std::nullopt;
  Work work{data, value, std::nullopt};
  if (derivatives && guard.rows > 0) work.deriv.emplace(call.deriv, *call.nderiv);
  return work;
}

}  // namespace lp::eval
