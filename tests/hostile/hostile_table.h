// The hostile-input table: every export described once by the kinds of its
// arguments, and the hostile values each kind is tried with. Adding an export
// is one row: its name, the kind of each argument, and a line that calls it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace lptest::hostile {

// What an argument is, which decides its valid value and its hostile ones.
enum class Kind {
  temperature,     // host temperature, degrees Celsius
  pressure,        // host pressure, bar
  real,            // any other real input (a liquid fraction, a value to convert)
  phase_fraction,  // a phase fraction of a stream (0.4 when valid)
  fractions,       // per-component reals, n of them
  composition,     // a stream composition, which the host normalises (and refuses)
  output,          // a real output or output array
  count,           // a component count the procedure can check (against a set or the flowsheet)
  stream_count,    // a parameter procedure's NC or NX, which must be the stream's component count
  extent,          // a count the procedure can only trust (the length of the caller's arrays)
  vapour_count,    // GPL2PW\'s NY: below 1 means "default the vapour"; only min(NX, NY) read
  set_number,      // SETID of an evaluation procedure
  liquid,          // L of an evaluation procedure
  status,          // STATUS
  reserved,        // not read
  deriv,           // DERIV
  leading_dim,     // NDERIV
  eval_icall,      // ICALL of an evaluation procedure (valid: 4)
  param_icall,     // ICALL of a parameter procedure (valid: 1)
  stream,          // the stream descriptor of a parameter procedure
  history,         // W of a parameter procedure
  setno_out,       // SETNO written by a parameter procedure
  logical,         // a 4-byte logical in
  logical_out,     // a 4-byte logical out
  positions,       // 1-based positions in, n of them
  components,      // host component numbers in, n of them
  int_out,         // integer outputs
  unit_set,        // IUOM
  direction,       // IDRCT
  name,            // a character argument (its length passed by value)
  required_text,   // a character argument the call reads (a variant's METHOD, KEYS)
  key_count,       // a variant's NKEYS: bounded, so that no count reads far past KEYS
  relaxation,      // GPL2PF's relaxation switch
  record,          // a property-method record
  value,           // a value to convert
  shown_count,     // how many values a print-out shows (clamped, never refused)
  init_block,      // the host's initialisation block
  selector,        // an integer choice in which every value has a meaning (GPLAWS's MODE)
};

// What a call must do with one hostile value.
enum class Expect {
  refused,       // STATUS 4 (when it has one) and a "-F-" message, outputs untouched
  host_refused,  // STATUS 4 passed on from the host, which printed its own message
  unchanged,     // the documented answer: nothing done, STATUS untouched, no message
  survives,      // no crash, and STATUS 4 only with a message
  finite,        // refused, or done with every real output and stored coefficient a number
};

// One argument's storage: room for 64 reals (the largest array any row
// passes), and the address handed over (null when the hostile value is a
// missing argument).
struct Slot {
  alignas(16) std::array<std::byte, 64 * sizeof(double)> bytes{};
  void* address = nullptr;
  template <class T>
  T* as() const {
    return static_cast<T*>(address);
  }
};

// The arguments of one call, in the export's order.
struct Args {
  std::vector<Slot> slots;
  template <class T>
  T* at(std::size_t i) const {
    return slots[i].as<T>();
  }
};

struct Export {
  std::string name;
  std::vector<Kind> kinds;
  std::function<void(const Args&)> call;
};

// Every export the table knows, with its row. Rows for new exports go here.
const std::vector<Export>& exports();

}  // namespace lptest::hostile
