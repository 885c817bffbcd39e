// The host's option requests and print level. A production host answers an
// option request from a table indexed by the option number; the stand-in does
// the same for the numbers a host uses, so that the evaluation procedures'
// option check costs here what it would cost there.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "localprops/host_services.h"
#include "standin/support.h"
#include "support/internal.h"

namespace {

struct Option {
  bool known = false;
  int64_t int_value = 0;
  double real_value = 0.0;
  std::string text;
};

// Option numbers below this sit in a flat table; any other number a test sets
// goes to a map, which only such numbers ever reach.
constexpr int64_t kFlatOptions = 128;

// The requests are kept for tests in a fixed log: the first kKeptRequests
// since the last clear. A long dynamic run makes millions of requests, and the
// host's memory must not grow with them.
constexpr std::size_t kKeptRequests = 4096;

// A flat option's answer as AH_RQST hands it out, in four words; `plain`
// when the option has no text, so that the answer's text is all blanks. An
// option never set answers as unknown: zeros, flag 0, no text.
struct QuickAnswer {
  int64_t int_value = 0;
  double real_value = 0.0;
  int64_t flag = 0;
  int64_t plain = 1;
};

struct Options {
  std::array<Option, kFlatOptions> flat;
  std::map<int64_t, Option> other;
  std::array<QuickAnswer, kFlatOptions> quick;

  static bool is_flat(int64_t number) { return number >= 0 && number < kFlatOptions; }

  const Option* find_other(int64_t number) const {
    const auto it = other.find(number);
    return it != other.end() ? &it->second : nullptr;
  }

  Option& entry(int64_t number) {
    Option& o = is_flat(number) ? flat[static_cast<std::size_t>(number)] : other[number];
    o.known = true;
    return o;
  }

  // After every change of an option: its quick answer follows.
  void changed(int64_t number) {
    if (!is_flat(number)) return;
    const Option& o = flat[static_cast<std::size_t>(number)];
    quick[static_cast<std::size_t>(number)] = {o.int_value, o.real_value, o.known ? 1 : 0,
                                               o.text.empty() ? 1 : 0};
  }
};

Options default_options() {
  struct Default {
    int64_t number;
    int64_t int_value;
    double real_value;
  };
  constexpr Default kDefaults[] = {
      {18, 0, 0.0}, {30, 1, 0.0},  {31, 0, 0.0}, {33, 0, 1e-4}, {34, 0, 1e-8},
      {35, 0, 0.0}, {36, 0, 1e-8}, {37, 1, 0.0}, {38, 1, 0.0},  {42, 0, 1e-4},
  };
  Options options;
  for (const Default& d : kDefaults) {
    Option& o = options.entry(d.number);
    o.int_value = d.int_value;
    o.real_value = d.real_value;
    options.changed(d.number);
  }
  return options;
}

Options g_options = default_options();

struct RequestLog {
  std::array<int64_t, kKeptRequests> numbers;
  std::size_t count = 0;
};
RequestLog g_requests;

void load_defaults() { g_options = default_options(); }

const Option kUnknown;

// The option's text into the caller's character argument, blank-padded or
// cut, as put_host_text does.
[[gnu::noinline]] void put_option_text(const std::string& value, char* text, std::size_t length) {
  const std::size_t kept = std::min(value.size(), length);
  if (kept > 0) std::memcpy(text, value.data(), kept);
  std::memset(text + kept, ' ', length - kept);
}

[[gnu::noinline, gnu::cold]] void fail_null_option() {
  standin::detail::fail(nullptr, "AH_RQST-F-Null option number");
}

// Any request, whatever the option's text and the argument's length.
[[gnu::noinline]] void answer(int64_t number, int64_t* int_result, double* real_result,
                              int64_t* flag, char* text, std::size_t length) {
  const Option* found = Options::is_flat(number) ? &g_options.flat[static_cast<std::size_t>(number)]
                                                 : g_options.find_other(number);
  const Option& o = found != nullptr ? *found : kUnknown;
  if (int_result != nullptr) *int_result = o.int_value;
  if (real_result != nullptr) *real_result = o.real_value;
  if (flag != nullptr) *flag = o.known ? 1 : 0;
  if (text != nullptr) put_option_text(o.text, text, length);
}

}  // namespace

extern "C" {

int64_t GPIOUT = 0;

// Evaluation procedures ask for their tolerances at every comparison, so the
// usual request (a number of the flat table, no text, a short character
// argument) is answered without a call and without touching the stack; every
// other one goes to the general answer.
void AH_RQST(const int64_t* option, int64_t* int_result, double* real_result, int64_t* flag,
             char* text, size_t text_len) {
  if (option == nullptr) [[unlikely]] {
    fail_null_option();
    return;
  }
  const int64_t number = *option;
  if (g_requests.count < kKeptRequests) g_requests.numbers[g_requests.count++] = number;
  const QuickAnswer* q =
      Options::is_flat(number) ? &g_options.quick[static_cast<std::size_t>(number)] : nullptr;
  if (q == nullptr || q->plain == 0 || text == nullptr || text_len - 8 > 8) [[unlikely]] {
    answer(number, int_result, real_result, flag, text, text_len);
    return;
  }
  const int64_t int_value = q->int_value;
  const double real_value = q->real_value;
  const int64_t known = q->flag;
  if (int_result != nullptr) *int_result = int_value;
  if (real_result != nullptr) *real_result = real_value;
  if (flag != nullptr) *flag = known;
  // Blanks from 8 to 16 characters: two overlapping words.
  constexpr char kEight[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(text, kEight, 8);
  std::memcpy(text + text_len - 8, kEight, 8);
}

}  // extern "C"

namespace standin {

void set_option(int64_t number, int64_t int_value, double real_value) {
  Option& o = g_options.entry(number);
  o.int_value = int_value;
  o.real_value = real_value;
  g_options.changed(number);
}

void set_option_text(int64_t number, const std::string& text) {
  g_options.entry(number).text = text;
  g_options.changed(number);
}

void reset_options() { load_defaults(); }

std::vector<int64_t> option_requests() {
  return {g_requests.numbers.begin(),
          g_requests.numbers.begin() + static_cast<std::ptrdiff_t>(g_requests.count)};
}
void clear_option_requests() { g_requests.count = 0; }

namespace detail {
void reset_options() {
  load_defaults();
  g_requests.count = 0;
}
}  // namespace detail

}  // namespace standin
