// The host's option requests and print level.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "localprops/host_services.h"
#include "standin/support.h"
#include "support/internal.h"

namespace {

struct Option {
  int64_t int_value = 0;
  double real_value = 0.0;
  std::string text;
};

// Same bound as the report lines: a benchmark that makes millions of requests
// keeps only the first ones.
constexpr std::size_t kMaxKeptRequests = std::size_t{1} << 20;

std::map<int64_t, Option> default_options() {
  return {
      {18, {0, 0.0, {}}},  {30, {1, 0.0, {}}},  {31, {0, 0.0, {}}},  {33, {0, 1e-4, {}}},
      {34, {0, 1e-8, {}}}, {35, {0, 0.0, {}}},  {36, {0, 1e-8, {}}}, {37, {1, 0.0, {}}},
      {38, {1, 0.0, {}}},  {42, {0, 1e-4, {}}},
  };
}

std::map<int64_t, Option> g_options = default_options();
std::vector<int64_t> g_requests;

void load_defaults() { g_options = default_options(); }

}  // namespace

extern "C" {

int64_t GPIOUT = 0;

void AH_RQST(const int64_t* option, int64_t* int_result, double* real_result, int64_t* flag,
             char* text, size_t text_len) {
  if (option == nullptr) {
    standin::detail::fail(nullptr, "AH_RQST-F-Null option number");
    return;
  }
  if (g_requests.size() < kMaxKeptRequests) g_requests.push_back(*option);
  const auto it = g_options.find(*option);
  const Option none;
  const Option& o = it != g_options.end() ? it->second : none;
  if (int_result != nullptr) *int_result = o.int_value;
  if (real_result != nullptr) *real_result = o.real_value;
  if (flag != nullptr) *flag = it != g_options.end() ? 1 : 0;
  standin::detail::put_host_text(o.text, text, text_len);
}

}  // extern "C"

namespace standin {

void set_option(int64_t number, int64_t int_value, double real_value) {
  Option& o = g_options[number];
  o.int_value = int_value;
  o.real_value = real_value;
}

void set_option_text(int64_t number, const std::string& text) { g_options[number].text = text; }

void reset_options() { load_defaults(); }

const std::vector<int64_t>& option_requests() { return g_requests; }
void clear_option_requests() { g_requests.clear(); }

namespace detail {
void reset_options() {
  load_defaults();
  g_requests.clear();
}
}  // namespace detail

}  // namespace standin
