// What every evaluation procedure shares: the host option check, finding the
// set, the presence test of the model's component, the guards on the caller's
// arguments, the meaning of ICALL, and the failure pattern (STATUS 4 and a
// message, outputs and DERIV untouched).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "eval/deriv_view.h"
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
const CoefficientArray* fail(const Procedure& procedure, int64_t* status, std::string_view what);

// Steps 1 to 3 of every evaluation: option check, lookup, presence. Returns
// the component to evaluate, or nullptr when the call has failed (STATUS 4 and
// the message printed). A procedure that only needs these steps (ICALL other
// than 0, 3, 4) stops after them.
const CoefficientArray* open(const Procedure& procedure, const Call& call);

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
bool check(const Procedure& procedure, const Call& call, const CoefficientArray& data,
           const Guard& guard);

// False (after failing the call) when one of the pointers the call reads or
// writes is null.
bool present(const Procedure& procedure, int64_t* status, std::initializer_list<const void*> args);

// An array argument of n values: only needed when n > 0.
inline const void* array_argument(const void* array, const int64_t* n) {
  return n != nullptr && *n <= 0 ? static_cast<const void*>(n) : array;
}

// What an accepted call asks for.
struct Work {
  const CoefficientArray* data;
  bool value;
  std::optional<DerivView> deriv;
  const DerivView* derivatives() const { return deriv ? &*deriv : nullptr; }
};

// The whole frame: open, stop quietly for an ICALL that asks for nothing,
// then the presence of the inputs (and of the output when the value is
// wanted) and the guards. nullopt when there is nothing (more) to do.
std::optional<Work> begin(const Procedure& procedure, const Call& call, const Guard& guard,
                          std::initializer_list<const void*> inputs, const void* output);

// Runs an exported procedure's body so that no exception reaches the host.
template <class Body>
void guarded(const Procedure& procedure, int64_t* status, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    try {
      fail(procedure, status, "Unexpected internal error");
    } catch (...) {
      if (status != nullptr) *status = 4;
    }
  }
}

}  // namespace lp::eval
