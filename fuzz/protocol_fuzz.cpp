// libFuzzer target for the host interface as a whole: a fuzzed sequence of
// calls to every export, through the hostile-input table's rows. Each
// argument of each call is its valid value, one of its hostile values, or a
// fuzzed value of its kind; the history vector of each call site and the set
// numbers the parameter procedures hand back persist from call to call, so
// that the fuzzer reaches the call-mode sequences (create, initialising call,
// refit, release) with bad values in between; each sequence runs at a fuzzed
// print level and with fuzzed host options (tolerances, the switches that
// allow local properties). Any crash, sanitizer report or
// escaped exception is a finding, and so is STATUS 4 without a printed
// message.
//
// What the fuzzer never varies: the lengths a procedure can only trust (the
// extent of the caller's arrays, kept within the storage handed over) and
// leading dimensions beyond that storage, since no library can tell those
// from the truth.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/plex.h"
#include "hostile/hostile_table.h"
#include "hostile/hostile_values.h"
#include "localprops/frame.h"
#include "localprops/handlers.h"
#include "localprops/host_services.h"
#include "localprops/params.h"
#include "standin/props.h"
#include "standin/support.h"

namespace {

using lptest::hostile::Args;
using lptest::hostile::Context;
using lptest::hostile::Export;
using lptest::hostile::Kind;
using lptest::hostile::Slot;

class Log final : public QLXPrintHandler {
 public:
  void printLine(const char*) override {}
  int32_t endMessage(int32_t unit) override {
    if (unit == -1) ++errors;
    return 0;
  }
  int errors = 0;
};

Log log_handler;

struct Setup {
  Context context;
  LPInitializationBlock block{};
  Setup() {
    standin::reset();
    standin::set_report_quiet(true);
    block = {1, &log_handler, nullptr, 0};
    QDInitialize(&block);
    context.block = &block;
    context.stream = standin::props::make_stream({"WATER", "METHANE", "PROPANE"});
    context.record = lp::plex::integer_ptr(standin::stream_record_index(context.stream));
  }
};

// Values worth more than a random bit pattern for each family of reals.
constexpr std::array kInterestingReals = {0.0,
                                          -0.0,
                                          1.0,
                                          -1.0,
                                          25.0,
                                          40.0,
                                          -273.15,
                                          -300.0,
                                          1e-300,
                                          1e300,
                                          5000.0,
                                          0.5,
                                          1e-12,
                                          999.0,
                                          lptest::hostile::kNaN,
                                          lptest::hostile::kInf,
                                          -lptest::hostile::kInf};

double fuzzed_real(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.PickValueInArray(kInterestingReals);
  return in.ConsumeFloatingPoint<double>();
}

template <class T>
T* storage(Slot& slot) {
  slot.address = slot.bytes.data();
  return reinterpret_cast<T*>(slot.bytes.data());
}

// The state that outlives one call: what a host keeps between calls.
struct Session {
  std::vector<double> sets;                     // set numbers seen, signed as returned
  std::vector<std::array<double, 64>> history;  // one W per export row
};

double fuzzed_set_number(FuzzedDataProvider& in, const Session& s) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      if (!s.sets.empty()) {
        return s.sets[in.ConsumeIntegralInRange<std::size_t>(0, s.sets.size() - 1)];
      }
      return 1.0;
    case 1:
      return static_cast<double>(in.ConsumeIntegralInRange(-3, 40));
    case 2:
      return static_cast<double>(in.ConsumeIntegralInRange(1, 40)) +
             in.ConsumeProbability<double>();
    default:
      return fuzzed_real(in);
  }
}

// A fuzzed value of the argument's kind; false when the kind has none that
// is safe to hand over (its valid value stays).
bool set_fuzzed(Kind kind, Slot& slot, FuzzedDataProvider& in, const Session& s) {
  switch (kind) {
    case Kind::temperature:
    case Kind::pressure:
    case Kind::real:
    case Kind::phase_fraction:
    case Kind::value:
      *storage<double>(slot) = fuzzed_real(in);
      return true;
    case Kind::fractions:
    case Kind::composition: {
      double* v = storage<double>(slot);
      for (int i = 0; i < lptest::hostile::kComponents; ++i) v[i] = fuzzed_real(in);
      return true;
    }
    case Kind::count:
    case Kind::stream_count:
      *storage<int64_t>(slot) = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(-2, 6)
                                                 : in.ConsumeIntegral<int64_t>();
      return true;
    case Kind::extent:
    case Kind::key_count:
      *storage<int64_t>(slot) =
          in.ConsumeIntegralInRange<int64_t>(-2, lptest::hostile::kComponents);
      return true;
    case Kind::vapour_count:
      *storage<int64_t>(slot) =
          in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(-3, lptest::hostile::kComponents)
                           : in.ConsumeIntegral<int64_t>();
      return true;
    case Kind::shown_count:
    case Kind::selector:
    case Kind::status:
    case Kind::relaxation:
      *storage<int64_t>(slot) = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(-2, 4)
                                                 : in.ConsumeIntegral<int64_t>();
      return true;
    case Kind::set_number:
      *storage<double>(slot) = fuzzed_set_number(in, s);
      return true;
    case Kind::liquid:
      *storage<int64_t>(slot) = in.ConsumeIntegralInRange<int64_t>(-1, 3);
      return true;
    case Kind::leading_dim:
      *storage<int64_t>(slot) = in.ConsumeIntegralInRange<int64_t>(-1, lptest::hostile::kLd);
      return true;
    case Kind::eval_icall:
    case Kind::param_icall:
      *storage<int64_t>(slot) = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(-1, 5)
                                                 : in.ConsumeIntegral<int64_t>();
      return true;
    case Kind::stream:
      if (in.ConsumeBool()) return false;
      *storage<int64_t>(slot) = in.ConsumeIntegral<int64_t>();
      return true;
    case Kind::logical:
      *storage<int32_t>(slot) = in.ConsumeIntegral<int32_t>();
      return true;
    case Kind::positions:
    case Kind::components: {
      int64_t* v = storage<int64_t>(slot);
      for (int i = 0; i < lptest::hostile::kComponents; ++i) {
        v[i] = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(-1, 5)
                                : in.ConsumeIntegral<int64_t>();
      }
      return true;
    }
    case Kind::unit_set:
    case Kind::direction:
      *storage<int32_t>(slot) = in.ConsumeIntegralInRange<int32_t>(-1, 3);
      return true;
    case Kind::name:
    case Kind::required_text: {
      char* text = storage<char>(slot);
      for (int i = 0; i < 16; ++i) text[i] = static_cast<char>(in.ConsumeIntegral<uint8_t>());
      return true;
    }
    case Kind::history: {
      // What a host may do to a call site's history between calls: mark it
      // for an initialising call, clear it, or point it at another set.
      double* w = storage<double>(slot);
      switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
          w[0] = 999.0;
          break;
        case 1:
          w[1] = fuzzed_set_number(in, s);
          break;
        case 2:
          w[in.ConsumeIntegralInRange(0, 19)] = fuzzed_real(in);
          break;
        default:
          std::fill(w, w + 64, 0.0);
          break;
      }
      return true;
    }
    case Kind::output:
    case Kind::deriv:
    case Kind::setno_out:
    case Kind::int_out:
    case Kind::logical_out:
    case Kind::reserved:
    case Kind::record:
    case Kind::init_block:
      return false;
  }
  return false;
}

void remember_set(double value, Session& s) {
  if (std::isfinite(value) && value != 0.0 && s.sets.size() < 64) s.sets.push_back(value);
}

// The call's arguments, for the report of a finding.
void describe(const Export& e, const Args& args) {
  for (std::size_t i = 0; i < e.kinds.size(); ++i) {
    const Slot& slot = args.slots[i];
    if (slot.address == nullptr) {
      std::fprintf(stderr, "  %zu: null\n", i + 1);
      continue;
    }
    double real = 0.0;
    int64_t integer = 0;
    std::memcpy(&real, slot.address, sizeof real);
    std::memcpy(&integer, slot.address, sizeof integer);
    std::fprintf(stderr, "  %zu: kind %d, as real %.17g, as integer %lld\n", i + 1,
                 static_cast<int>(e.kinds[i]), real, static_cast<long long>(integer));
  }
}

void one_call(const Export& e, std::size_t row, FuzzedDataProvider& in, Session& s,
              const Context& c) {
  Args args;
  args.slots.resize(e.kinds.size());
  for (std::size_t i = 0; i < e.kinds.size(); ++i) {
    const Kind kind = e.kinds[i];
    Slot& slot = args.slots[i];
    lptest::hostile::set_valid(kind, slot, c);
    if (kind == Kind::history) {
      std::memcpy(slot.bytes.data(), s.history[row].data(), sizeof(double) * 64);
    }
    if (kind == Kind::set_number && !s.sets.empty() && in.ConsumeBool()) {
      *storage<double>(slot) = s.sets[in.ConsumeIntegralInRange<std::size_t>(0, s.sets.size() - 1)];
    }
    switch (in.ConsumeIntegralInRange(0, 5)) {
      case 0: {
        const auto hostile = lptest::hostile::hostile_values(kind);
        if (hostile.empty()) break;
        const auto& h = hostile[in.ConsumeIntegralInRange<std::size_t>(0, hostile.size() - 1)];
        if (h.apply) {
          h.apply(slot);
        } else {
          slot.address = nullptr;
        }
        break;
      }
      case 1:
      case 2:
        set_fuzzed(kind, slot, in, s);
        break;
      default:
        break;  // valid
    }
  }
  // STATUS is in/out: only a call that sets 4 has failed.
  std::vector<int64_t> status_before(e.kinds.size(), 0);
  for (std::size_t i = 0; i < e.kinds.size(); ++i) {
    if (e.kinds[i] == Kind::status && args.slots[i].address != nullptr) {
      status_before[i] = *args.at<int64_t>(i);
    }
  }
  log_handler.errors = 0;
  standin::clear_report_lines();
  e.call(args);
  for (std::size_t i = 0; i < e.kinds.size(); ++i) {
    const Kind kind = e.kinds[i];
    const Slot& slot = args.slots[i];
    if (slot.address == nullptr) continue;
    if (kind == Kind::history) {
      std::memcpy(s.history[row].data(), slot.bytes.data(), sizeof(double) * 64);
      remember_set(s.history[row][1], s);
    } else if (kind == Kind::setno_out) {
      remember_set(*args.at<double>(i), s);
    } else if (kind == Kind::status && *args.at<int64_t>(i) == 4 && status_before[i] != 4 &&
               log_handler.errors == 0) {
      // A failure must say why; the host's own refusals (a stream or a
      // composition it cannot take) are reported by the host, so only the
      // library's procedures are held to it here.
      const auto& lines = standin::report_lines();
      const bool host_said = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("-F-") != std::string::npos;
      });
      if (!host_said) {
        std::fprintf(stderr, "%s: STATUS 4 without a message\n", e.name.c_str());
        describe(e, args);
        __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Setup setup;
  static const std::vector<Export>& rows = lptest::hostile::exports();
  FuzzedDataProvider in(data, size);
  // The host's side of the run: its print level and the options the library
  // asks for, as a host's user may have set them.
  standin::reset_options();
  GPIOUT = in.ConsumeIntegralInRange<int64_t>(-1, 3);
  while (in.ConsumeBool()) {
    constexpr std::array<int64_t, 10> kOptions = {18, 30, 31, 33, 34, 35, 36, 37, 38, 42};
    const int64_t number = in.PickValueInArray(kOptions);
    const int64_t int_value = in.ConsumeIntegralInRange<int64_t>(-1, 3);
    standin::set_option(number, int_value, fuzzed_real(in));
  }
  Session s;
  s.history.assign(rows.size(), {});
  setup.context.set = lptest::hostile::make_evaluation_set();
  s.sets.push_back(setup.context.set);
  for (int calls = 0; calls < 24 && in.remaining_bytes() > 0; ++calls) {
    const auto row = in.ConsumeIntegralInRange<std::size_t>(0, rows.size() - 1);
    one_call(rows[row], row, in, s, setup.context);
  }
  // Every input starts from an empty table, as after a host's release.
  const double t = 40.0, p = 1.0, z[3] = {1, 1, 1};
  const int64_t nc = 3, release = 2;
  double setno = 0.0, w[20] = {};
  int64_t status = 0;
  GPLLPR(&t, &p, z, &nc, &setno, &status, &setup.context.stream, w, nullptr, &release);
  standin::props::clear_messages();
  return 0;
}
