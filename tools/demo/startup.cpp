// Stage 1: the start-up handshake a host performs after loading the library,
// then the host option check, once with the stand-in's default solver options
// and once with a configuration the local models cannot serve.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "localprops/eval.h"
#include "localprops/frame.h"
#include "localprops/handlers.h"
#include "sections.h"
#include "standin/support.h"

namespace demo {
namespace {

// The demo's print handler: shows each line as the host would, and keeps the
// lines of the current stage so the stage can check what it was told.
class DemoPrintHandler final : public QLXPrintHandler {
 public:
  void printLine(const char* line) override {
    std::printf("    | %s\n", line);
    lines.emplace_back(line);
  }
  int32_t endMessage(int32_t unit) override {
    ++messages;
    last_unit = unit;
    return 0;
  }

  std::vector<std::string> lines;
  int messages = 0;
  int32_t last_unit = 0;
};

// What the host answers to requests its own options handler does not know.
class DemoFallbackOptions final : public QLXOptionsHandler {
 public:
  int32_t handleOption(int32_t, void*, void*, void*) override { return 0; }
};

// The library keeps pointers to both for as long as it is loaded.
DemoPrintHandler g_printer;
DemoFallbackOptions g_fallback;

std::string joined(const std::vector<int64_t>& numbers) {
  std::string text;
  for (const int64_t n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
  return text;
}

bool expect(bool ok, const char* what) {
  if (!ok) std::printf("  UNEXPECTED: %s\n", what);
  return ok;
}

bool handshake() {
  std::printf("Start-up handshake\n");
  const LPInitializationBlock block{2, static_cast<QLXPrintHandler*>(&g_printer), nullptr, 0};
  const int64_t accepted = QDInitialize(&block);
  std::printf("  QDInitialize (version 2, the demo's print handler, no options handler): %lld\n",
              static_cast<long long>(accepted));
  const int64_t first = RegisterDummyOptionsHandler(static_cast<QLXOptionsHandler*>(&g_fallback));
  std::printf("  RegisterDummyOptionsHandler (the demo's fallback): %lld (%s)\n",
              static_cast<long long>(first),
              first == 1 ? "no options handler before" : "behind the host's handler");
  const LPInitializationBlock* copy = GetDLLInitializationData();
  const bool ours = copy->print_handler == static_cast<QLXPrintHandler*>(&g_printer);
  const bool proxied = copy->options_handler != nullptr &&
                       copy->options_handler != static_cast<QLXOptionsHandler*>(&g_fallback);
  std::printf("  library's copy of the block: version %lld, print handler %s, options handler %s\n",
              static_cast<long long>(copy->version & 0xffffffff),
              ours ? "the demo's" : "NOT the demo's",
              proxied ? "the library's proxy" : "NOT the proxy");
  return expect(accepted == 1, "block refused") && expect(first == 1, "registration refused") &&
         expect(ours && proxied && copy->version == 2, "wrong copy of the block");
}

// Every evaluation procedure runs the option check before anything else. No
// parameter set exists yet, so even an allowed call stops at the set lookup.
struct CheckOutcome {
  int64_t status = 0;
  std::vector<int64_t> options_asked;
  std::vector<std::string> lines;
};

CheckOutcome evaluate_once() {
  g_printer.lines.clear();
  standin::clear_option_requests();
  const double x[1] = {1.0};
  const int64_t n = 1;
  const double setid = 1.0;
  double mw = 0.0;
  CheckOutcome outcome;
  double deriv[1] = {0.0};
  const int64_t nderiv = 1;
  const int64_t icall = 0;
  GPP0WX(x, &n, &setid, &mw, &outcome.status, nullptr, deriv, &nderiv, nullptr, &icall);
  outcome.options_asked = standin::option_requests();
  outcome.lines = g_printer.lines;
  return outcome;
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool option_check() {
  std::printf("Host option check (through GPP0WX)\n");
  standin::reset_options();
  std::printf("  default options: tearing 1, update method 1, integrator 1, option 18 = 0\n");
  const CheckOutcome allowed = evaluate_once();
  std::printf("  options asked: %s; STATUS %lld\n", joined(allowed.options_asked).c_str(),
              static_cast<long long>(allowed.status));
  bool refused_message = false;
  for (const std::string& line : allowed.lines) refused_message |= starts_with(line, "Error - ");
  std::printf(
      "  -> local properties allowed; the call went on to look for set 1, which no\n"
      "     parameter procedure has created yet\n");

  standin::set_option(37, 5);
  standin::set_option(18, 4);
  std::printf("  refused configuration: integrator 5 with option 18 = 4\n");
  const CheckOutcome refused = evaluate_once();
  std::printf("  options asked: %s; STATUS %lld\n", joined(refused.options_asked).c_str(),
              static_cast<long long>(refused.status));
  standin::reset_options();

  const std::vector<std::string> expected = {
      "Error - You cannot use the Gear (11.1) integrator with local properties because ",
      "it does not support tearing, please select another integration method"};
  const bool refusal_printed = refused.lines == expected && g_printer.last_unit == -1;
  std::printf("  -> local properties refused: %s\n",
              refusal_printed ? "the message above, as an error" : "WITHOUT the expected message");

  return expect(allowed.options_asked == std::vector<int64_t>{30, 38, 37},
                "default options asked differently") &&
         expect(!refused_message, "the default options were refused") &&
         expect(refused.status == 4, "refused call did not fail") &&
         expect(refused.options_asked == std::vector<int64_t>{30, 38, 37, 18},
                "refused options asked differently") &&
         expect(refusal_printed, "refusal message");
}

}  // namespace

int run_startup() {
  std::printf("== Stage 1: library start-up and host option check ==\n");
  const bool ok = handshake() && option_check();
  std::printf("%s\n", ok ? "Stage 1 done." : "Stage 1 FAILED.");
  return ok ? 0 : 1;
}

}  // namespace demo
