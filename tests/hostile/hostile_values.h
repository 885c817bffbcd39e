// The values every argument kind is tried with: the valid one, and the
// hostile ones with what a call must do with each. Shared by the hostile-call
// test and the protocol fuzzer.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "hostile_table.h"
#include "localprops/frame.h"

namespace lptest::hostile {

constexpr int64_t kComponents = 3;
constexpr int64_t kLd = 8;
constexpr int64_t kStatusBefore = 7;
constexpr double kOutputBefore = -999.0;
constexpr int64_t kIntOutBefore = 77;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// What the valid arguments refer to.
struct Context {
  double set = 0.0;
  int64_t stream = 0;
  int64_t* record = nullptr;
  LPInitializationBlock* block = nullptr;
};

// One hostile value: its label, how it changes the slot (none: no address),
// and what the call must do with it.
struct Hostile {
  std::string label;
  std::function<void(Slot&)> apply;  // empty: a missing argument
  Expect expect;
};

// The valid value of an argument.
void set_valid(Kind kind, Slot& slot, const Context& c);

std::vector<Hostile> hostile_values(Kind kind);

bool is_output(Kind kind);

// A set holding every component an evaluation procedure needs, with
// coefficients that give finite answers.
double make_evaluation_set();

}  // namespace lptest::hostile
