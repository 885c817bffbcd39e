// What every evaluation procedure shares: the host option check, finding the
// set, the presence test of the model's component, the guards on the caller's
// arguments, the meaning of ICALL, and the failure pattern (STATUS 4 and a
// message, outputs and DERIV untouched).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "eval/deriv_view.h"
#include "frame/arguments.h"
#include "frame/option_check.h"
#include "store/parameter_set.h"

namespace lp::eval {

// One evaluation procedure as the frame sees it.
struct Procedure {
  std::string_view model;    // model name that starts its messages, e.g. "pKValuesl"
  std::string_view missing;  // the "data not present" message
  Component component;       // the component its model needs
  // Least extents the model reads; a component smaller than this counts as
  // absent rather than being read past its end.
  int64_t min_phases = 1;
  int64_t min_components = 0;
  int64_t coefficients = 1;
};

// ICALL 0 and 4 ask for the value, 3 and 4 for the derivatives.
inline bool wants_value(int64_t icall) { return icall == 0 || icall == 4; }
inline bool wants_derivatives(int64_t icall) { return icall == 3 || icall == 4; }

// The caller's common arguments, as passed.
struct Call {
  const double* setid;
  int64_t* status;
  double* deriv;
  const int64_t* nderiv;
  const int64_t* icall;
};

// Prints "<model>-F-<what>" as an error and sets STATUS 4 (when STATUS is
// there to set). Returns nullptr for the callers' convenience.
[[gnu::cold]] const CoefficientArray* fail(const Procedure& procedure, int64_t* status,
                                           std::string_view what);
// The failures of the frame itself, out of line.
[[gnu::cold]] void fail_options(int64_t* status);
[[gnu::cold]] void fail_missing(const Procedure& procedure, int64_t* status);

// Steps 1 to 3 of every evaluation: option check, lookup, presence. Returns
// the component to evaluate, or nullptr when the call has failed (STATUS 4 and
// the message printed). A procedure that only needs these steps (ICALL other
// than 0, 3, 4) stops after them.
[[gnu::always_inline]] inline const CoefficientArray* open(const Procedure& procedure,
                                                           const Call& call);

// Guards once the component is known and ICALL asks for work: the liquid
// phase L within the component's phases (when `liquid` is given), the count N
// not negative and within the component's components (when `count` is given),
// and NDERIV/DERIV able to hold `rows` rows when derivatives are wanted.
// Returns false after failing the call.
struct Guard {
  const int64_t* liquid = nullptr;
  const int64_t* count = nullptr;
  int64_t rows = 1;  // rows of DERIV the call writes; 0 writes none
};
// Whether every column of DERIV lies within what a pointer can address: a
// column begins NDERIV·(column − 1) values after the first, and no array
// holds more than PTRDIFF_MAX bytes. No procedure has more columns than its
// count N plus four (T, P, SETID, L).
inline bool addressable(int64_t nderiv, const Guard& guard) {
  constexpr int64_t kMaxValues = PTRDIFF_MAX / static_cast<int64_t>(sizeof(double));
  const int64_t columns = (guard.count != nullptr ? *guard.count : 0) + 4;
  // nderiv·columns + rows within kMaxValues, by a product (not a division,
  // which every call with derivatives would wait for).
  int64_t values = 0;
  return !__builtin_mul_overflow(nderiv, columns, &values) && values <= kMaxValues - guard.rows;
}

[[gnu::always_inline]] inline bool check(const Procedure& procedure, const Call& call,
                                         const CoefficientArray& data, const Guard& guard);

// False (after failing the call) when one of the pointers the call reads or
// writes is null.
[[gnu::always_inline]] inline bool present(const Procedure& procedure, int64_t* status,
                                           std::initializer_list<const void*> args);

using lp::array_argument;

// What an accepted call asks for.
struct Work {
  const CoefficientArray* data;
  bool value;
  bool wants_derivatives;
  DerivView deriv;
  const DerivView* derivatives() const { return wants_derivatives ? &deriv : nullptr; }
};

// The whole frame: open, stop quietly for an ICALL that asks for nothing,
// then the presence of the inputs (and of the output when the value is
// wanted) and the guards. nullopt when there is nothing (more) to do.
// Inlined into each procedure, where the procedure's constants fold into it;
// every failure leaves through an out-of-line call.
[[gnu::always_inline]] inline std::optional<Work> begin(const Procedure& procedure,
                                                        const Call& call, const Guard& guard,
                                                        std::initializer_list<const void*> inputs,
                                                        const void* output);
// The part of begin after open, for a procedure that tries a quicker road
// of its own first: from a call that open accepted, the Work or nullopt as
// begin would give them.
[[gnu::always_inline]] inline std::optional<Work> accept(
    const Procedure& procedure, const Call& call, const CoefficientArray& data, const Guard& guard,
    std::initializer_list<const void*> inputs, const void* output);

// ---- definitions ----

inline const CoefficientArray* open(const Procedure& procedure, const Call& call) {
  if ((CheckLocalPropertyOptions() & 1) == 0) [[unlikely]] {
    fail_options(call.status);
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
    fail_missing(procedure, call.status);
    return nullptr;
  }
  return &*data;
}

inline bool present(const Procedure& procedure, int64_t* status,
                    std::initializer_list<const void*> args) {
  for (const void* arg : args) {
    if (arg == nullptr) {
      fail(procedure, status, "Required argument missing");
      return false;
    }
  }
  return true;
}

inline bool check(const Procedure& procedure, const Call& call, const CoefficientArray& data,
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
    if (!addressable(*call.nderiv, guard)) {
      fail(procedure, call.status, "Derivative array leading dimension too large");
      return false;
    }
  }
  return true;
}

inline std::optional<Work> begin(const Procedure& procedure, const Call& call, const Guard& guard,
                                 std::initializer_list<const void*> inputs, const void* output) {
  const CoefficientArray* data = open(procedure, call);
  if (data == nullptr) return std::nullopt;
  return accept(procedure, call, *data, guard, inputs, output);
}

inline std::optional<Work> accept(const Procedure& procedure, const Call& call,
                                  const CoefficientArray& data, const Guard& guard,
                                  std::initializer_list<const void*> inputs, const void* output) {
  const int64_t icall = *call.icall;
  const bool value = wants_value(icall);
  const bool derivatives = wants_derivatives(icall);
  if (!value && !derivatives) return std::nullopt;
  if (!present(procedure, call.status, inputs)) return std::nullopt;
  if (value && !present(procedure, call.status, {output})) return std::nullopt;
  if (!check(procedure, call, data, guard)) return std::nullopt;
  const bool deriv = derivatives && guard.rows > 0;
  return Work{&data, value, deriv,
              DerivView(deriv ? call.deriv : nullptr, deriv ? *call.nderiv : 0)};
}

// Runs an exported procedure's body so that no exception reaches the host.
// STATUS is set before the message, whose printing cannot fail.
template <class Body>
void guarded(const Procedure& procedure, int64_t* status, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    if (status != nullptr) *status = 4;
    fail(procedure, status, "Unexpected internal error");
  }
}

}  // namespace lp::eval
