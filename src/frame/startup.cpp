// Start-up entries: the host's initialisation block, its handlers and the
// options-handler chain.
//
// Nothing here runs at load or unload: the only module entry is the DLL's
// (dll_entry.cpp), which asks not to be told of threads.
#include "frame/startup.h"

#include <cstdint>
#include <cstring>

#include "exports/export.h"
#include "frame/message.h"
#include "localprops/frame.h"

namespace lp {
namespace {

constexpr std::size_t kWordSize = 8;

struct StartupState {
  LPInitializationBlock copy{};
  QLXPrintHandler* print_handler = nullptr;
  QLXOptionsHandler* options_handler = nullptr;
  ProxyOptionsHandler proxy;
  bool proxy_registered = false;
};

StartupState& state() {
  static StartupState s;
  return s;
}

// The host's block is read word by word: a version-1 block may be shorter
// than LPInitializationBlock.
int64_t read_word(const void* block, std::size_t index) {
  int64_t word = 0;
  std::memcpy(&word, static_cast<const unsigned char*>(block) + index * kWordSize, kWordSize);
  return word;
}

void* read_pointer(const void* block, std::size_t index) {
  void* pointer = nullptr;
  std::memcpy(&pointer, static_cast<const unsigned char*>(block) + index * kWordSize,
              sizeof pointer);
  return pointer;
}

// The version lives in the low half of word 0; the high half is the host's.
int32_t version_of(int64_t word) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(word) & 0xffffffffu));
}

int64_t with_version(int64_t word, int32_t version) {
  const uint64_t high = static_cast<uint64_t>(word) & 0xffffffff00000000u;
  return static_cast<int64_t>(high | static_cast<uint32_t>(version));
}

}  // namespace

QLXPrintHandler* current_print_handler() { return state().print_handler; }

QLXOptionsHandler* current_options_handler() { return state().options_handler; }

int32_t ProxyOptionsHandler::handleOption(int32_t code, void* a, void* b, void* c) {
  int32_t result = -1;
  if (primary != nullptr) {
    result = primary->handleOption(code, a, b, c);
    if (result != -1) return result;
  }
  if (fallback == nullptr) return result;
  return fallback->handleOption(code, a, b, c);
}

void reset_startup_state() {
  StartupState& s = state();
  s.copy = LPInitializationBlock{};
  s.print_handler = nullptr;
  s.options_handler = nullptr;
  s.proxy.primary = nullptr;
  s.proxy.fallback = nullptr;
  s.proxy_registered = false;
}

}  // namespace lp

namespace lp {
namespace {

// A refused block changes nothing; the message goes wherever messages went
// before (standard output when no handler was ever accepted). Reporting must
// not decide the result, so whatever the printer throws stays here.
int64_t refuse_block(const int32_t* version) noexcept {
  try {
    if (version == nullptr) {
      print_message(-1, "QDInitialize-F-No initialization data");
    } else {
      static constexpr char kText[] = "QDInitialize-F-Initialization data version %d not supported";
      const int32_t unit = -1;
      SuPrintByRef(&unit, kText, version, version, version, version, version, sizeof kText - 1);
    }
  } catch (...) {
  }
  return 0;
}

}  // namespace
}  // namespace lp

LP_EXPORT int64_t QDInitialize(const void* block) {
  if (block == nullptr) return lp::refuse_block(nullptr);
  const int64_t word0 = lp::read_word(block, 0);
  const int32_t version = lp::version_of(word0);
  if (version < 1 || version > 3) return lp::refuse_block(&version);

  lp::StartupState& s = lp::state();
  s.print_handler = static_cast<QLXPrintHandler*>(lp::read_pointer(block, 1));
  s.options_handler = static_cast<QLXOptionsHandler*>(lp::read_pointer(block, 2));
  s.copy.version = word0;
  s.copy.print_handler = s.print_handler;
  s.copy.options_handler = s.options_handler;
  if (version >= 2) s.copy.host_word = lp::read_word(block, 3);
  return 1;
}

LP_EXPORT LPInitializationBlock* GetDLLInitializationData(void) { return &lp::state().copy; }

LP_EXPORT int64_t RegisterDummyOptionsHandler(void* handler) {
  lp::StartupState& s = lp::state();
  // The proxy is one object: a second registration would make it its own
  // primary and send every request round in a circle.
  if (s.proxy_registered) {
    try {
      lp::print_message(-1,
                        "RegisterDummyOptionsHandler-F-An options handler is already registered; "
                        "this registration is refused");
    } catch (...) {
      // Refusing must not depend on the message getting out.
    }
    return 0;
  }
  const bool had_handler = s.options_handler != nullptr;
  s.proxy.primary = s.options_handler;
  s.proxy.fallback = static_cast<QLXOptionsHandler*>(handler);
  s.proxy_registered = true;
  s.options_handler = &s.proxy;
  s.copy.options_handler = &s.proxy;
  if (!had_handler && lp::version_of(s.copy.version) == 0) {
    s.copy.version = lp::with_version(s.copy.version, 1);
  }
  return had_handler ? 0 : 1;
}
