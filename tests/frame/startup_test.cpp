// Start-up entries: the initialisation block, the library's copy of it, and
// the options-handler chain behind the proxy.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"

namespace lptest {
namespace {

// One recorded handleOption call; the defaulted == lets whole call lists be compared.
struct OptionCall {
  int32_t code;
  void* a;
  void* b;
  void* c;
  bool operator==(const OptionCall&) const = default;
};

// Records every call it gets and answers each with the value it was built with.
class RecordingOptionsHandler final : public QLXOptionsHandler {
 public:
  explicit RecordingOptionsHandler(int32_t answer) : answer(answer) {}
  int32_t handleOption(int32_t code, void* a, void* b, void* c) override {
    calls.push_back({code, a, b, c});
    return answer;
  }
  int32_t answer;
  std::vector<OptionCall> calls;
};

class StartupTest : public FrameTest {};

// The low 32 bits of the version word choose the version; 1 to 3 are accepted whatever the high
// half holds.
TEST_F(StartupTest, AcceptsVersionsOneToThree) {
  CapturingPrintHandler printer;
  RecordingOptionsHandler options(0);
  const struct {
    int64_t version_word;
    int64_t accepted;
  } versions[] = {
      {1, 1}, {2, 1}, {3, 1},  {(int64_t{0x7fff} << 32) | 2, 1},  // the high half is the host's
      {0, 0}, {4, 0}, {-1, 0},
  };
  for (const auto& v : versions) {
    SCOPED_TRACE(v.version_word);
    reset();
    const LPInitializationBlock block{v.version_word, &printer, &options, 42};
    testing::internal::CaptureStdout();
    EXPECT_EQ(QDInitialize(&block), v.accepted);
    const std::string refusal = testing::internal::GetCapturedStdout();
    // After the reset no handler is installed, so a refusal is printed to stdout and an accepted
    // block prints nothing.
    EXPECT_EQ(refusal.empty(), v.accepted == 1) << refusal;
    const LPInitializationBlock* copy = GetDLLInitializationData();
    // The library keeps its own copy of the block and does not point back at the caller's.
    ASSERT_NE(copy, &block);
    if (v.accepted == 1) {
      EXPECT_EQ(lp::current_print_handler(), &printer);
      EXPECT_EQ(lp::current_options_handler(), &options);
      EXPECT_EQ(copy->version, v.version_word);
      EXPECT_EQ(copy->print_handler, &printer);
      EXPECT_EQ(copy->options_handler, &options);
      // Only words past the third of a version-1 block are left unread, so its copy holds 0 in
      // place of 42.
      EXPECT_EQ(copy->host_word, (v.version_word & 0xffffffff) == 1 ? 0 : 42);
    } else {
      EXPECT_EQ(lp::current_print_handler(), nullptr);
      EXPECT_EQ(lp::current_options_handler(), nullptr);
      // A refusal from the reset state leaves the copy zeroed and no handler set.
      EXPECT_EQ(copy->version, 0);
      EXPECT_EQ(copy->print_handler, nullptr);
    }
  }
}

// A refused version or a null block leaves the accepted state as it was, and each refusal goes to
// the first handler with unit -1.
TEST_F(StartupTest, RefusedBlockLeavesTheHandlersAsTheyWere) {
  CapturingPrintHandler first;
  CapturingPrintHandler second;
  const LPInitializationBlock accepted{1, &first, nullptr, 0};
  ASSERT_EQ(QDInitialize(&accepted), 1);
  const LPInitializationBlock refused{4, &second, nullptr, 0};
  EXPECT_EQ(QDInitialize(&refused), 0);
  EXPECT_EQ(QDInitialize(nullptr), 0);
  EXPECT_EQ(lp::current_print_handler(), &first);
  EXPECT_EQ(GetDLLInitializationData()->version, 1);
  EXPECT_EQ(first.lines,
            (std::vector<std::string>{"QDInitialize-F-Initialization data version 4 not supported",
                                      "QDInitialize-F-No initialization data"}));
  EXPECT_EQ(first.ended_units, (std::vector<int32_t>{-1, -1}));
  EXPECT_TRUE(second.lines.empty());
}

TEST_F(StartupTest, VersionOneBlockOfThreeWordsIsReadNoFurther) {
  CapturingPrintHandler printer;
  // A three-word block: reading a fourth word would overrun it (ASan watches).
  std::array<int64_t, 3> words{1, 0, 0};
  // The second word holds the handler as a QLXPrintHandler pointer; the static_assert makes sure a
  // pointer fills exactly one word.
  const void* const address = static_cast<QLXPrintHandler*>(&printer);
  static_assert(sizeof address == sizeof words[1]);
  std::memcpy(&words[1], &address, sizeof address);
  EXPECT_EQ(QDInitialize(words.data()), 1);
  EXPECT_EQ(lp::current_print_handler(), &printer);
}

// A later accepted block takes over where messages go; the first handler sees nothing after it.
TEST_F(StartupTest, LaterBlockReplacesTheHandlers) {
  CapturingPrintHandler first;
  CapturingPrintHandler second;
  const LPInitializationBlock one{1, &first, nullptr, 0};
  const LPInitializationBlock two{2, &second, nullptr, 9};
  ASSERT_EQ(QDInitialize(&one), 1);
  lp::print_message(0, "to the first");
  ASSERT_EQ(QDInitialize(&two), 1);
  lp::print_message(0, "to the second");
  EXPECT_EQ(first.lines, std::vector<std::string>{"to the first"});
  EXPECT_EQ(second.lines, std::vector<std::string>{"to the second"});
}

TEST_F(StartupTest, NullPrintHandlerSendsMessagesToStandardOutput) {
  const LPInitializationBlock block{1, nullptr, nullptr, 0};
  ASSERT_EQ(QDInitialize(&block), 1);
  testing::internal::CaptureStdout();
  lp::print_message(0, "plain");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain\n");
}

// Registering before any block makes a version-1 copy whose options handler is the library's
// proxy, which passes calls on to the fallback with their arguments unchanged.
TEST_F(StartupTest, RegistrationBeforeInitialisationMakesTheProxyTheHandler) {
  RecordingOptionsHandler fallback(5);
  EXPECT_EQ(RegisterDummyOptionsHandler(&fallback), 1);
  const LPInitializationBlock* copy = GetDLLInitializationData();
  EXPECT_EQ(copy->version, 1);
  ASSERT_NE(copy->options_handler, nullptr);
  EXPECT_NE(copy->options_handler, &fallback);
  EXPECT_EQ(copy->options_handler, lp::current_options_handler());

  int x = 0;
  EXPECT_EQ(lp::current_options_handler()->handleOption(12, &x, nullptr, &x), 5);
  EXPECT_EQ(fallback.calls, (std::vector<OptionCall>{{12, &x, nullptr, &x}}));
}

// With the host's handler already set, registration returns 0 yet still puts the proxy in the
// copy, and the block's version stays 3.
TEST_F(StartupTest, RegistrationBehindTheHostsHandler) {
  RecordingOptionsHandler host(-1);
  RecordingOptionsHandler fallback(0);
  const LPInitializationBlock block{3, nullptr, &host, 0};
  ASSERT_EQ(QDInitialize(&block), 1);
  EXPECT_EQ(RegisterDummyOptionsHandler(&fallback), 0);
  EXPECT_EQ(GetDLLInitializationData()->version, 3);
  EXPECT_EQ(GetDLLInitializationData()->options_handler, lp::current_options_handler());
}

// The fallback is asked only when the primary answers -1 or is absent; any other answer, 0
// included, is final, and with no one to answer the proxy gives -1.
TEST_F(StartupTest, ProxyAsksThePrimaryFirst) {
  const struct {
    const char* name;
    bool has_primary;
    int32_t primary_answer;
    bool has_fallback;
    int32_t expected;
    std::size_t fallback_calls;
  } chains[] = {
      {"primary declines, fallback answers", true, -1, true, 7, 1},
      {"primary answers 0, fallback not asked", true, 0, true, 0, 0},
      {"primary answers, fallback not asked", true, 3, true, 3, 0},
      {"primary declines, no fallback", true, -1, false, -1, 0},
      {"no primary, fallback answers", false, 0, true, 7, 1},
      {"neither", false, 0, false, -1, 0},
  };
  for (const auto& c : chains) {
    SCOPED_TRACE(c.name);
    RecordingOptionsHandler primary(c.primary_answer);
    RecordingOptionsHandler fallback(7);
    // Built directly with its two pointers set, so the chain is tested without registration.
    lp::ProxyOptionsHandler proxy;
    proxy.primary = c.has_primary ? &primary : nullptr;
    proxy.fallback = c.has_fallback ? &fallback : nullptr;
    int a = 1, b = 2, d = 3;
    EXPECT_EQ(proxy.handleOption(99, &a, &b, &d), c.expected);
    EXPECT_EQ(primary.calls.size(), c.has_primary ? 1u : 0u);
    ASSERT_EQ(fallback.calls.size(), c.fallback_calls);
    if (c.fallback_calls == 1) {
      EXPECT_EQ(fallback.calls[0], (OptionCall{99, &a, &b, &d}));
    }
  }
}

// A second registration is refused with a message and leaves the proxy as it was: host first, then
// the first fallback, which answers 1.
TEST_F(StartupTest, SecondRegistrationIsRefusedAndChangesNothing) {
  CapturingPrintHandler printer;
  RecordingOptionsHandler host(-1);
  RecordingOptionsHandler first(1);
  RecordingOptionsHandler second(2);
  const LPInitializationBlock block{1, &printer, &host, 0};
  ASSERT_EQ(QDInitialize(&block), 1);
  ASSERT_EQ(RegisterDummyOptionsHandler(&first), 0);
  QLXOptionsHandler* const proxy = lp::current_options_handler();

  EXPECT_EQ(RegisterDummyOptionsHandler(&second), 0);
  EXPECT_EQ(printer.lines,
            std::vector<std::string>{"RegisterDummyOptionsHandler-F-An options handler is already "
                                     "registered; this registration is refused"});
  EXPECT_EQ(printer.ended_units, std::vector<int32_t>{-1});
  EXPECT_EQ(lp::current_options_handler(), proxy);
  // Still host first, then the first fallback; no request goes round in a circle.
  EXPECT_EQ(proxy->handleOption(1, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(host.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty());
}

// A block accepted after a registration installs the host's own handler, not the proxy.
TEST_F(StartupTest, LaterBlockReplacesTheProxyToo) {
  RecordingOptionsHandler fallback(5);
  RecordingOptionsHandler host(-1);
  ASSERT_EQ(RegisterDummyOptionsHandler(&fallback), 1);
  const LPInitializationBlock block{1, nullptr, &host, 0};
  ASSERT_EQ(QDInitialize(&block), 1);
  EXPECT_EQ(lp::current_options_handler(), &host);
}

}  // namespace
}  // namespace lptest
