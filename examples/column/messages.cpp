/*
 * A single file-scope HostPrinter receives the library's output through the QLXPrintHandler
 * interface. It echoes each line unless quiet and gathers the lines into a pending message, which
 * endMessage moves into the latest one. install_print_handler registers that printer with
 * QDInitialize, and the other functions read or reset its shared state.
 */
#include "messages.h"

#include <cstdio>

#include "localprops/frame.h"
#include "localprops/handlers.h"

namespace column {
namespace {

class HostPrinter final : public QLXPrintHandler {
 public:
  void printLine(const char* line) override {
    if (!quiet) std::printf("  [localprops] %s\n", line);
    // Lines are joined by one blank, so the lines "a" and "b" give "a b".
    if (!pending.empty()) pending += ' ';
    pending += line;
  }
  int32_t endMessage(int32_t /*unit*/) override {
    last = pending;
    pending.clear();
    return 0;
  }

  bool quiet = false;
  std::string pending, last;
};

HostPrinter printer;

}  // namespace

void install_print_handler() {
  LPInitializationBlock* current = GetDLLInitializationData();
  if (current != nullptr && current->print_handler == static_cast<QLXPrintHandler*>(&printer)) {
    return;
  }
  // Keep whatever options handler the host registered before.
  const LPInitializationBlock block{2, static_cast<QLXPrintHandler*>(&printer),
                                    current != nullptr ? current->options_handler : nullptr, 0};
  QDInitialize(&block);
}

void set_messages_quiet(bool quiet) { printer.quiet = quiet; }

std::string last_library_message() { return printer.last; }

// Clearing the pending lines as well keeps a half-gathered message from prefixing the next one.
void clear_library_message() {
  printer.last.clear();
  printer.pending.clear();
}

}  // namespace column
