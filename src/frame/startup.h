// The library's side of the start-up handshake: the handlers the host handed
// over, as the rest of the library uses them.
#pragma once

#include "localprops/handlers.h"

namespace lp {

// The host's print handler, or null when messages go to standard output.
QLXPrintHandler* current_print_handler();

// The current options handler: the host's, the proxy after a registration,
// or null.
QLXOptionsHandler* current_options_handler();

// Chains the host's options handler with the registered fallback: the
// primary answers first, the fallback what the primary leaves (-1).
class ProxyOptionsHandler final : public QLXOptionsHandler {
 public:
  int32_t handleOption(int32_t code, void* a, void* b, void* c) override;

  QLXOptionsHandler* primary = nullptr;
  QLXOptionsHandler* fallback = nullptr;
};

// Back to the state at load: no handlers, the copy all zero, the proxy
// unregistered. For tests, which load the library once for many cases.
void reset_startup_state();

}  // namespace lp
